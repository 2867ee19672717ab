/*
 * Computes reference MD5 digests with OpenSSL and makes the inputs for the tests. Both oracle
 * functions take a context from NewContext, pass bytes through Feed in order and end with Finish,
 * after which the context takes no more data. An OpenSSL failure throws, so it can't pass for a
 * digest.
 */
#include "md5_support.h"

#include "digest.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

DigestContext NewContext()
{
    // Owned from the start, so the throw below frees a context whose initialisation failed.
    DigestContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("OpenSSL: no MD5");
    return ctx;
}

void Feed(EVP_MD_CTX* ctx, const void* data, size_t size)
{
    if (EVP_DigestUpdate(ctx, data, size) != 1)
        throw std::runtime_error("OpenSSL: MD5 update failed");
}

wxString Finish(EVP_MD_CTX* ctx)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &size) != 1 || size != 16)
        throw std::runtime_error("OpenSSL: MD5 final failed");
    return HexText(digest, size);
}

} // namespace

wxString OracleMd5(const std::string& bytes)
{
    DigestContext ctx = NewContext();
    Feed(ctx.get(), bytes.data(), bytes.size());
    return Finish(ctx.get());
}

wxString OracleMd5OfZerosThen(uint64_t zeros, const std::string& tail)
{
    DigestContext ctx = NewContext();
    // One zeroed MiB is fed repeatedly: 2^32 + 4097 zeros take 4096 rounds, then the remaining
    // 4097 bytes.
    const std::vector<unsigned char> block(1 << 20, 0);
    for (; zeros >= block.size(); zeros -= block.size())
        Feed(ctx.get(), block.data(), block.size());
    Feed(ctx.get(), block.data(), zeros);
    Feed(ctx.get(), tail.data(), tail.size());
    return Finish(ctx.get());
}

std::string RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    // The distribution is over int because the standard doesn't allow character types here.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(rng));
    return bytes;
}

wxFileName FileNameOf(const std::string& path)
{
    return wxFileName(wxString::FromUTF8(path));
}

void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_string() << '"';
}
