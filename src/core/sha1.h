#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 (FIPS 180-4) of bytes fed piece by piece.
class SHA1
{
public:
    SHA1();

    void Update(const void* data, size_t length);

    // Writes the 20 bytes of the digest; call once.
    void Finish(unsigned char digest[20]);

private:
    uint32_t m_state[5];
    uint64_t m_length; // bytes fed so far
    unsigned char m_block[64];
    size_t m_used;
};
