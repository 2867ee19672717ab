// A WAD that matched no release, named as the release it nearly is: one with
// bytes appended, one with its header word switched, a damaged copy of one of
// the same size; and the cases named before (cut short, same size with other
// bytes, nearest size), each as fields beside its words. Through a run's pass
// (Identify) and through the window's pass (ReadNearMiss), on WADs built here
// and a small list of their digests and sizes.

#include "diagnosis.h"
#include "digest.h"
#include "identification.h"
#include "memory_source.h"
#include "near_miss_digests.h"
#include "wad_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

std::vector<TestLump> Join(std::vector<TestLump> a, const std::vector<TestLump>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

wxString Md5(const std::string& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    return ReadDigests(source, Digests::Md5).md5.Lower();
}

VersionEntry Release(const char* label, const std::string& bytes)
{
    return {label, Md5(bytes), bytes.size()};
}

// Doom II data, as the usual tools lay it out: the directory at the end.
const std::string kDoom2 = BuildWad("IWAD", Join(GameBaseLumps(), Maps(Numbered(1, 32))));
// A later release whose first bytes are the one above: a patch that only
// added to its end.
const std::string kDoom2Longer = kDoom2 + std::string(5000, 'L');
// An add-on, a PWAD.
const std::string kNerve = BuildWad("PWAD", Join({{"INTERPIC", "pic"}}, Maps(Numbered(1, 9))));
// Of another size than any release of its game.
const std::string kDoom2Other = BuildWad("IWAD", Join(GameBaseLumps(), Maps(Numbered(1, 30))));
const std::string kDoom2Large = BuildWad(
    "IWAD", Join(GameBaseLumps(), Join(Maps(Numbered(1, 32)), {{"MUSIC", std::string(1 << 20, 'm')}})));

std::vector<GameEntry> List()
{
    return {
        {"Doom II", {Release("1.9", kDoom2), Release("1.9 Patched", kDoom2Longer)}},
        {"No Rest for the Living", {Release("BFG Edition", kNerve)}, "Doom II"},
    };
}

std::string With(std::string bytes, size_t at, const std::string& part)
{
    bytes.replace(at, part.size(), part);
    return bytes;
}

std::string Flipped(std::string bytes, size_t at)
{
    bytes[at] ^= 0x55;
    return bytes;
}

std::string Set32At(std::string bytes, size_t at, uint32_t value)
{
    Set32(bytes, at, value);
    return bytes;
}

std::string Size(uint64_t bytes)
{
    return GroupDigits(bytes).utf8_string();
}

struct Case
{
    const char* what;
    std::string bytes;
    NearMiss::How how;
    const char* game;
    const char* versions;
    uint64_t size;
    uint64_t appended;
    std::string line;    // the box's line about the release
    std::string summary; // the one line of a list
};

const char* const kDamaged = "Same size as Doom II 1.9 (";

std::vector<Case> Cases()
{
    const uint64_t s = kDoom2.size();
    const uint64_t directory = s - 16 * 356; // where BuildWad put the directory
    return {
        {"one byte appended", kDoom2 + "x", NearMiss::Appended, "Doom II", "1.9", s, 1,
         "Doom II 1.9 with 1 byte appended; engines load it as it is.",
         "Doom II, Doom II 1.9 with 1 byte appended"},
        {"many bytes appended", kDoom2 + std::string(300000, '\0'), NearMiss::Appended, "Doom II", "1.9", s,
         300000, "Doom II 1.9 with 300,000 bytes appended; engines load it as it is.",
         "Doom II, Doom II 1.9 with 300,000 bytes appended"},
        // Both releases are its first bytes: the longer one is what it is.
        {"appended to a release that starts another", kDoom2Longer + std::string(12, 'x'), NearMiss::Appended,
         "Doom II", "1.9 Patched", kDoom2Longer.size(), 12,
         "Doom II 1.9 Patched with 12 bytes appended; engines load it as it is.",
         "Doom II, Doom II 1.9 Patched with 12 bytes appended"},
        // The size of the longer release, its bytes the shorter one's and others.
        {"a release's size, another release appended to", kDoom2 + std::string(5000, 'M'), NearMiss::Appended,
         "Doom II", "1.9", s, 5000, "Doom II 1.9 with 5,000 bytes appended; engines load it as it is.",
         "Doom II, Doom II 1.9 with 5,000 bytes appended"},
        {"an add-on with bytes appended", kNerve + "\n", NearMiss::Appended, "No Rest for the Living",
         "BFG Edition", kNerve.size(), 1,
         "No Rest for the Living BFG Edition with 1 byte appended; engines load it as it is.",
         "mod (PWAD) for Doom II, No Rest for the Living BFG Edition with 1 byte appended"},

        {"IWAD switched to PWAD", With(kDoom2, 0, "PWAD"), NearMiss::HeaderSwitched, "Doom II", "1.9", s, 0,
         "Doom II 1.9 with its header word switched to PWAD; engines load it as it is.",
         "Doom II, Doom II 1.9 with its header word switched to PWAD"},
        {"PWAD switched to IWAD", With(kNerve, 0, "IWAD"), NearMiss::HeaderSwitched, "No Rest for the Living",
         "BFG Edition", kNerve.size(), 0,
         "No Rest for the Living BFG Edition with its header word switched to IWAD; engines load it as it "
         "is.",
         "mod (IWAD) for Doom II, No Rest for the Living BFG Edition with its header word switched to IWAD"},
        {"header switched and other bytes changed", Flipped(With(kDoom2, 0, "PWAD"), 100), NearMiss::SameSize,
         "Doom II", "1.9", s, 0,
         "Same size as Doom II 1.9 (" + Size(s) +
             " bytes), but other bytes: a changed or corrupted copy of it.",
         "Doom II, same size as Doom II 1.9, other bytes"},

        {"directory's offset damaged", Set32At(kDoom2, 8, 0x7FFFFFF0), NearMiss::DamagedSameSize, "Doom II",
         "1.9", s, 0, kDamaged + Size(s) + " bytes), but its directory is damaged: a damaged copy of it.",
         "WAD (IWAD), damaged or cut short (" + Size(s) + " of " + Size(0x7FFFFFF0ull + 16 * 356) +
             " bytes), damaged copy of Doom II 1.9"},
        {"lump count damaged", Set32At(kDoom2, 4, 357), NearMiss::DamagedSameSize, "Doom II", "1.9", s, 0,
         kDamaged + Size(s) + " bytes), but its directory is damaged: a damaged copy of it.",
         "Doom II, damaged or cut short (" + Size(s) + " of " + Size(s + 16) +
             " bytes), damaged copy of Doom II 1.9"},
        {"lump count negative", Set32At(kDoom2, 4, 0xFFFFFFFF), NearMiss::DamagedSameSize, "Doom II", "1.9",
         s, 0, kDamaged + Size(s) + " bytes), but its header is damaged: a damaged copy of it.",
         "WAD (IWAD), damaged header, damaged copy of Doom II 1.9"},
        // Its lumps still tell the game.
        {"a lump's size damaged", Set32At(kDoom2, directory + 4, 0x10000000), NearMiss::DamagedSameSize,
         "Doom II", "1.9", s, 0,
         kDamaged + Size(s) + " bytes), but its directory is damaged: a damaged copy of it.",
         "Doom II, damaged or cut short (" + Size(s) + " of " + Size(0x10000000ull + 12) +
             " bytes), damaged copy of Doom II 1.9"},

        // The cases named before, their words as they were.
        {"same size, other bytes", Flipped(kDoom2, 100), NearMiss::SameSize, "Doom II", "1.9", s, 0,
         "Same size as Doom II 1.9 (" + Size(s) +
             " bytes), but other bytes: a changed or corrupted copy of it.",
         "Doom II, same size as Doom II 1.9, other bytes"},
        {"cut short", kDoom2.substr(0, s / 2), NearMiss::CutShort, "Doom II", "1.9", s, 0,
         Size(s) + " bytes is the size of Doom II 1.9: probably a cut-short copy of it.",
         "WAD (IWAD), damaged or cut short (" + Size(s / 2) + " of " + Size(s) +
             " bytes), cut-short copy of Doom II 1.9?"},
        {"nearest size", kDoom2Other, NearMiss::NearestSize, "Doom II", "1.9", s, 0,
         "Nearest known release: Doom II 1.9, " + Size(s) + " bytes (this file is " +
             Size(s - kDoom2Other.size()) + " bytes smaller).",
         "Doom II, nearest Doom II 1.9"},
        // Bytes appended to what is no release: only the nearest size.
        {"appended to no release", kDoom2Other + "x", NearMiss::NearestSize, "Doom II", "1.9", s, 0,
         "Nearest known release: Doom II 1.9, " + Size(s) + " bytes (this file is " +
             Size(s - kDoom2Other.size() - 1) + " bytes smaller).",
         "Doom II, nearest Doom II 1.9"},
    };
}

std::string Lines(const Diagnosis& d)
{
    std::string text;
    for (const wxString& line : d.lines)
        text += line.utf8_string() + "\n";
    return text;
}

void ExpectNamed(const Case& c, const Diagnosis& d)
{
    EXPECT_EQ(d.nearest.how, c.how);
    EXPECT_EQ(d.nearest.game.utf8_string(), c.game);
    EXPECT_EQ(d.nearest.versions.utf8_string(), c.versions);
    EXPECT_EQ(d.nearest.size, c.size);
    EXPECT_EQ(d.nearest.bytesAppended, c.appended);
    EXPECT_NE(Lines(d).find("\n" + c.line + "\n"), std::string::npos) << Lines(d);
    EXPECT_EQ(d.summary.utf8_string(), c.summary);
    EXPECT_LE(d.lines.size(), 4u) << Lines(d);
}

// A source that records how far its reads went.
class WatchedSource : public MemorySource
{
public:
    explicit WatchedSource(const std::string& bytes) : MemorySource(bytes.data(), bytes.size()) {}
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        const size_t got = MemorySource::ReadAt(offset, buffer, count);
        furthest = std::max<uint64_t>(furthest, offset + got);
        ++reads;
        return got;
    }
    uint64_t furthest = 0;
    size_t reads = 0;
};

