// Reading zip archives: the members listed, their digests, and what goes
// wrong with damaged or unusual archives. Every archive is built in memory by
// the tests' zip builder.

#include "diagnosis.h"
#include "digest.h"
#include "file_facts.h"
#include "file_source.h"
#include "memory_source.h"
#include "temp_dir.h"
#include "wad_builder.h"
#include "zip_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

ZipListing Read(const std::string& bytes, const ZipLimits& limits = ZipLimits())
{
    MemorySource source(bytes.data(), bytes.size());
    return ReadZip(source, limits);
}

// --- Member data and expected digests ----------------------------------------

// Bytes that don't compress.
std::string Noise(size_t n, uint32_t seed)
{
    std::string s(n, '\0');
    uint32_t x = seed;
    for (char& c : s)
    {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return s;
}

// Bytes that compress well, so that inflating gives several blocks of
// output for each block of input.
std::string Lumps(size_t n)
{
    std::string s;
    for (unsigned i = 0; s.size() < n; ++i)
        s += "LUMP" + std::to_string(i % 97) + " E1M1 THINGS LINEDEFS SIDEDEFS VERTEXES\n";
    s.resize(n);
    return s;
}

std::string Md5(const std::string& data)
{
    Digester md5(Digests::Md5);
    md5.Update(data.data(), data.size());
    return md5.Finish().md5.utf8_string();
}

std::vector<std::string> Names(const ZipListing& listing)
{
    std::vector<std::string> names;
    for (const ZipMember& m : listing.wads)
        names.push_back(m.name.utf8_string());
    return names;
}

// A member either has a digest or says why not, never both.
void ExpectConsistent(const ZipListing& listing, const ZipLimits& limits)
{
    EXPECT_LE(listing.wads.size(), limits.maxWads);
    EXPECT_EQ(listing.readable, listing.problem.empty()) << listing.problem;
    if (!listing.readable)
    {
        EXPECT_TRUE(listing.wads.empty());
    }
    for (const ZipMember& m : listing.wads)
    {
        EXPECT_NE(m.md5.empty(), m.problem.empty()) << m.problem;
        if (!m.md5.empty())
        {
            EXPECT_EQ(m.md5.length(), 32u);
        }
    }
}

// --- The members listed and their digests ------------------------------------

TEST(ReadZip, ListsEachWadMemberWithSizesAndDigest)
{
    TestZipMember withLocalExtra{"extra.wad", Lumps(5000), 8};
    // The local header's extra field is longer than the directory's: the data
    // starts after the local one.
    withLocalExtra.localExtra = std::string("\x99\x99\x10\x00", 4) + std::string(16, 'x');
    const std::vector<TestZipMember> members = {
        {"readme.txt", "not a wad", 8},
        {"stored.wad", Noise(200000, 7), 0}, // several read blocks
        {"deflated.wad", Lumps(300000), 8},  // several output blocks per input block
        {"noise.wad", Noise(150000, 3), 8},  // deflate's stored blocks
        {"empty.wad", "", 0},
        {"empty-deflated.wad", "", 8},
        {"DOOM2.WAD", "IWAD upper case", 8},
        {"doom/", "", 0},
        {"doom/DOOM.WAD", "IWAD in a folder", 8},
        {"MiXeD.WaD", "mixed case", 0},
        withLocalExtra,
        {"doom.wad.txt", "not a wad either", 8},
        {"wad", "", 0},
        {"doomwad", "", 0},
        {"folder.wad/", "", 0}, // a folder, not a file
        {".wad.bak", "", 0},
    };
    const TestZip archive = BuildZip(members);
    const ZipListing listing = Read(archive.bytes);

    ASSERT_TRUE(listing.readable) << listing.problem;
    EXPECT_EQ(listing.entries, members.size());
    EXPECT_EQ(listing.skippedWads, 0u);
    const std::vector<std::string> wads = {"stored.wad",    "deflated.wad",       "noise.wad",
                                           "empty.wad",     "empty-deflated.wad", "DOOM2.WAD",
                                           "doom/DOOM.WAD", "MiXeD.WaD",          "extra.wad"};
    ASSERT_EQ(Names(listing), wads);
    for (const ZipMember& m : listing.wads)
    {
        size_t i = 0;
        while (members[i].name != m.name.utf8_string())
            ++i;
        SCOPED_TRACE(members[i].name);
        EXPECT_EQ(m.problem, "");
        EXPECT_EQ(m.size, members[i].data.size());
        EXPECT_EQ(m.packedSize, archive.packed[i]);
        EXPECT_EQ(m.md5.utf8_string(), Md5(members[i].data));
    }
    ExpectConsistent(listing, ZipLimits());
}

TEST(ReadZip, DigestsMatchKnownValues)
{
    // Digests worked out independently of this program's MD5 code.
    struct Case
    {
        std::string data;
        const char* md5;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
        {Noise(200000, 1), "5512C2D80F872E104AA4224ECE9E6C78"},
    };
    for (uint16_t method : {0, 8})
    {
        std::vector<TestZipMember> members;
        for (const Case& c : cases)
            members.push_back({"m" + std::to_string(members.size()) + ".wad", c.data, method});
        const ZipListing listing = Read(BuildZip(members).bytes);
        ASSERT_EQ(listing.wads.size(), 3u) << listing.problem;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(listing.wads[i].md5, cases[i].md5) << "method " << method << ", case " << i;
    }
}

TEST(ReadZip, ReadsThroughAFile)
{
    TempDir dir;
    const std::string data = Lumps(100000);
    const std::string path = dir.Write("iwads.zip", BuildZip({{"doom2.wad", data, 8}}).bytes);
    FileSource source(wxString::FromUTF8(path));
    ASSERT_TRUE(source.IsOpened());
    const ZipListing listing = ReadZip(source);
    ASSERT_EQ(listing.wads.size(), 1u) << listing.problem;
    EXPECT_EQ(listing.wads[0].md5.utf8_string(), Md5(data));
}

TEST(ReadZip, ListsAtMostMaxWadsAndCountsTheRest)
{
    std::vector<TestZipMember> members;
    for (int i = 0; i < 5; ++i)
        members.push_back({"w" + std::to_string(i) + ".wad", "wad " + std::to_string(i), 8});
    members.push_back({"notes.txt", "text", 8});
    ZipLimits limits;
    limits.maxWads = 3;
    const ZipListing listing = Read(BuildZip(members).bytes, limits);
    ASSERT_TRUE(listing.readable) << listing.problem;
    EXPECT_EQ(listing.entries, 6u);
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"w0.wad", "w1.wad", "w2.wad"}));
    EXPECT_EQ(listing.skippedWads, 2u);
    ExpectConsistent(listing, limits);
}

