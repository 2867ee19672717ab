/*
 * Reads a source from front to back in blocks and feeds each block to MD5 and, on request, to
 * SHA-1 and CRC-32, so that several digests cost one read. The raw results become upper-case hex
 * text, and ok is set last, once the whole size has been digested.
 */
#include "file_digests.h"

#include "md5_functions.h"
#include "sha1.h"

#include <zlib.h>

#include <memory>

namespace
{

// Large reads: the command-line tool digests many files and big ones.
const size_t kReadSize = 256 * 1024;

wxString Hex(const unsigned char* bytes, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    wxString text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        // High half first: the byte 0x3F becomes "3F".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

} // namespace

FileDigests DigestSource(ByteSource& source, bool withReportDigests)
{
    FileDigests digests;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadSize]);
    MD5Context md5;
    MD5Init(&md5);
    SHA1 sha1;
    uLong crc = crc32(0L, Z_NULL, 0);
    const uint64_t size = source.Size();
    // The count of bytes digested is also the next offset, so a short read only means another
    // round. An empty source skips the loop and gets the digests of no data.
    while (digests.bytes < size)
    {
        const size_t got = source.ReadAt(digests.bytes, buffer.get(), kReadSize);
        if (got == 0)
            return FileDigests(); // a failed read, or the file shrank
        MD5Update(&md5, buffer.get(), static_cast<uint32_t>(got));
        if (withReportDigests)
        {
            sha1.Update(buffer.get(), got);
            crc = crc32(crc, buffer.get(), static_cast<uInt>(got));
        }
        digests.bytes += got;
    }
    unsigned char md5Bytes[16];
    MD5Final(md5Bytes, &md5);
    digests.md5 = Hex(md5Bytes, sizeof md5Bytes);
    if (withReportDigests)
    {
        digests.sha1 = sha1.Finish();
        // Most significant byte first, so the text reads as the number does: 0x0000ABCD gives
        // "0000ABCD", leading zeros kept.
        const unsigned char crcBytes[4] = {
            static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
            static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        digests.crc32 = Hex(crcBytes, sizeof crcBytes);
    }
    digests.ok = true;
    return digests;
}
