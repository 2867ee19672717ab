// Real IWADs that no one here made: Debian's freedoom and freedm packages,
// fetched by scripts/fetch_real_iwads.sh into CORVANE_REAL_IWADS_DIR. Each
// file must be identified through Corvane's own digest and matching, against
// the bundled list, as its game and its Debian-package label.

#include "data_support.h"
#include "diagnosis.h"
#include "file_facts.h"
#include "hash_list.h"
#include "match.h"
#include "md5.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sstream>
#include <string>
#include <vector>

namespace
{

// Checks digests, list matching, file facts and diagnosis on three fetched IWADs. The
// parameterised tests take one table row at a time and leave the file as it is; the fixture
// further down loads freedoom2.wad once per test, then changes, cuts or zips it and looks for
// exact sentences in the diagnosis. Both suites pass through SKIP_UNLESS_FETCHED before they read
// an IWAD, so an absent md5sums skips them instead of failing them. Expected sizes, labels and map
// ranges are written out here, so they hold for one package version only.
const std::string kDir = CORVANE_REAL_IWADS_DIR;

struct RealIwad
{
    // Name inside kDir, also the key looked up in md5sums and, up to its dot, the test's name.
    const char* file;
    const char* game;
    // Goes through MatchText with the game, so it must equal the version text of the list's row
    // exactly.
    const char* label;
    const char* maps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in RealIwad's namespace;
// without it a failure prints the struct's raw bytes.
void PrintTo(const RealIwad& iwad, std::ostream* out)
{
    *out << iwad.file;
}

// What md5sum said of the file when it was fetched, or "".
std::string FetchedDigest(const std::string& file)
{
    std::istringstream lines(ReadBytes(kDir + "/md5sums"));
    // Reads whitespace-separated pairs, so a name containing a space would put the later pairs out
    // of step. The name must be bare: one with a folder before it wouldn't match.
    for (std::string digest, name; lines >> digest >> name;)
        if (name == file)
            return digest;
    return "";
}

// Skips the calling test, with the reason, when the files weren't fetched.
#define SKIP_UNLESS_FETCHED(file)                                                                            \
    if (!FileExists(kDir + "/md5sums"))                                                                      \
    {                                                                                                        \
        const std::string reason = ReadBytes(kDir + "/SKIPPED");                                             \
        GTEST_SKIP() << (file) << " was not fetched: "                                                       \
                     << (reason.empty() ? "run scripts/fetch_real_iwads.sh " + kDir : reason);               \
    }                                                                                                        \
    SCOPED_TRACE(ReadBytes(kDir + "/packages"))

class DebianPackagedIwad : public testing::TestWithParam<RealIwad>
{
};

TEST_P(DebianPackagedIwad, IsIdentifiedAsItsGameAndDebianLabel)
{
    const RealIwad& iwad = GetParam();
    const std::string path = kDir + "/" + iwad.file;
    SKIP_UNLESS_FETCHED(iwad.file);
    // Once md5sums exists, a single missing IWAD is a failure, not a skip.
    ASSERT_TRUE(FileExists(path));

    const wxString digest = wxMD5::GetFileDigest(wxFileName(wxString::FromUTF8(path)));
    // Stops here on a difference, so that a failed match below points to the list and not to the
    // digest code. Hex case is ignored.
    ASSERT_EQ(digest.CmpNoCase(FetchedDigest(iwad.file)), 0)
        << "Corvane's digest " << digest << " differs from md5sum's";

    const HashList list = ReadHashListFile(CORVANE_DATA_DIR "/hashes.ini");
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    // Compares the whole vector: no match fails, and so does a second row with the same digest.
    EXPECT_EQ(MatchTexts(FindMatches(list.games, digest)),
              std::vector<std::string>{MatchText(iwad.game, iwad.label)})
        << iwad.file << " (" << digest
        << "); a new Debian version of the file needs its own row in data/known-iwads.tsv";
}

TEST_P(DebianPackagedIwad, FactsNameItsGameAndMaps)
{
    const RealIwad& iwad = GetParam();
    SKIP_UNLESS_FETCHED(iwad.file);
    const FileFacts facts = ReadFileFacts(wxString::FromUTF8(kDir + "/" + iwad.file));
    ASSERT_EQ(facts.kind, FileFacts::Wad);
    EXPECT_TRUE(facts.wad.iwadHeader);
    EXPECT_EQ(facts.wad.status, WadDirectory::Intact);
    // Catches a directory read only in part, even if its status says Intact.
    EXPECT_EQ(facts.wad.lumps.size(), size_t(facts.wad.lumpCount));
    EXPECT_EQ(facts.game.kind, GameGuess::Game);
    EXPECT_EQ(facts.game.game.utf8_string(), iwad.game);
    EXPECT_EQ(DescribeMaps(facts.game.maps).utf8_string(), iwad.maps);
}

INSTANTIATE_TEST_SUITE_P(
    Debian, DebianPackagedIwad,
    testing::Values(
        RealIwad{"freedoom1.wad", "Freedoom: Phase 1", "0.12.1 (Debian package)", "E1M1–E4M9 (36 maps)"},
        RealIwad{"freedoom2.wad", "Freedoom: Phase 2", "0.12.1 (Debian package)", "MAP01–MAP32 (32 maps)"},
        RealIwad{"freedm.wad", "FreeDM", "0.12.1 (Debian package)", "MAP01–MAP32 (32 maps)"}),
    [](const testing::TestParamInfo<RealIwad>& info)
    {
        // GoogleTest allows no dot in a test name, so "freedoom1.wad" becomes "freedoom1". Names
        // must be unique too: two rows can't share the part before the dot.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// freedoom2.wad spoilt in the ways players' copies are, diagnosed against the
// bundled list.
class SpoiltFreedoom : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests use
        // m_bytes and m_list unchecked.
        SKIP_UNLESS_FETCHED("freedoom2.wad");
        m_bytes = ReadBytes(kDir + "/freedoom2.wad");
        // The tests below spell out this size and its half, so another build of the file stops
        // here and not in their text comparisons.
        ASSERT_EQ(m_bytes.size(), 28544136u);
        m_list = ReadHashListFile(CORVANE_DATA_DIR "/hashes.ini");
        ASSERT_EQ(m_list.result, HashList::Loaded) << m_list.problem;
    }

    // Diagnoses these bytes as a file; the digest must match nothing.
    std::string Diagnosed(const std::string& bytes, FileFacts& facts)
    {
        const wxString path = wxString::FromUTF8(m_dir.Write("freedoom2.wad", bytes));
        // EXPECT, because ASSERT needs a function that returns void. A match would mean that the
        // bytes weren't spoilt.
        EXPECT_TRUE(FindMatches(m_list.games, wxMD5::GetFileDigest(wxFileName(path))).empty());
        facts = ReadFileFacts(path);
        std::string lines;
        for (const wxString& line : Diagnose(facts, m_list.games).lines)
            lines += line.utf8_string() + "\n";
        return lines;
    }

    std::string m_bytes;
    HashList m_list;
    TempDir m_dir;
};

TEST_F(SpoiltFreedoom, OneByteChangedIsIntactWithAReleaseOfEqualSize)
{
    std::string bytes = m_bytes;
    // XOR with a nonzero value changes the byte whatever it was, and the size stays the same.
    bytes[bytes.size() / 2] ^= 0x55; // inside some lump's data, not the directory
    FileFacts facts;
    const std::string lines = Diagnosed(bytes, facts);
    EXPECT_EQ(facts.wad.status, WadDirectory::Intact);
    EXPECT_EQ(facts.game.game, "Freedoom: Phase 2");
    EXPECT_NE(lines.find("Freedoom: Phase 2 game data (IWAD, "), std::string::npos) << lines;
    EXPECT_NE(lines.find("Same size as Freedoom: Phase 2 0.12.1 (Debian package) (28,544,136 bytes), but other "
                         "bytes"),
              std::string::npos)
        << lines;
}

TEST_F(SpoiltFreedoom, CutToHalfIsDamagedWithTheNumbers)
{
    FileFacts facts;
    // The first half keeps the header, which still points to a directory now beyond the end:
    // 28,544,136 / 2 = 14,272,068 bytes present.
    const std::string lines = Diagnosed(m_bytes.substr(0, m_bytes.size() / 2), facts);
    EXPECT_EQ(facts.wad.status, WadDirectory::DirectoryPastEnd);
    EXPECT_EQ(facts.wad.fileSize, 14272068u);
    // The need worked out from the header equals the full file's size, which is how the diagnosis
    // below can name the release.
    EXPECT_EQ(facts.wad.bytesNeeded, 28544136u);
    EXPECT_NE(lines.find("Damaged or cut short: 14,272,068 bytes present, the directory needs 28,544,136."),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("28,544,136 bytes is the size of Freedoom: Phase 2 0.12.1 (Debian package): probably a "
                         "cut-short copy of it."),
              std::string::npos)
        << lines;
}

TEST_F(SpoiltFreedoom, ZippedTheMemberIsIdentified)
{
    // Deflated by Python's zipfile, as players' archives usually are.
    const std::string zip = m_dir.Path("freedoom2.zip");
    std::string output;
    // With -c, sys.argv[1] is the zip to write and sys.argv[2] the fetched IWAD. The member gets a
    // folder and upper case, so the last check shows that the name comes from the archive.
    ASSERT_EQ(RunCommand({CORVANE_PYTHON, "-c",
                          "import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.write(sys.argv[2], 'freedoom/FREEDOOM2.WAD')\n",
                          zip, kDir + "/freedoom2.wad"},
                         output),
              0)
        << output;
    const FileFacts facts = ReadFileFacts(wxString::FromUTF8(zip));
    ASSERT_EQ(facts.kind, FileFacts::Zip);
    // Must stop the test on failure, since wads[0] is read next.
    ASSERT_EQ(facts.zip.wads.size(), 1u) << facts.zip.problem;
    EXPECT_EQ(facts.zip.wads[0].size, 28544136u);
    EXPECT_TRUE(facts.zip.wads[0].md5.IsSameAs(FetchedDigest("freedoom2.wad"), false))
        << facts.zip.wads[0].md5 << " " << facts.zip.wads[0].problem;
    std::string lines;
    for (const wxString& line : Diagnose(facts, m_list.games).lines)
        lines += line.utf8_string() + "\n";
    EXPECT_NE(lines.find("freedoom/FREEDOOM2.WAD (28,544,136 bytes) is Freedoom: Phase 2 0.12.1 (Debian package)."),
              std::string::npos)
        << lines;
}

} // namespace