TEST(ReadZip, ArchiveWithoutMembersIsReadable)
{
    const ZipListing listing = Read(BuildZip({}).bytes);
    EXPECT_TRUE(listing.readable) << listing.problem;
    EXPECT_EQ(listing.entries, 0u);
    EXPECT_TRUE(listing.wads.empty());
}

// --- Names ---------------------------------------------------------------------

TEST(ReadZip, DecodesNamesAsUtf8OrCodePage437)
{
    const uint16_t utf8 = 1u << 11;
    struct Case
    {
        std::string stored;
        uint16_t flags;
        const wchar_t* name;
    } cases[] = {
        {"Doom \xE2\x80\x93 \xC3\xBC.wad", utf8, L"Doom \u2013 \u00FC.wad"},
        {"\xF0\x9F\x98\x80.wad", utf8, L"\U0001F600.wad"},
        {"plain.wad", utf8, L"plain.wad"},
        // Code page 437 when the flag is clear: DOS-era tools.
        {"D\x81M\xE1.WAD", 0, L"D\u00FCM\u00DF.WAD"},
        {"\xB0\xC9\xFF.wad", 0, L"\u2591\u2554\u00A0.wad"},
        // UTF-8 bytes without the flag are code page 437 all the same.
        {"\xC3\xBC.wad", 0, L"\u251C\u255D.wad"},
        // The flag set on bytes that aren't UTF-8: a lone continuation byte,
        // an overlong '/', a surrogate, a sequence cut short.
        {"Caf\x82.wad", utf8, L"Caf\u00E9.wad"},
        {"\xC0\xAF.wad", utf8, L"\u2514\u00BB.wad"},
        {"\xED\xA0\x80.wad", utf8, L"\u03C6\u00E1\u00C7.wad"},
        {"\xE2\x80.wad", utf8, L"\u0393\u00C7.wad"},
    };
    std::vector<TestZipMember> members;
    for (const Case& c : cases)
        members.push_back({c.stored, "x", 8, c.flags});
    const ZipListing listing = Read(BuildZip(members).bytes);
    ASSERT_EQ(listing.wads.size(), std::size(cases)) << listing.problem;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(listing.wads[i].name, wxString(cases[i].name)) << "case " << i;
}

