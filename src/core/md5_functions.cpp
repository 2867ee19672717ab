/*
 * Computes an MD5 digest from input that arrives in pieces: MD5Init sets the starting state,
 * MD5Update may then be called many times, and MD5Final pads the input, appends its length and
 * writes the 16 bytes. The calls share the context, whose block holds the bytes that don't yet
 * fill 64. How many wait there isn't stored but worked out from the bit count, so count and block
 * must change together. Full blocks go through MD5Transform, which alone mixes input into the
 * state. After MD5Final the context holds padding and a finished state, so it needs MD5Init before
 * it digests anything else.
 */
#include "md5_functions.h"

#include <cstdint>
#include <cstring>

namespace
{

inline uint32_t Load32(const unsigned char* p)
{
    uint32_t v;
    // Copied rather than read through a cast pointer: blocks may come straight from the caller's
    // buffer, at any alignment.
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // MD5 takes its words low byte first, so a big-endian machine has to swap them.
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void Store32(unsigned char* p, uint32_t v)
{
    // Shifts give the low byte first on any machine: 0x67452301 is stored as 01 23 45 67.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// MD5 runs at the speed of the chain of dependent operations through the
// newest word (b below), so every round function is arranged to bring b in as
// late as possible, and none needs an AND-NOT. G = (b & d) | (c & ~d): its two
// halves share no bit, so they are added one by one, the half without b early;
// (c | d) ^ d is c & ~d.
#define MD5_F(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define MD5_G_EARLY(c, d) (((c) | (d)) ^ (d))
#define MD5_G_LATE(b, d) ((b) & (d))
// The inner brackets matter for speed: c ^ d can be ready before b is.
#define MD5_H(b, c, d) ((b) ^ ((c) ^ (d)))
#define MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))

// Expands to several statements, so it can't be the body of an if without braces, and it takes
// block from the function around it. The shifts used run from 4 to 23, which keeps 32 - s a valid
// shift too.
#define MD5_STEP(f, a, b, c, d, k, t, s)                                                                     \
    a += Load32(block + 4 * (k)) + (t);                                                                      \
    a += f(b, c, d);                                                                                         \
    a = ((a << (s)) | (a >> (32 - (s)))) + (b)

#define MD5_STEP_G(a, b, c, d, k, t, s)                                                                      \
    a += Load32(block + 4 * (k)) + (t) + MD5_G_EARLY(c, d);                                                  \
    a += MD5_G_LATE(b, d);                                                                                   \
    a = ((a << (s)) | (a >> (32 - (s)))) + (b)

// Inlined into its callers so that the state stays in registers from block to
// block.
#if defined(__GNUC__)
#define MD5_TRANSFORM_INLINE __attribute__((always_inline)) inline
#else
#define MD5_TRANSFORM_INLINE inline
#endif

MD5_TRANSFORM_INLINE void MD5Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];

    // The values never move between variables; instead the arguments rotate, so that each step
    // updates the word the next one depends on. After four steps every name is back in its place.
    // This round takes the block's words in order.
    MD5_STEP(MD5_F, a, b, c, d, 0, 0xd76aa478, 7);
    MD5_STEP(MD5_F, d, a, b, c, 1, 0xe8c7b756, 12);
    MD5_STEP(MD5_F, c, d, a, b, 2, 0x242070db, 17);
    MD5_STEP(MD5_F, b, c, d, a, 3, 0xc1bdceee, 22);
    MD5_STEP(MD5_F, a, b, c, d, 4, 0xf57c0faf, 7);
    MD5_STEP(MD5_F, d, a, b, c, 5, 0x4787c62a, 12);
    MD5_STEP(MD5_F, c, d, a, b, 6, 0xa8304613, 17);
    MD5_STEP(MD5_F, b, c, d, a, 7, 0xfd469501, 22);
    MD5_STEP(MD5_F, a, b, c, d, 8, 0x698098d8, 7);
    MD5_STEP(MD5_F, d, a, b, c, 9, 0x8b44f7af, 12);
    MD5_STEP(MD5_F, c, d, a, b, 10, 0xffff5bb1, 17);
    MD5_STEP(MD5_F, b, c, d, a, 11, 0x895cd7be, 22);
    MD5_STEP(MD5_F, a, b, c, d, 12, 0x6b901122, 7);
    MD5_STEP(MD5_F, d, a, b, c, 13, 0xfd987193, 12);
    MD5_STEP(MD5_F, c, d, a, b, 14, 0xa679438e, 17);
    MD5_STEP(MD5_F, b, c, d, a, 15, 0x49b40821, 22);

    // Here the word index goes up by 5 modulo 16, from 1: 1, 6, 11, then 16, which is 0.
    MD5_STEP_G(a, b, c, d, 1, 0xf61e2562, 5);
    MD5_STEP_G(d, a, b, c, 6, 0xc040b340, 9);
    MD5_STEP_G(c, d, a, b, 11, 0x265e5a51, 14);
    MD5_STEP_G(b, c, d, a, 0, 0xe9b6c7aa, 20);
    MD5_STEP_G(a, b, c, d, 5, 0xd62f105d, 5);
    MD5_STEP_G(d, a, b, c, 10, 0x02441453, 9);
    MD5_STEP_G(c, d, a, b, 15, 0xd8a1e681, 14);
    MD5_STEP_G(b, c, d, a, 4, 0xe7d3fbc8, 20);
    MD5_STEP_G(a, b, c, d, 9, 0x21e1cde6, 5);
    MD5_STEP_G(d, a, b, c, 14, 0xc33707d6, 9);
    MD5_STEP_G(c, d, a, b, 3, 0xf4d50d87, 14);
    MD5_STEP_G(b, c, d, a, 8, 0x455a14ed, 20);
    MD5_STEP_G(a, b, c, d, 13, 0xa9e3e905, 5);
    MD5_STEP_G(d, a, b, c, 2, 0xfcefa3f8, 9);
    MD5_STEP_G(c, d, a, b, 7, 0x676f02d9, 14);
    MD5_STEP_G(b, c, d, a, 12, 0x8d2a4c8a, 20);

    // The index goes up by 3 modulo 16, from 5: 5, 8, 11, 14, then 17, which is 1.
    MD5_STEP(MD5_H, a, b, c, d, 5, 0xfffa3942, 4);
    MD5_STEP(MD5_H, d, a, b, c, 8, 0x8771f681, 11);
    MD5_STEP(MD5_H, c, d, a, b, 11, 0x6d9d6122, 16);
    MD5_STEP(MD5_H, b, c, d, a, 14, 0xfde5380c, 23);
    MD5_STEP(MD5_H, a, b, c, d, 1, 0xa4beea44, 4);
    MD5_STEP(MD5_H, d, a, b, c, 4, 0x4bdecfa9, 11);
    MD5_STEP(MD5_H, c, d, a, b, 7, 0xf6bb4b60, 16);
    MD5_STEP(MD5_H, b, c, d, a, 10, 0xbebfbc70, 23);
    MD5_STEP(MD5_H, a, b, c, d, 13, 0x289b7ec6, 4);
    MD5_STEP(MD5_H, d, a, b, c, 0, 0xeaa127fa, 11);
    MD5_STEP(MD5_H, c, d, a, b, 3, 0xd4ef3085, 16);
    MD5_STEP(MD5_H, b, c, d, a, 6, 0x04881d05, 23);
    MD5_STEP(MD5_H, a, b, c, d, 9, 0xd9d4d039, 4);
    MD5_STEP(MD5_H, d, a, b, c, 12, 0xe6db99e5, 11);
    MD5_STEP(MD5_H, c, d, a, b, 15, 0x1fa27cf8, 16);
    MD5_STEP(MD5_H, b, c, d, a, 2, 0xc4ac5665, 23);

    // The index goes up by 7 modulo 16, from 0: 0, 7, 14, then 21, which is 5.
    MD5_STEP(MD5_I, a, b, c, d, 0, 0xf4292244, 6);
    MD5_STEP(MD5_I, d, a, b, c, 7, 0x432aff97, 10);
    MD5_STEP(MD5_I, c, d, a, b, 14, 0xab9423a7, 15);
    MD5_STEP(MD5_I, b, c, d, a, 5, 0xfc93a039, 21);
    MD5_STEP(MD5_I, a, b, c, d, 12, 0x655b59c3, 6);
    MD5_STEP(MD5_I, d, a, b, c, 3, 0x8f0ccc92, 10);
    MD5_STEP(MD5_I, c, d, a, b, 10, 0xffeff47d, 15);
    MD5_STEP(MD5_I, b, c, d, a, 1, 0x85845dd1, 21);
    MD5_STEP(MD5_I, a, b, c, d, 8, 0x6fa87e4f, 6);
    MD5_STEP(MD5_I, d, a, b, c, 15, 0xfe2ce6e0, 10);
    MD5_STEP(MD5_I, c, d, a, b, 6, 0xa3014314, 15);
    MD5_STEP(MD5_I, b, c, d, a, 13, 0x4e0811a1, 21);
    MD5_STEP(MD5_I, a, b, c, d, 4, 0xf7537e82, 6);
    MD5_STEP(MD5_I, d, a, b, c, 11, 0xbd3af235, 10);
    MD5_STEP(MD5_I, c, d, a, b, 2, 0x2ad7d2bb, 15);
    MD5_STEP(MD5_I, b, c, d, a, 9, 0xeb86d391, 21);

    // Added to the old state, not stored over it: this chains the blocks, and without it the steps
    // could be run backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_STEP_G
#undef MD5_G_EARLY
#undef MD5_G_LATE
#undef MD5_H
#undef MD5_I
#undef MD5_TRANSFORM_INLINE

} // namespace

void MD5Init(MD5Context* ctx)
{
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->count[0] = 0;
    ctx->count[1] = 0;
}

void MD5Update(MD5Context* ctx, const unsigned char* data, uint32_t len)
{
    // Bytes waiting in the block, from the count before this call: after 100 bytes the count is
    // 800 bits, and 100 & 63 gives 36.
    const uint32_t used = (ctx->count[0] >> 3) & 63;
    // The count is 64 bits in two words. A sum below the old low word means it wrapped and carries
    // one; the three bits that len << 3 pushes out are added to the high word as len >> 29.
    const uint32_t low = ctx->count[0] + (len << 3);
    if (low < ctx->count[0])
        ++ctx->count[1];
    ctx->count[0] = low;
    ctx->count[1] += len >> 29;

    if (used != 0)
    {
        const uint32_t room = 64 - used;
        // Strictly less: a piece that just fills the block is transformed at once, so the block
        // never waits with 64 bytes and used stays below 64.
        if (len < room)
        {
            std::memcpy(ctx->block + used, data, len);
            return;
        }
        std::memcpy(ctx->block + used, data, room);
        MD5Transform(ctx->state, ctx->block);
        data += room;
        len -= room;
    }
    // Whole blocks straight from the caller's buffer: no copy.
    for (; len >= 64; data += 64, len -= 64)
        MD5Transform(ctx->state, data);
    // No earlier bytes are waiting by now, so the rest, under 64 bytes, starts at the front of the
    // block.
    if (len != 0)
        std::memcpy(ctx->block, data, len);
}

void MD5Final(unsigned char digest[16], MD5Context* ctx)
{
    // At most 63 bytes are waiting, so the 0x80 marker always fits.
    uint32_t used = (ctx->count[0] >> 3) & 63;
    ctx->block[used++] = 0x80;
    // The length needs the last 8 bytes. With 55 bytes waiting, the marker makes 56 and one block
    // is enough; with 56 it makes 57, so this block is filled with zeros and the length goes into
    // another.
    if (used > 56)
    {
        std::memset(ctx->block + used, 0, 64 - used);
        MD5Transform(ctx->state, ctx->block);
        used = 0;
    }
    std::memset(ctx->block + used, 0, 56 - used);
    // Still the length of the input alone, since the padding was written into the block directly
    // and not through MD5Update.
    Store32(ctx->block + 56, ctx->count[0]);
    Store32(ctx->block + 60, ctx->count[1]);
    MD5Transform(ctx->state, ctx->block);
    for (int i = 0; i < 4; ++i)
        Store32(digest + 4 * i, ctx->state[i]);
}
