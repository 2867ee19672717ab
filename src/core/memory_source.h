#pragma once

#include "byte_source.h"

// Bytes held in memory by the caller, who keeps them alive while this reads.
class MemorySource : public ByteSource
{
public:
    MemorySource(const void* data, size_t size);

    uint64_t Size() const override;
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    const unsigned char* m_data;
    size_t m_size;
};
