// The digest reader: one pass over a source for any set of MD5, SHA-1 and
// CRC-32, stopped by its stop token or by the source; the SHA-1 class against
// published vectors, fed whole and piece by piece; and the report's digests
// of files written here. Portable: the Windows build runs these under Wine
// too.

#include "digest.h"
#include "log_recorder.h"
#include "memory_source.h"
#include "sha1.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

std::string Sha1Text(SHA1& sha1)
{
    unsigned char digest[20];
    sha1.Finish(digest);
    return HexText(digest, sizeof digest).utf8_string();
}

std::string Sha1Of(const std::string& bytes)
{
    SHA1 sha1;
    sha1.Update(bytes.data(), bytes.size());
    return Sha1Text(sha1);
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
    return Sha1Text(sha1);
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
    EXPECT_EQ(Sha1Text(empty), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");

    SHA1 abc;
    abc.Update("a", 1);
    abc.Update(nullptr, 0);
    abc.Update("bc", 2);
    EXPECT_EQ(Sha1Text(abc), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// ---------------------------------------------------------------------------
// One pass over a source

// Reads the bytes as a test shapes them: at most `piece` bytes a read, nothing
// from failFrom on (a failed read), and a size that may claim more than the
// bytes hold (a file cut short while it is read). Notes every read.
class ShapedSource : public ByteSource
{
public:
    ShapedSource(const std::string& bytes, uint64_t size, size_t piece, uint64_t failFrom)
        : m_bytes(bytes), m_size(size), m_piece(piece), m_failFrom(failFrom)
    {
    }

    uint64_t Size() const override { return m_size; }

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        uint64_t n = std::min<uint64_t>(count, m_piece);
        const uint64_t end = std::min<uint64_t>(m_bytes.size(), m_failFrom);
        n = offset < end ? std::min(n, end - offset) : 0;
        std::copy_n(m_bytes.data() + offset, n, static_cast<char*>(buffer));
        reads.push_back({offset, count, static_cast<size_t>(n)});
        return static_cast<size_t>(n);
    }

    struct Read
    {
        uint64_t offset;
        size_t asked;
        size_t got;
    };
    std::vector<Read> reads;

private:
    std::string m_bytes;
    uint64_t m_size;
    size_t m_piece;
    uint64_t m_failFrom;
};

// Each set of digests, and every way a pass ends: the source read whole (a
// last empty read ends it), short reads that are not its end, a stop
// token set, a read that fails part-way, a source that ends before its
// size. Expected values from Python's hashlib and zlib.
TEST(DigestReader, EachSetAndEveryWayAPassEnds)
{
    const size_t kBlock = kDigestBlockSize;
    const unsigned kAll = Digests::Md5 | Digests::Sha1 | Digests::Crc32;
    const uint64_t kWhole = UINT64_MAX; // the source's size is its bytes'
    const uint64_t kNever = UINT64_MAX;
    const struct
    {
        const char* what;
        std::string bytes;
        unsigned kinds;
        uint64_t size;
        size_t piece;      // most bytes a read delivers
        uint64_t failFrom; // reads from here on fail
        size_t stopAt;     // the stop comes with the block of this number (from 1); 0: never
        bool ok;           // and then the digests, empty when not ok
        const char* md5;
        const char* sha1;
        const char* crc32;
        std::vector<size_t> got; // what each read delivered
    } cases[] = {
        {"MD5 alone",
         "abc",
         Digests::Md5,
         kWhole,
         kBlock,
         kNever,
         0,
         true,
         "900150983CD24FB0D6963F7D28E17F72",
         "",
         "",
         {3, 0}},
        {"SHA-1 alone",
         "abc",
         Digests::Sha1,
         kWhole,
         kBlock,
         kNever,
         0,
         true,
         "",
         "A9993E364706816ABA3E25717850C26C9CD0D89D",
         "",
         {3, 0}},
        {"CRC-32 alone", "abc", Digests::Crc32, kWhole, kBlock, kNever, 0, true, "", "", "352441C2", {3, 0}},
        {"none: the bytes only counted", "abc", 0, kWhole, kBlock, kNever, 0, true, "", "", "", {3, 0}},
        {"all three of nothing",
         "",
         kAll,
         kWhole,
         kBlock,
         kNever,
         0,
         true,
         "D41D8CD98F00B204E9800998ECF8427E",
         "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
         "00000000",
         {0}},
        {"two whole blocks, then an empty read",
         Pattern(2 * kBlock),
         kAll,
         kWhole,
         kBlock,
         kNever,
         0,
         true,
         "A9AB613DCFCD605013ECCD686ACE8922",
         "9DBE5260858A0F960C062AA8F8D3914FF5BDE250",
         "EEFF4E7E",
         {kBlock, kBlock, 0}},
        {"short reads are not the end",
         Pattern(kBlock + 5),
         kAll,
         kWhole,
         5000,
         kNever,
         0,
         true,
         "D8C63F36A28847CC9A688A1E34C72054",
         "80D6A634FBEAFE13DD0B7A19C1151A63BBEAA535",
         "AE4D850C",
         {5000, 5000, 5000, 1389, 0}},
        {"stopped after the first block",
         Pattern(3 * kBlock),
         kAll,
         kWhole,
         kBlock,
         kNever,
         1,
         false,
         "",
         "",
         "",
         {kBlock}},
        {"stopped at the last, empty read",
         Pattern(3 * kBlock),
         kAll,
         kWhole,
         kBlock,
         kNever,
         4,
         false,
         "",
         "",
         "",
         {kBlock, kBlock, kBlock, 0}},
        {"a read fails part-way",
         Pattern(3 * kBlock),
         kAll,
         kWhole,
         kBlock,
         kBlock + 100,
         0,
         false,
         "",
         "",
         "",
         {kBlock, 100, 0}},
        {"the source ends before its size", "abc", kAll, 10, kBlock, kNever, 0, false, "", "", "", {3, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShapedSource source(c.bytes, c.size == kWhole ? c.bytes.size() : c.size, c.piece, c.failFrom);
        size_t calls = 0;
        StopToken stop;
        BlockWatch watch;
        watch.idle = [&]
        {
            ++calls;
            EXPECT_EQ(calls, source.reads.size()) << "not once after each read";
            if (calls == c.stopAt)
                stop.Stop();
        };
        watch.stop = &stop;
        const Digests d = ReadDigests(source, c.kinds, watch);
        EXPECT_EQ(d.ok, c.ok);
        EXPECT_EQ(d.bytes, c.ok ? c.bytes.size() : 0u);
        EXPECT_EQ(d.md5, c.md5);
        EXPECT_EQ(d.sha1, c.sha1);
        EXPECT_EQ(d.crc32, c.crc32);
        EXPECT_EQ(calls, c.got.size());
        // One pass, front to back, a block asked for each time.
        std::vector<size_t> got;
        uint64_t at = 0;
        for (const ShapedSource::Read& r : source.reads)
        {
            EXPECT_EQ(r.offset, at);
            EXPECT_EQ(r.asked, kBlock);
            got.push_back(r.got);
            at += r.got;
        }
        EXPECT_EQ(got, c.got);
    }
}

// The block size of a pass is the caller's: corvane-identify's bulk blocks
// give the digests the window's blocks give, in a sixteenth of the reads.
TEST(DigestReader, BulkBlocksGiveTheSameDigests)
{
    const std::string bytes = Pattern(2 * kBulkBlockSize + 77);
    const unsigned all = Digests::Md5 | Digests::Sha1 | Digests::Crc32;
    ShapedSource small(bytes, bytes.size(), bytes.size(), bytes.size());
    ShapedSource bulk(bytes, bytes.size(), bytes.size(), bytes.size());
    const Digests bySmall = ReadDigests(small, all);
    const Digests byBulk = ReadDigests(bulk, all, BlockWatch(), kBulkBlockSize);
    ASSERT_TRUE(byBulk.ok);
    EXPECT_EQ(byBulk.md5, bySmall.md5);
    EXPECT_EQ(byBulk.sha1, bySmall.sha1);
    EXPECT_EQ(byBulk.crc32, bySmall.crc32);
    EXPECT_EQ(small.reads.size(), 2 * kBulkBlockSize / kDigestBlockSize + 2);
    ASSERT_EQ(bulk.reads.size(), 4u); // two whole blocks, the rest, the empty read
    for (const ShapedSource::Read& r : bulk.reads)
        EXPECT_EQ(r.asked, kBulkBlockSize);
}

// Bytes fed in pieces give the digests of the whole, and of the bytes read
// from a source; the running CRC-32 is that of the bytes so far.
TEST(DigestReader, FedPiecesEqualOnePass)
{
    const std::string bytes = Pattern(3 * kDigestBlockSize + 77);
    const unsigned all = Digests::Md5 | Digests::Sha1 | Digests::Crc32;
    MemorySource source(bytes.data(), bytes.size());
    const Digests read = ReadDigests(source, all);
    ASSERT_TRUE(read.ok);

    Digester fed(all);
    for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
        fed.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(fed.Bytes(), bytes.size());
    EXPECT_EQ(wxString::Format("%08X", fed.Crc32()), read.crc32);
    unsigned char md5[16];
    const Digests whole = fed.Finish(md5);
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.bytes, read.bytes);
    EXPECT_EQ(whole.md5, read.md5);
    EXPECT_EQ(whole.sha1, read.sha1);
    EXPECT_EQ(whole.crc32, read.crc32);
    EXPECT_EQ(HexText(md5, sizeof md5), read.md5);
}

// The MD5 of the first bytes up to each kept offset, from the same pass: a
// block is split exactly there, whatever the blocks, at a block's end and a
// byte either side of it too. Offsets the bytes never reach keep nothing.
TEST(DigestReader, PrefixesAreKeptAtExactlyTheirOffsets)
{
    const size_t kBlock = kDigestBlockSize;
    const std::string bytes = Pattern(2 * kBulkBlockSize + 3 * kBlock + 5);
    const std::vector<uint64_t> offsets = {1,
                                           63,
                                           64,
                                           kBlock - 1,
                                           kBlock,
                                           kBlock + 1,
                                           3 * kBlock,
                                           kBulkBlockSize - 1,
                                           kBulkBlockSize,
                                           kBulkBlockSize + 1,
                                           2 * kBulkBlockSize,
                                           bytes.size() - 1,
                                           bytes.size(),
                                           bytes.size() + 1,
                                           10 * kBulkBlockSize};
    const size_t reached = offsets.size() - 2;
    const auto md5Of = [&](size_t size)
    {
        MemorySource source(bytes.data(), size);
        return ReadDigests(source, Digests::Md5).md5;
    };
    const struct
    {
        const char* what;
        size_t block; // 0: fed by hand in pieces of growing, odd sizes
    } passes[] = {{"the window's blocks", kBlock}, {"bulk blocks", kBulkBlockSize}, {"odd pieces", 0}};
    for (const auto& pass : passes)
    {
        SCOPED_TRACE(pass.what);
        Digester digester(Digests::Md5 | Digests::Crc32);
        digester.KeepPrefixesAt(offsets.data(), offsets.size());
        if (pass.block)
        {
            MemorySource source(bytes.data(), bytes.size());
            ASSERT_TRUE(digester.Read(source, BlockWatch(), pass.block));
        }
        else
            for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
                digester.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
        const Digests whole = digester.Finish();
        EXPECT_EQ(whole.md5, md5Of(bytes.size())) << "keeping prefixes changed the whole digest";
        ASSERT_EQ(digester.PrefixCount(), reached);
        for (size_t i = 0; i < reached; ++i)
        {
            EXPECT_EQ(digester.PrefixSize(i), offsets[i]);
            EXPECT_EQ(digester.PrefixMd5(i), md5Of(offsets[i])) << offsets[i];
        }
    }
    // Offsets the bytes fed already reach are no prefixes of what comes after.
    Digester late(Digests::Md5);
    late.Update(bytes.data(), 64);
    late.KeepPrefixesAt(offsets.data(), offsets.size());
    late.Update(bytes.data() + 64, kBlock + 1 - 64);
    ASSERT_EQ(late.PrefixCount(), 3u);
    EXPECT_EQ(late.PrefixSize(0), kBlock - 1) << "offsets at or below the bytes fed were kept";
    EXPECT_EQ(late.PrefixMd5(0), md5Of(kBlock - 1));
}

// A list of made-up sizes can name more offsets than a pass should keep
// states for: the last ones reached are kept, the longest prefixes.
TEST(DigestReader, OnlyTheLastPrefixesOfVeryManyAreKept)
{
    const std::string bytes = Pattern(Digester::kMostPrefixes * 3);
    std::vector<uint64_t> offsets;
    for (uint64_t at = 1; at <= bytes.size(); ++at)
        offsets.push_back(at);
    Digester digester(Digests::Md5);
    digester.KeepPrefixesAt(offsets.data(), offsets.size());
    MemorySource source(bytes.data(), bytes.size());
    ASSERT_TRUE(digester.Read(source));
    ASSERT_EQ(digester.PrefixCount(), Digester::kMostPrefixes);
    for (size_t i : {size_t(0), Digester::kMostPrefixes / 2, Digester::kMostPrefixes - 1})
    {
        const uint64_t size = bytes.size() - Digester::kMostPrefixes + 1 + i;
        EXPECT_EQ(digester.PrefixSize(i), size);
        MemorySource prefix(bytes.data(), size);
        EXPECT_EQ(digester.PrefixMd5(i), ReadDigests(prefix, Digests::Md5).md5);
    }
}

TEST(DigestReader, HexTextIsTwoUpperCaseDigitsAByte)
{
    const unsigned char bytes[] = {0x00, 0x0F, 0xA0, 0xFF, 0x5C};
    EXPECT_EQ(HexText(bytes, sizeof bytes), "000FA0FF5C");
    EXPECT_EQ(HexText(bytes, 0), "");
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

// Expected values from Python's hashlib and zlib. Files of 64 KiB (a whole
// number of blocks) and around it, and one of several blocks ending in a
// short one: a last read that is dropped, or one read fed twice, shows in
// both digests. The CRC-32 check
// value is that of "123456789"; "x31" has leading zeros in both digests.
TEST(ReportDigests, FilesGiveTheDigestsOfTheirBytes)
{
    const FileCase cases[] = {
        {"empty", "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", "00000000"},
        {"check value", "123456789", "F7C3BC1D808E04732ADF679965CCC34CA7AE3441", "CBF43926"},
        {"leading zeros", "x31", "019FA8E11E5B78260C13ABD945902D5F55425033", "001685F0"},
        {"four blocks but a byte", Pattern(65535), "FCDCBC0A3C69ABBB021AFA4A13EC39C4AD11CDB8", "CF371872"},
        {"four blocks", Pattern(65536), "FEFB71740A82B94A2DA3BCD2FD72FC64A7FB8666", "7FAA50D3"},
        {"four blocks and a byte", Pattern(65537), "74C69F8E2C886F87F68D52D16C30E9B4790513C9", "A9CC6E73"},
        {"twelve blocks and a short one", Pattern(3 * 65536 + 1234),
         "CB071289CD28B9CB15D99A50DB3ED2848B6DA076", "525518D0"},
        {"a million a", std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F", "DC25BFBC"},
    };
    TempDir dir;
    for (const FileCase& c : cases)
    {
        const std::string path = dir.Write("file.wad", c.bytes);
        for (bool processEvents : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.what << (processEvents ? ", with events" : ""));
            const Digests digests = ComputeReportDigests(WxPath(path), processEvents);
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
            const Digests digests = ComputeReportDigests(WxPath(path), processEvents);
            EXPECT_FALSE(digests.ok);
            EXPECT_EQ(digests.sha1, "");
            EXPECT_EQ(digests.crc32, "");
            EXPECT_EQ(log.Text(), "");
        }
    }
}

} // namespace
