#include "sha1.h"

#include <cstring>

namespace
{

// SHA-1 is big-endian throughout. Built from single bytes, the loads and
// stores need no knowledge of the machine's byte order; compilers still turn
// the load into one instruction.
inline uint32_t Load32BE(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void Store32BE(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline uint32_t Rol(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// The message schedule kept as a ring of 16 words: word t replaces word t-16.
#define SHA1_W(t) (w[(t)&15] = Rol(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t)&15], 1))

// Choose, written so that it needs no AND-NOT.
#define SHA1_CH(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_PARITY(b, c, d) ((b) ^ (c) ^ (d))
// Majority: the two halves share no bit, so they can be added.
#define SHA1_MAJ(b, c, d) (((b) & (c)) + ((d) & ((b) ^ (c))))

// One round; the callers rotate the names instead of moving the values.
#define SHA1_ROUND(f, k, a, b, c, d, e, word)                                                                \
    e += Rol(a, 5) + f(b, c, d) + (k) + (word);                                                              \
    b = Rol(b, 30)

#define SHA1_FIVE(f, k, t, word)                                                                             \
    SHA1_ROUND(f, k, a, b, c, d, e, word(t));                                                                \
    SHA1_ROUND(f, k, e, a, b, c, d, word((t) + 1));                                                          \
    SHA1_ROUND(f, k, d, e, a, b, c, word((t) + 2));                                                          \
    SHA1_ROUND(f, k, c, d, e, a, b, word((t) + 3));                                                          \
    SHA1_ROUND(f, k, b, c, d, e, a, word((t) + 4))

#define SHA1_W_FIRST(t) w[t]

void Transform(uint32_t state[5], const unsigned char* block)
{
    uint32_t w[16];
    for (int t = 0; t < 16; ++t)
        w[t] = Load32BE(block + 4 * t);

    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];
    uint32_t e = state[4];

    SHA1_FIVE(SHA1_CH, 0x5A827999, 0, SHA1_W_FIRST);
    SHA1_FIVE(SHA1_CH, 0x5A827999, 5, SHA1_W_FIRST);
    SHA1_FIVE(SHA1_CH, 0x5A827999, 10, SHA1_W_FIRST);
    SHA1_ROUND(SHA1_CH, 0x5A827999, a, b, c, d, e, w[15]);
    SHA1_ROUND(SHA1_CH, 0x5A827999, e, a, b, c, d, SHA1_W(16));
    SHA1_ROUND(SHA1_CH, 0x5A827999, d, e, a, b, c, SHA1_W(17));
    SHA1_ROUND(SHA1_CH, 0x5A827999, c, d, e, a, b, SHA1_W(18));
    SHA1_ROUND(SHA1_CH, 0x5A827999, b, c, d, e, a, SHA1_W(19));

    SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1, 20, SHA1_W);
    SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1, 25, SHA1_W);
    SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1, 30, SHA1_W);
    SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1, 35, SHA1_W);

    SHA1_FIVE(SHA1_MAJ, 0x8F1BBCDC, 40, SHA1_W);
    SHA1_FIVE(SHA1_MAJ, 0x8F1BBCDC, 45, SHA1_W);
    SHA1_FIVE(SHA1_MAJ, 0x8F1BBCDC, 50, SHA1_W);
    SHA1_FIVE(SHA1_MAJ, 0x8F1BBCDC, 55, SHA1_W);

    SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6, 60, SHA1_W);
    SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6, 65, SHA1_W);
    SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6, 70, SHA1_W);
    SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6, 75, SHA1_W);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

#undef SHA1_W
#undef SHA1_W_FIRST
#undef SHA1_CH
#undef SHA1_PARITY
#undef SHA1_MAJ
#undef SHA1_ROUND
#undef SHA1_FIVE

} // namespace

SHA1::SHA1()
    : m_state{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, m_length(0), m_block(), m_used(0)
{
}

void SHA1::Update(const void* data, size_t length)
{
    if (length == 0)
        return; // data may be null then, and memcpy must not see a null pointer
    const unsigned char* p = static_cast<const unsigned char*>(data);
    m_length += length;

    if (m_used != 0)
    {
        const size_t room = 64 - m_used;
        if (length < room)
        {
            std::memcpy(m_block + m_used, p, length);
            m_used += length;
            return;
        }
        std::memcpy(m_block + m_used, p, room);
        Transform(m_state, m_block);
        p += room;
        length -= room;
        m_used = 0;
    }
    // Whole blocks straight from the caller's buffer: no copy.
    for (; length >= 64; p += 64, length -= 64)
        Transform(m_state, p);
    if (length != 0)
    {
        std::memcpy(m_block, p, length);
        m_used = length;
    }
}

void SHA1::Finish(unsigned char digest[20])
{
    // The length in bits, modulo 2^64, taken before the padding is counted.
    const uint64_t bits = m_length << 3;

    m_block[m_used++] = 0x80;
    if (m_used > 56)
    {
        std::memset(m_block + m_used, 0, 64 - m_used);
        Transform(m_state, m_block);
        m_used = 0;
    }
    std::memset(m_block + m_used, 0, 56 - m_used);
    Store32BE(m_block + 56, static_cast<uint32_t>(bits >> 32));
    Store32BE(m_block + 60, static_cast<uint32_t>(bits));
    Transform(m_state, m_block);
    m_used = 0;

    for (int i = 0; i < 5; ++i)
        Store32BE(digest + 4 * i, m_state[i]);
}