TEST(ReadZip, KeepsANulInANameWhole)
{
    // The name must reach whoever shows it whole, to be shown with its NUL
    // as an escape rather than cut there.
    const std::string stored("Doom II 1.9 is a known release\0.wad", 35);
    for (const uint16_t flags : {uint16_t(0), uint16_t(1u << 11)})
    {
        const ZipListing listing = Read(BuildZip({{stored, "x", 8, flags}}).bytes);
        ASSERT_EQ(listing.wads.size(), 1u) << listing.problem;
        EXPECT_EQ(listing.wads[0].name, wxString(L"Doom II 1.9 is a known release\0.wad", 35)) << flags;
    }
}

// --- Finding the central directory ---------------------------------------------

TEST(ReadZip, FindsTheEndRecordBehindAComment)
{
    const std::vector<TestZipMember> members = {{"doom.wad", "IWAD", 8}};
    // Runs of bytes in the comment that look like end records: one of an empty
    // archive, which would list nothing, and one whose comment would run past
    // the end of the file.
    std::string fakeEnd;
    Put32(fakeEnd, 0x06054b50);
    fakeEnd += std::string(18, '\0');
    std::string fakeOverrunning = fakeEnd;
    Set16(fakeOverrunning, 20, 1000);
    const std::string comments[] = {
        "Doom, as sold in 1995", "before " + fakeEnd + " after", "before " + fakeOverrunning,
        std::string(65535, 'c'), // the longest comment: the end record at the edge of the search
    };
    for (const std::string& comment : comments)
    {
        SCOPED_TRACE(comment.size());
        const ZipListing listing = Read(BuildZip(members, comment).bytes);
        ASSERT_TRUE(listing.readable) << listing.problem;
        ASSERT_EQ(Names(listing), std::vector<std::string>{"doom.wad"});
        EXPECT_FALSE(listing.wads[0].md5.empty());
    }
}

TEST(ReadZip, AcceptsBytesAppendedAfterTheArchive)
{
    const std::string bytes = BuildZip({{"doom.wad", "IWAD", 8}}).bytes + std::string(100, '\0');
    const ZipListing listing = Read(bytes);
    ASSERT_TRUE(listing.readable) << listing.problem;
    EXPECT_EQ(Names(listing), std::vector<std::string>{"doom.wad"});
}

TEST(ReadZip, Zip64ArchiveIsRead)
{
    const std::vector<TestZipMember> members = {
        {"doom.wad", Lumps(100000), 8}, {"doom2.wad", Noise(70000, 9), 0}, {"readme.txt", "text", 8}};
    const TestZip archive = BuildZip(members, "zip64", true);
    const ZipListing listing = Read(archive.bytes);
    ASSERT_TRUE(listing.readable) << listing.problem;
    EXPECT_EQ(listing.entries, 3u);
    ASSERT_EQ(Names(listing), (std::vector<std::string>{"doom.wad", "doom2.wad"}));
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(listing.wads[i].size, members[i].data.size());
        EXPECT_EQ(listing.wads[i].packedSize, archive.packed[i]);
        EXPECT_EQ(listing.wads[i].md5.utf8_string(), Md5(members[i].data));
    }
}

