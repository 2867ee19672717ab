#pragma once

#include <cstdint>

// The MD5 functions (RFC 1321) below the digest reader and wxMD5, with no
// toolkit in them: also for digests of data that isn't a file of its own (a
// member of a zip archive, fed as it is inflated).
struct MD5Context
{
    uint32_t state[4];
    uint32_t count[2]; // bits fed so far, modulo 2^64, low word first
    unsigned char block[64];
};

void MD5Init(MD5Context* ctx);
void MD5Update(MD5Context* ctx, const unsigned char* data, uint32_t len);
void MD5Final(unsigned char digest[16], MD5Context* ctx);
