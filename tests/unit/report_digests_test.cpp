// SHA-1 and CRC-32 for the report on a file that matched nothing: the SHA-1
// class against published vectors, fed whole and piece by piece, and the
// file digests of files written here. Portable: the Windows build runs these
// under Wine too.

#include "log_recorder.h"
#include "report_digests.h"
#include "sha1.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Bytes 0, 1, ..., 250, 0, 1, ...: the period of 251 lines up with neither the
// 64-byte block nor the 64 KiB read, so no two blocks are alike.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

std::string Sha1Of(const std::string& bytes)
{
    SHA1 sha1;
    sha1.Update(bytes.data(), bytes.size());
    return sha1.Finish().utf8_string();
}

// Feeds the bytes in pieces of the given sizes, over and over until all are in.
std::string Sha1InPieces(const std::string& bytes, const std::vector<size_t>& pieces)
{
    SHA1 sha1;
    size_t at = 0;
    for (size_t n = 0; at < bytes.size(); ++n)
    {
        const size_t piece = std::min(pieces[n % pieces.size()], bytes.size() - at);
        sha1.Update(bytes.data() + at, piece);
        at += piece;
    }
    return sha1.Finish().utf8_string();
}

// TempDir's paths are in the narrow encoding of std::filesystem: UTF-8 on
// Linux, the ANSI code page on Windows (which the plain conversion uses).
wxString WxPath(const std::string& path)
{
#ifdef _WIN32
    return wxString(path);
#else
    return wxString::FromUTF8(path);
#endif
}

// ---------------------------------------------------------------------------
// SHA-1

struct Sha1Vector
{
    const char* what;
    std::string message;
    const char* digest;
};