// Archives whose directory can't be read: nothing is listed, and the problem says why.
TEST(ReadZip, UnreadableArchivesSayWhy)
{
    const std::vector<TestZipMember> members = {{"doom.wad", Lumps(3000), 8}, {"doom2.wad", "IWAD", 0}};
    const TestZip plain = BuildZip(members);
    const TestZip zip64 = BuildZip(members, "", true);
    const std::string noDirectory = "no central directory: the archive is damaged or cut short";
    struct Case
    {
        const char* label;
        const TestZip& archive;
        std::function<void(std::string&)> damage;
        std::string problem; // what the problem starts with
        uint64_t directoryLimit;
    } cases[] = {
        {"empty", plain, [](std::string& s) { s.clear(); }, noDirectory, 16u << 20},
        {"not a zip", plain, [](std::string& s) { s = std::string(5000, 'W'); }, noDirectory, 16u << 20},
        {"cut in the end record", plain, [](std::string& s) { s.resize(s.size() - 1); }, noDirectory,
         16u << 20},
        {"cut in the directory", plain, [&](std::string& s) { s.resize(plain.directory + 10); }, noDirectory,
         16u << 20},
        {"cut in half", plain, [](std::string& s) { s.resize(s.size() / 2); }, noDirectory, 16u << 20},
        {"directory offset past the end", plain,
         [&](std::string& s) { Set32(s, plain.end + 16, uint32_t(s.size() + 100)); }, noDirectory, 16u << 20},
        {"directory size past the end", plain, [&](std::string& s) { Set32(s, plain.end + 12, 0xFFFFFF00); },
         noDirectory, 16u << 20},
        {"directory runs into the end record", plain,
         [&](std::string& s) { Set32(s, plain.end + 12, uint32_t(plain.end - plain.directory + 1)); },
         noDirectory, 16u << 20},
        {"second disk", plain, [&](std::string& s) { Set16(s, plain.end + 4, 1); },
         "split over several disks", 16u << 20},
        {"directory on another disk", plain, [&](std::string& s) { Set16(s, plain.end + 6, 1); },
         "split over several disks", 16u << 20},
        {"damaged directory header", plain, [&](std::string& s) { s[plain.central[1]] = 'X'; },
         "damaged central directory (entry 2)", 16u << 20},
        {"directory name runs past its end", plain,
         [&](std::string& s) { Set16(s, plain.central[1] + 28, 500); }, "damaged central directory (entry 2)",
         16u << 20},
        {"more entries declared", plain,
         [&](std::string& s)
         {
             Set16(s, plain.end + 8, 3);
             Set16(s, plain.end + 10, 3);
         },
         "damaged central directory (3 entries declared, 2 found)", 16u << 20},
        {"directory over the limit", plain, [](std::string&) {}, "central directory larger than 64 bytes",
         64},
        {"zip64 end record misplaced", zip64, [&](std::string& s) { Set64(s, zip64.locator + 8, 3); },
         noDirectory, 16u << 20},
        {"zip64 end record damaged", zip64, [&](std::string& s) { s[zip64.zip64End] = 'X'; }, noDirectory,
         16u << 20},
        {"zip64 several disks", zip64, [&](std::string& s) { Set32(s, zip64.locator + 16, 2); },
         "split over several disks", 16u << 20},
        {"zip64 directory past the end", zip64,
         [&](std::string& s) { Set64(s, zip64.zip64End + 48, 1ull << 40); }, noDirectory, 16u << 20},
        {"zip64 directory size overflows", zip64,
         [&](std::string& s) { Set64(s, zip64.zip64End + 40, ~uint64_t(0) - 5); }, noDirectory, 16u << 20},
        {"zip64 count wrong", zip64, [&](std::string& s) { Set64(s, zip64.zip64End + 32, 1ull << 40); },
         "damaged central directory", 16u << 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string bytes = c.archive.bytes;
        c.damage(bytes);
        ZipLimits limits;
        limits.centralDirectoryBytes = c.directoryLimit;
        const ZipListing listing = Read(bytes, limits);
        EXPECT_FALSE(listing.readable);
        EXPECT_EQ(listing.problem.utf8_string().substr(0, c.problem.size()), c.problem)
            << listing.problem.utf8_string();
        EXPECT_TRUE(listing.wads.empty());
    }
}

TEST(ReadZip, SixteenBitEntryCountMayWrap)
{
    // Tools without zip64 write the count modulo 65536: 65538 entries as 2.
    std::vector<TestZipMember> members(65537, TestZipMember{"", "", 0});
    members.push_back({"last.wad", "IWAD", 0});
    const TestZip archive = BuildZip(members);
    ZipListing listing = Read(archive.bytes);
    ASSERT_TRUE(listing.readable) << listing.problem;
    EXPECT_EQ(listing.entries, 65538u);
    EXPECT_EQ(Names(listing), std::vector<std::string>{"last.wad"});

    std::string bytes = archive.bytes;
    Set16(bytes, archive.end + 8, 3);
    Set16(bytes, archive.end + 10, 3);
    listing = Read(bytes);
    EXPECT_FALSE(listing.readable);
    EXPECT_EQ(listing.problem, "damaged central directory (3 entries declared, 65538 found)");
}

// --- Members that can't be digested ---------------------------------------------

TEST(ReadZip, MembersThatCantBeDigestedSayWhy)
{
    const std::string data = Lumps(40000);
    struct Case
    {
        const char* label;
        TestZipMember member;
        std::function<void(TestZip&)> damage; // applied to the first member
        std::string problem;                  // part of the member's problem
        bool zip64;
        uint64_t maxMemberSize;
    };
    const uint64_t noLimit = uint64_t(2) << 30;
    const Case cases[] = {
        {"encrypted", {"doom.wad", data, 8, 1}, nullptr, "encrypted", false, noLimit},
        {"encrypted and stored", {"doom.wad", data, 0, 1}, nullptr, "encrypted", false, noLimit},
        {"LZMA", {"doom.wad", data, 14}, nullptr, "compressed with method 14 (LZMA)", false, noLimit},
        {"BZIP2", {"doom.wad", data, 12}, nullptr, "compressed with method 12 (BZIP2)", false, noLimit},
        {"Deflate64", {"doom.wad", data, 9}, nullptr, "compressed with method 9 (Deflate64)", false, noLimit},
        {"Zstandard",
         {"doom.wad", data, 93},
         nullptr,
         "compressed with method 93 (Zstandard)",
         false,
         noLimit},
        {"XZ", {"doom.wad", data, 95}, nullptr, "compressed with method 95 (XZ)", false, noLimit},
        {"PPMd", {"doom.wad", data, 98}, nullptr, "compressed with method 98 (PPMd)", false, noLimit},
        {"unknown method", {"doom.wad", data, 77}, nullptr, "compressed with method 77", false, noLimit},
        {"over the size limit", {"doom.wad", data, 8}, nullptr, "larger than 39999 bytes", false, 39999},
        {"over a limit in KiB", {"doom.wad", data, 0}, nullptr, "larger than 1 KiB", false, 1024},
        {"over 2 GiB by zip64",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set64(a.bytes, a.central[0] + 46 + 8 + 4, uint64_t(5) << 30); },
         "larger than 2 GiB",
         true,
         noLimit},
        {"CRC-32 differs",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set32(a.bytes, a.central[0] + 16, 1234); },
         "damaged (CRC-32 mismatch)",
         false,
         noLimit},
        {"CRC-32 differs, stored",
         {"doom.wad", data, 0},
         [](TestZip& a) { a.bytes[a.data[0] + 20000] ^= 0x01; },
         "damaged (CRC-32 mismatch)",
         false,
         noLimit},
        {"invalid deflate block",
         {"doom.wad", data, 8},
         [](TestZip& a) { a.bytes[a.data[0]] = char(0xFF); },
         "damaged (deflate data error)",
         false,
         noLimit},
        {"flipped byte in deflate data",
         {"doom.wad", data, 8},
         [](TestZip& a) { a.bytes[a.data[0] + a.packed[0] / 2] ^= 0x5A; },
         "damaged (",
         false,
         noLimit},
        {"inflates past its declared size",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set32(a.bytes, a.central[0] + 24, 1000); },
         "longer than its declared size",
         false,
         noLimit},
        {"inflates short of its declared size",
         {"doom.wad", data, 8},
         [&](TestZip& a) { Set32(a.bytes, a.central[0] + 24, uint32_t(data.size() + 1)); },
         "ends short: 40000 of 40001 bytes",
         false,
         noLimit},
        {"deflate data cut short",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set32(a.bytes, a.central[0] + 20, uint32_t(a.packed[0] / 2)); },
         "ends early",
         false,
         noLimit},
        {"stored sizes differ",
         {"doom.wad", data, 0},
         [](TestZip& a) { Set32(a.bytes, a.central[0] + 20, 10); },
         "two sizes differ",
         false,
         noLimit},
        {"no local header there",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set32(a.bytes, a.central[0] + 42, 7); },
         "no local header",
         false,
         noLimit},
        {"local header offset past the end",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set32(a.bytes, a.central[0] + 42, 0xFFFFFFF0); },
         "no local header",
         false,
         noLimit},
        {"local extra runs past the end",
         {"doom.wad", data, 8},
         [](TestZip& a)
         {
             Set16(a.bytes, a.local[0] + 26, 0xFFFF);
             Set16(a.bytes, a.local[0] + 28, 0xFFFF);
         },
         "runs past the end",
         false,
         noLimit},
        {"packed size past the end",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set32(a.bytes, a.central[0] + 20, 0xFFFFFF00); },
         "runs past the end",
         false,
         noLimit},
        {"zip64 marker without the field",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set32(a.bytes, a.central[0] + 24, 0xFFFFFFFF); },
         "zip64 sizes are missing",
         false,
         noLimit},
        {"zip64 field too short",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set16(a.bytes, a.central[0] + 46 + 8 + 2, 16); },
         "zip64 sizes are missing",
         true,
         noLimit},
        {"zip64 offset wrong",
         {"doom.wad", data, 8},
         [](TestZip& a) { Set64(a.bytes, a.central[0] + 46 + 8 + 20, uint64_t(1) << 40); },
         "no local header",
         true,
         noLimit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A healthy member after the damaged one is still read.
        const std::string sibling = "the next member";
        TestZip archive = BuildZip({c.member, {"doom2.wad", sibling, 8}}, "", c.zip64);
        if (c.damage)
            c.damage(archive);
        ZipLimits limits;
        limits.maxMemberSize = c.maxMemberSize;
        const ZipListing listing = Read(archive.bytes, limits);
        ASSERT_TRUE(listing.readable) << listing.problem;
        ASSERT_EQ(listing.wads.size(), 2u);
        EXPECT_EQ(listing.wads[0].name, "doom.wad");
        EXPECT_NE(listing.wads[0].problem.utf8_string().find(c.problem), std::string::npos)
            << listing.wads[0].problem.utf8_string();
        EXPECT_TRUE(listing.wads[0].md5.empty());
        EXPECT_EQ(listing.wads[1].problem, "");
        EXPECT_EQ(listing.wads[1].md5.utf8_string(), Md5(sibling));
    }
}