TEST(NearMiss, RunNamesTheReleaseAndHowTheFileDiffers)
{
    const std::vector<GameEntry> games = List();
    const DigestIndex index(games);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.what);
        MemorySource source(c.bytes.data(), c.bytes.size());
        const Identification id = Identify(source, index, IdentifyOptions());
        ASSERT_STREQ(StatusWord(id.verdict), "NOT VALID");
        ExpectNamed(c, id.diagnosis);
        // Where the release lost its lumps to the damage, the size names its game.
        EXPECT_FALSE(id.diagnosis.gameName.empty());
    }
}

// The window's check digests with wxMD5 and reads the file once more for
// the same evidence: the same words.
TEST(NearMiss, WindowsPassFindsWhatTheRunsFinds)
{
    const std::vector<GameEntry> games = List();
    const DigestIndex index(games);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.what);
        MemorySource source(c.bytes.data(), c.bytes.size());
        FileFacts facts = ReadFileFacts(source);
        ASSERT_TRUE(ReadNearMiss(source, facts, index, facts.nearMiss));
        ExpectNamed(c, Diagnose(facts, games, &index));
    }
}

// A release and nothing more is known, not nearly anything; a file that
// isn't a WAD, digested whole, is never named as a release's bytes with more.
TEST(NearMiss, OnlyAWadThatMatchesNothingIsHeldAgainstPrefixes)
{
    std::vector<GameEntry> games = List();
    const std::string text = "some text that is no WAD";
    games.push_back({"Readme", {Release("1", text.substr(0, 9))}});
    const DigestIndex index(games);
    for (const std::string& release : {kDoom2, kDoom2Longer, kNerve})
    {
        MemorySource source(release.data(), release.size());
        const Identification id = Identify(source, index, IdentifyOptions());
        EXPECT_TRUE(IsKnownRelease(id.verdict));
        EXPECT_EQ(id.diagnosis.nearest.how, NearMiss::None);
        EXPECT_TRUE(id.facts.nearMiss.prefix.empty() && id.facts.nearMiss.switched.empty());
    }
    MemorySource source(text.data(), text.size());
    IdentifyOptions every;
    every.headerFirst = false;
    const Identification id = Identify(source, index, every);
    EXPECT_EQ(id.verdict, Verdict::NotAWad);
    EXPECT_TRUE(id.facts.nearMiss.prefix.empty());
    EXPECT_EQ(id.diagnosis.nearest.how, NearMiss::None);
}

