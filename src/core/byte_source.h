#pragma once

#include <cstddef>
#include <cstdint>

// Random-access reads of a file's bytes, so that the readers of file
// structure can run on a file or, in tests and fuzzing, on bytes in memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // The number of bytes the source holds.
    virtual uint64_t Size() const = 0;

    // Reads up to count bytes from offset into buffer and returns how many
    // were read: fewer than asked at the end of the data or when a read fails.
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};