TEST(ReadZip, MembersSharingTheirBytesAreReadOnce)
{
    // Directory entries pointing into another member's bytes: each would
    // inflate the same data again.
    const std::string data = Lumps(50000);
    const TestZip archive =
        BuildZip({{"doom.wad", data, 8}, {"doom2.wad", "IWAD", 8}, {"tnt.wad", "IWAD", 8}});
    std::string bytes = archive.bytes;
    // The first member's packed size reaches into the second's local header;
    // inflating stops at the end of its deflate data all the same.
    Set32(bytes, archive.central[0] + 20, uint32_t(archive.packed[0] + 10));
    Set32(bytes, archive.central[2] + 42, uint32_t(archive.local[0]));
    const ZipListing listing = Read(bytes);
    ASSERT_EQ(listing.wads.size(), 3u) << listing.problem;
    EXPECT_EQ(listing.wads[0].md5.utf8_string(), Md5(data));
    for (size_t i : {1, 2})
    {
        EXPECT_EQ(listing.wads[i].problem, "damaged (overlaps another member)");
        EXPECT_TRUE(listing.wads[i].md5.empty());
    }
}

TEST(ReadZip, MemberAtTheSizeLimitIsRead)
{
    const std::string data = Lumps(4096);
    ZipLimits limits;
    limits.maxMemberSize = data.size();
    const ZipListing listing = Read(BuildZip({{"doom.wad", data, 8}}).bytes, limits);
    ASSERT_EQ(listing.wads.size(), 1u) << listing.problem;
    EXPECT_EQ(listing.wads[0].md5.utf8_string(), Md5(data));
}