// Releases whose size is a multiple of the block of each pass, and a byte
// either side: the prefix is split from the block exactly at its size.
TEST(NearMiss, AppendedBytesFoundAtEveryBlockBoundary)
{
    for (const uint64_t block : {uint64_t(kDigestBlockSize), uint64_t(kBulkBlockSize)})
        for (const uint64_t size : {block - 1, block, block + 1, 2 * block})
        {
            SCOPED_TRACE(std::to_string(size));
            // One lump filling the WAD to the size: header, data, directory.
            const std::string release = BuildWad("IWAD", {{"FILLER", std::string(size - 12 - 16, 'f')}});
            ASSERT_EQ(release.size(), size);
            const std::vector<GameEntry> games = {{"Filler", {Release("1", release)}}};
            const DigestIndex index(games);
            for (const uint64_t appended : {uint64_t(1), block})
            {
                const std::string bytes = release + std::string(appended, 'a');
                MemorySource source(bytes.data(), bytes.size());
                const Identification id = Identify(source, index, IdentifyOptions());
                EXPECT_EQ(id.diagnosis.nearest.how, NearMiss::Appended);
                EXPECT_EQ(id.diagnosis.nearest.bytesAppended, appended);
                FileFacts facts = ReadFileFacts(source);
                ASSERT_TRUE(ReadNearMiss(source, facts, index, facts.nearMiss, BlockWatch(), block));
                EXPECT_EQ(facts.nearMiss.prefixSize, size);
            }
        }
}

