/*
 * Copies bytes out of a block of memory at any offset, cutting a read short at the end and giving
 * 0 beyond it.
 */
#include "memory_source.h"

#include <cstring>

MemorySource::MemorySource(const void* data, size_t size)
    : m_data(static_cast<const unsigned char*>(data)), m_size(size)
{
}

uint64_t MemorySource::Size() const
{
    return m_size;
}

size_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (offset >= m_size)
        return 0;
    // Can't wrap: the offset is below the size here.
    const size_t available = m_size - static_cast<size_t>(offset);
    const size_t n = count < available ? count : available;
    if (n > 0)
        std::memcpy(buffer, m_data + offset, n);
    return n;
}