// A member over the size limit isn't inflated, at the limit it is; of one
// refused, stored or deflated, the first bytes are read all the same: what
// it claims to be.
TEST(ReadZip, MemberOverTheSizeLimitIsNotInflatedButItsHeaderIsRead)
{
    const std::string wad =
        BuildWad("IWAD", {{"PLAYPAL", Lumps(30000)}, {"MAP01", ""}, {"THINGS", Lumps(9000)}});
    for (const uint16_t method : {0, 8})
        for (const uint64_t limit : {uint64_t(wad.size()), uint64_t(wad.size() - 1)})
        {
            const bool over = limit < wad.size();
            SCOPED_TRACE((method ? "deflated, " : "stored, ") + std::string(over ? "over" : "at") +
                         " the limit");
            ZipLimits limits;
            limits.maxMemberSize = limit;
            limits.tooLarge = "larger than any known release";
            const std::string bytes = BuildZip({{"doom2.wad", wad, method}}).bytes;
            MemorySource source(bytes.data(), bytes.size());
            size_t blocks = 0;
            BlockWatch counting;
            counting.idle = [&] { ++blocks; };
            const ZipListing listing = ReadZip(source, limits, counting);
            ASSERT_EQ(listing.wads.size(), 1u) << listing.problem;
            const ZipMember& m = listing.wads[0];
            if (!over)
            {
                EXPECT_EQ(m.md5.utf8_string(), Md5(wad));
                EXPECT_GT(blocks, 0u);
                continue;
            }
            EXPECT_TRUE(m.md5.empty());
            EXPECT_EQ(blocks, 0u) << "inflated";
            EXPECT_EQ(m.problem.utf8_string(),
                      "larger than any known release (over " + GroupDigits(limit).utf8_string() + " bytes)");
            EXPECT_EQ(m.brief, "larger than any known release");
            EXPECT_EQ(std::string(m.head.begin(), m.head.end()), wad.substr(0, 16));
            const FileFacts facts = ReadFileFacts(source, BlockWatch(), limits);
            const Diagnosis d = Diagnose(facts, {});
            ASSERT_EQ(d.lines.size(), 2u);
            EXPECT_EQ(d.lines[1].utf8_string(), "doom2.wad (" + GroupDigits(wad.size()).utf8_string() +
                                                    " bytes) can't be checked: " + m.problem.utf8_string() +
                                                    "; by its first bytes: IWAD, 3 lumps.");
            EXPECT_EQ(d.summary.utf8_string(),
                      "ZIP archive: doom2.wad not checked: larger than any known release");
        }
}