// The window's pass reads no further than the longest release the file may
// start with (shorter than it, no shorter than its own directory and lumps
// need), unless the file is of a release's size (then all of it, with its
// header word switched beside); and not at all where nothing can tell. A
// window closed meanwhile stops it.
TEST(NearMiss, WindowsPassReadsOnlyWhatCanTell)
{
    const std::vector<GameEntry> games = List();
    const DigestIndex index(games);
    const struct
    {
        const char* what;
        std::string bytes;
        uint64_t furthest;
    } cases[] = {
        {"longer than every release", kDoom2Longer + std::string(1 << 20, 'x'), kDoom2Longer.size()},
        {"between two releases' sizes", kDoom2 + "x", kDoom2.size()},
        {"of a release's size", Flipped(kDoom2Longer, 300), kDoom2Longer.size()},
        {"shorter than every release", kNerve.substr(0, 100), 0},
        // Longer than every release, but its own directory needs every byte.
        {"its directory at its end", kDoom2Large, 0},
        {"its directory damaged", Set32At(kDoom2Longer + std::string(1 << 20, 'x'), 4, 9999), 0},
        {"no WAD", "not a WAD" + kDoom2Longer, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WatchedSource source(c.bytes);
        FileFacts facts = ReadFileFacts(source);
        source.furthest = 0;
        source.reads = 0;
        ASSERT_TRUE(ReadNearMiss(source, facts, index, facts.nearMiss));
        EXPECT_EQ(source.furthest, c.furthest);
        if (c.furthest == 0)
        {
            EXPECT_EQ(source.reads, 0u);
        }
    }
    const std::string bytes = kDoom2Longer + std::string(1 << 20, 'x');
    WatchedSource source(bytes);
    FileFacts facts = ReadFileFacts(source);
    source.reads = 0;
    size_t blocks = 0;
    StopToken closed;
    BlockWatch watch;
    watch.idle = [&]
    {
        if (++blocks == 3)
            closed.Stop();
    };
    watch.stop = &closed;
    EXPECT_FALSE(ReadNearMiss(source, facts, index, facts.nearMiss, watch, 1024));
    EXPECT_EQ(source.reads, 3u);
    EXPECT_TRUE(facts.nearMiss.prefix.empty());
}

// A read failing in the run's second pass (the switched header's) gives no
// verdict about bytes it didn't read.
TEST(NearMiss, SecondReadFailingLeavesTheFileUnread)
{
    class FailsSecondTime : public MemorySource
    {
    public:
        explicit FailsSecondTime(const std::string& bytes) : MemorySource(bytes.data(), bytes.size()) {}
        size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
        {
            if (offset == 0 && count >= kBulkBlockSize && m_passes++ > 0)
                return 0;
            return MemorySource::ReadAt(offset, buffer, count);
        }

    private:
        int m_passes = 0;
    };
    const std::vector<GameEntry> games = List();
    const DigestIndex index(games);
    const std::string bytes = Flipped(kDoom2, 100);
    FailsSecondTime source(bytes);
    const Identification id = Identify(source, index, IdentifyOptions());
    EXPECT_EQ(id.verdict, Verdict::Unreadable);
}

} // namespace