// FIPS 180 and RFC 3174. The 56- and 112-byte messages leave no room for the
// length in their last block, so the padding takes a block of its own.
TEST(Sha1, PublishedVectors)
{
    std::string rfc3174Test4;
    for (int i = 0; i < 80; ++i)
        rfc3174Test4 += "01234567";
    const Sha1Vector vectors[] = {
        {"empty", "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrst"
         "nopqrstu",
         "A49B2446A02C645BF419F995B67091253A04A259"},
        {"RFC 3174 test 4", rfc3174Test4, "DEA356A2CDDD90C7A7ECEDC5EBB563934F460452"},
        {"a million a", std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const Sha1Vector& v : vectors)
    {
        SCOPED_TRACE(v.what);
        EXPECT_EQ(Sha1Of(v.message), v.digest);
    }
}

// Lengths around where the padding's 0x80 and the 8-byte length stop fitting
// in the last block (55/56/57, 119/120) and around whole blocks.
TEST(Sha1, LengthsAroundThePadding)
{
    struct Case
    {
        size_t size;
        const char* digest;
    };
    const Case cases[] = {
        {55, "8AE2D46729CFE68FF927AF5EEC9C7D1B66D65AC2"},  {56, "636E2EC698DAC903498E648BD2F3AF641D3C88CB"},
        {57, "7CB1330F35244B57437539253304EA78A6B7C443"},  {63, "6D942DA0C4392B123528F2905C713A3CE28364BD"},
        {64, "C6138D514FFA2135BFCE0ED0B8FAC65669917EC7"},  {65, "69BD728AD6E13CD76FF19751FDE427B00E395746"},
        {119, "41C89D06001BAB4AB78736B44EFE7CE18CE6AE08"}, {120, "D3DBD653BD8597B7475321B60A36891278E6A04A"},
        {128, "E6434BC401F98603D7EDA504790C98C67385D535"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(Sha1Of(Pattern(c.size)), c.digest);
    }
}

// However the bytes are cut, the digest is that of the whole: pieces that end
// inside a block, exactly on it, just past it, and mixes where buffered
// leftovers meet whole blocks hashed in place. The last block holds 40 bytes
// (the padding fits), then 60 (it takes a block of its own, over what earlier
// pieces left in the buffer).
TEST(Sha1, PieceSizesDoNotChangeTheDigest)
{
    struct Case
    {
        size_t size;
        const char* digest;
    };
    const Case cases[] = {
        {1000, "C9C960A0B925474FAB83942CC27D504FC24AC37B"},
        {1020, "CFE21B7F40E62559592F220530C32B9274C6D3B1"},
    };
    const std::vector<std::vector<size_t>> cuts = {
        {1},   {7},   {63},   {64},        {65},         {127},          {128},
        {129}, {999}, {1020}, {1, 63, 64}, {65, 3, 200}, {0, 13, 0, 50}, {63, 1, 128, 5},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = Pattern(c.size);
        for (const std::vector<size_t>& cut : cuts)
        {
            SCOPED_TRACE(::testing::Message()
                         << c.size << " bytes in pieces of " << ::testing::PrintToString(cut));
            EXPECT_EQ(Sha1InPieces(bytes, cut), c.digest);
        }
    }
}

// Feeding nothing (a null pointer with no bytes among it) changes nothing.
TEST(Sha1, EmptyPiecesAreNothing)
{
    SHA1 empty;
    empty.Update(nullptr, 0);
    EXPECT_EQ(empty.Finish(), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");

    SHA1 abc;
    abc.Update("a", 1);
    abc.Update(nullptr, 0);
    abc.Update("bc", 2);
    EXPECT_EQ(abc.Finish(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// ---------------------------------------------------------------------------
// The digests of a file

struct FileCase
{
    const char* what;
    std::string bytes;
    const char* sha1;
    const char* crc32;
};

// Expected values from Python's hashlib and zlib. Files of 64 KiB and around
// it, and one of several reads ending in a short one: a last read that is
// dropped, or one read fed twice, shows in both digests. The CRC-32 check
// value is that of "123456789"; "x31" has leading zeros in both digests.
TEST(ReportDigests, FilesGiveTheDigestsOfTheirBytes)
{
    const FileCase cases[] = {
        {"empty", "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", "00000000"},
        {"check value", "123456789", "F7C3BC1D808E04732ADF679965CCC34CA7AE3441", "CBF43926"},
        {"leading zeros", "x31", "019FA8E11E5B78260C13ABD945902D5F55425033", "001685F0"},
        {"one read but a byte", Pattern(65535), "FCDCBC0A3C69ABBB021AFA4A13EC39C4AD11CDB8", "CF371872"},
        {"one read", Pattern(65536), "FEFB71740A82B94A2DA3BCD2FD72FC64A7FB8666", "7FAA50D3"},
        {"one read and a byte", Pattern(65537), "74C69F8E2C886F87F68D52D16C30E9B4790513C9", "A9CC6E73"},
        {"three reads and a short one", Pattern(3 * 65536 + 1234), "CB071289CD28B9CB15D99A50DB3ED2848B6DA076",
         "525518D0"},
        {"a million a", std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F", "DC25BFBC"},
    };
    TempDir dir;
    for (const FileCase& c : cases)
    {
        const std::string path = dir.Write("file.wad", c.bytes);
        for (bool processEvents : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.what << (processEvents ? ", with events" : ""));
            const ReportDigests digests = ComputeReportDigests(WxPath(path), processEvents);
            EXPECT_TRUE(digests.ok);
            EXPECT_EQ(digests.sha1, c.sha1);
            EXPECT_EQ(digests.crc32, c.crc32);
        }
    }
}

// Nothing to read: no digests, and nothing logged, which in the window would
// be a message box on top of the report.
TEST(ReportDigests, PathsThatCannotBeReadGiveNoDigestsQuietly)
{
    TempDir dir;
    std::filesystem::create_directory(dir.Path("folder"));
    const std::string paths[] = {dir.Path("missing.wad"), dir.Path("no such folder/doom.wad"),
                                 dir.Path("folder")};
    for (const std::string& path : paths)
    {
        for (bool processEvents : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << path << (processEvents ? ", with events" : ""));
            LogRecorder log;
            const ReportDigests digests = ComputeReportDigests(WxPath(path), processEvents);
            EXPECT_FALSE(digests.ok);
            EXPECT_EQ(digests.sha1, "");
            EXPECT_EQ(digests.crc32, "");
            EXPECT_EQ(log.Text(), "");
        }
    }
}

} // namespace