// A source whose reads fail over a range of offsets, as on a damaged disk.
class FailingSource : public MemorySource
{
public:
    FailingSource(const std::string& bytes, uint64_t failFrom, uint64_t failTo)
        : MemorySource(bytes.data(), bytes.size()), m_failFrom(failFrom), m_failTo(failTo)
    {
    }

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        if (offset >= m_failFrom && offset < m_failTo)
            return 0;
        // Up to the failing range, as a read that stops at a bad sector.
        if (offset < m_failFrom && m_failFrom - offset < count)
            count = size_t(m_failFrom - offset);
        return MemorySource::ReadAt(offset, buffer, count);
    }

private:
    uint64_t m_failFrom;
    uint64_t m_failTo;
};

TEST(ReadZip, FailedReadsAreReportedNotDigested)
{
    for (uint16_t method : {0, 8})
    {
        SCOPED_TRACE(method);
        // Large enough that the failing range lies before the end that is searched for the end record.
        const TestZip archive = BuildZip({{"doom.wad", Noise(200000, 5), method}});
        FailingSource source(archive.bytes, archive.data[0] + 50000, archive.data[0] + 60000);
        const ZipListing listing = ReadZip(source);
        ASSERT_EQ(listing.wads.size(), 1u) << listing.problem;
        EXPECT_EQ(listing.wads[0].problem, "damaged (the data is cut short or unreadable)");
        EXPECT_TRUE(listing.wads[0].md5.empty());
    }
    // A directory that can't be read is no directory.
    const TestZip archive = BuildZip({{"doom.wad", "IWAD", 8}});
    FailingSource source(archive.bytes, archive.directory + 10, archive.bytes.size());
    EXPECT_FALSE(ReadZip(source).readable);
}

// --- Hostile input ----------------------------------------------------------------

// Every byte of small archives changed, and every length cut: no crash, no
// read out of bounds (under the sanitizers), and the result stays consistent.
TEST(ReadZip, SurvivesEveryByteChangedAndEveryCut)
{
    ZipLimits limits;
    limits.maxWads = 2;
    limits.maxMemberSize = 1 << 20;
    for (bool zip64 : {false, true})
    {
        const std::string bytes =
            BuildZip({{"a.wad", Lumps(600), 8}, {"b.WAD", "stored IWAD", 0}, {"c.wad", "", 8}}, "hi", zip64)
                .bytes;
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            ExpectConsistent(Read(bytes.substr(0, cut), limits), limits);
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            for (unsigned char value : {0x00, 0xFF, 0x80})
            {
                std::string changed = bytes;
                changed[i] = char(value);
                ExpectConsistent(Read(changed, limits), limits);
                changed[i] = char(bytes[i] ^ 0x01);
                ExpectConsistent(Read(changed, limits), limits);
            }
        }
    }
}

// --- Zip bombs -----------------------------------------------------------------

// Reads the archive and counts the blocks it inflates or copies.
ZipListing ReadCounting(const std::string& bytes, size_t& blocks)
{
    blocks = 0;
    MemorySource source(bytes.data(), bytes.size());
    BlockWatch counting;
    counting.idle = [&] { ++blocks; };
    return ReadZip(source, ZipLimits(), counting);
}

const char* const kBomb = "it would inflate to over 1,000 times its packed size, as a zip bomb does";

// Runs of zeros deflate about 1,030 to 1; bytes after the deflate data count
// in the packed size, so the declared ratio is set to the byte.
TEST(ReadZip, MemberDeclaredToGrowOverAThousandTimesIsNotInflated)
{
    const struct
    {
        size_t size;   // zeros
        size_t packed; // declared packed size, deflate data and padding
        bool bomb;
    } cases[] = {
        {1048000, 1048, false}, // exactly 1,000 times
        {1048001, 1048, true},
        {1 << 20, 1049, false}, // 1 MiB: 999.6 times
        {1 << 20, 1048, true},  // 1,000.5 times
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size) + " bytes packed in " + std::to_string(c.packed));
        TestZipMember member{"DOOM2.WAD", std::string(c.size, '\0'), 8};
        const size_t deflated = Deflate(member.data).size();
        ASSERT_LE(deflated, c.packed);
        member.packedTail.assign(c.packed - deflated, 'x');
        const TestZip archive = BuildZip({member});
        ASSERT_EQ(archive.packed[0], c.packed);
        size_t blocks;
        const ZipListing listing = ReadCounting(archive.bytes, blocks);
        ASSERT_EQ(listing.wads.size(), 1u) << listing.problem;
        if (c.bomb)
        {
            EXPECT_EQ(listing.wads[0].problem, kBomb);
            EXPECT_TRUE(listing.wads[0].md5.empty());
            EXPECT_EQ(blocks, 0u) << "inflated";
        }
        else
        {
            EXPECT_EQ(listing.wads[0].problem, "");
            EXPECT_EQ(listing.wads[0].md5.utf8_string(), Md5(member.data));
            EXPECT_GE(blocks, c.size / kDigestBlockSize);
        }
    }
}

// A member whose sizes lie: its data inflates only as far as it declares,
// whatever the deflate data holds.
TEST(ReadZip, MemberInflatesNoFurtherThanItsDeclaredSize)
{
    const std::string zeros(4 << 20, '\0'); // deflates to about 4 KiB
    const struct
    {
        const char* label;
        uint64_t size;   // declared
        uint64_t packed; // declared; the archive is padded to hold it
        std::string problem;
        size_t maxBlocks;
    } cases[] = {
        // Declares 64 KiB, 8 times its packed size, and holds 4 MiB.
        {"declares less", 64 << 10, 8 << 10, "damaged (the data is longer than its declared size)",
         (64 << 10) / kDigestBlockSize + 1},
        // Declares 2 GiB in 4 MiB, 512 times: stops where its data ends.
        {"declares more", uint64_t(2) << 30, 4 << 20,
         "damaged (the data ends short: 4194304 of 2147483648 bytes)", (4 << 20) / kDigestBlockSize + 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestZipMember member{"DOOM2.WAD", zeros, 8};
        const size_t deflated = Deflate(zeros).size();
        ASSERT_LE(deflated, c.packed);
        member.packedTail.assign(c.packed - deflated, 'x');
        TestZip archive = BuildZip({member});
        Set32(archive.bytes, archive.central[0] + 24, uint32_t(c.size));
        size_t blocks;
        const ZipListing listing = ReadCounting(archive.bytes, blocks);
        ASSERT_EQ(listing.wads.size(), 1u) << listing.problem;
        EXPECT_EQ(listing.wads[0].size, c.size);
        EXPECT_EQ(listing.wads[0].problem.utf8_string(), c.problem);
        EXPECT_LE(blocks, c.maxBlocks);
    }
}

TEST(ReadZip, MemberNamedInTheDiagnosisBesideAnHonestOne)
{
    TestZipMember bomb{"DOOM2.WAD", std::string(1 << 20, '\0'), 8};
    const std::string honest = Lumps(300000);
    const TestZip archive = BuildZip({bomb, {"DOOM.WAD", honest, 8}});
    MemorySource source(archive.bytes.data(), archive.bytes.size());
    const FileFacts facts = ReadFileFacts(source);
    const std::vector<GameEntry> games = {{"Doom", {{"1.9", wxString(Md5(honest)).Lower()}}}};
    const Diagnosis d = Diagnose(facts, games);
    ASSERT_EQ(d.lines.size(), 3u);
    EXPECT_EQ(d.lines[1].utf8_string(), "DOOM2.WAD (1,048,576 bytes) can't be checked: " +
                                            std::string(kBomb) + "; by its first bytes: not a WAD file.");
    EXPECT_EQ(d.lines[2].utf8_string(), "DOOM.WAD (300,000 bytes) is Doom 1.9.");
    EXPECT_EQ(d.summary.utf8_string(),
              "ZIP archive: DOOM2.WAD not checked: a zip bomb; DOOM.WAD is Doom 1.9");
}

TEST(ReadZip, AStopEndsTheReading)
{
    const std::string data = Lumps(1 << 20);
    const TestZip archive = BuildZip({{"a.wad", data, 8}, {"b.wad", data, 0}, {"c.wad", "small", 8}});
    MemorySource source(archive.bytes.data(), archive.bytes.size());
    size_t blocks = 0;
    StopToken stop;
    BlockWatch watch;
    watch.idle = [&]
    {
        if (++blocks == 3)
            stop.Stop();
    };
    watch.stop = &stop;
    const ZipListing listing = ReadZip(source, ZipLimits(), watch);
    ASSERT_EQ(listing.wads.size(), 3u) << listing.problem;
    EXPECT_EQ(blocks, 3u) << "read on after the stop";
    for (const ZipMember& m : listing.wads)
    {
        EXPECT_EQ(m.problem, "not read: stopped");
        EXPECT_TRUE(m.md5.empty());
    }
    // Called for stored members too, once a block.
    const ZipListing whole = ReadCounting(archive.bytes, blocks);
    ASSERT_EQ(whole.wads[1].md5.utf8_string(), Md5(data));
    EXPECT_GE(blocks, 2 * data.size() / kDigestBlockSize);
}

} // namespace
