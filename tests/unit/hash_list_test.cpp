// Reading hashes.ini: the table, the texts for the two lists and the results,
// each case a small file written here and read back.

#include "../fuzz/hash_list_check.h"
#include "assert_guard.h"
#include "hash_list.h"
#include "log_recorder.h"
#include "match.h"
#include "temp_dir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// --- Helpers ---------------------------------------------------------------

// "Doom{1.9=aa,1.2=bb} | {} | Sigil<for Doom>{}": each entry of the table in
// order, an add-on with the game it names.
std::string Render(const std::vector<GameEntry>& games)
{
    std::string text;
    // An entry with neither name nor versions still leaves "{}" in the text, so a gap in the
    // section keys stays visible: a count of 3 with section0=Doom and section2=Heretic renders as
    // "Doom{1.9=aa} | {} | Heretic{}". Sizes, roles and notes are left out; the tests that care
    // about those look at the fields themselves.
    for (size_t n = 0; n < games.size(); ++n)
    {
        if (n > 0)
            text += " | ";
        text += games[n].name.utf8_string();
        if (games[n].IsAddOn())
            text += "<for " + games[n].forGame.utf8_string() + ">";
        text += "{";
        for (size_t m = 0; m < games[n].versions.size(); ++m)
        {
            // A version with neither label nor digest is reduced to a bare "=", so num=3 with one
            // written pair shows as "Doom{1.9=aa,=,=}" and the number of versions can still be
            // read off.
            if (m > 0)
                text += ",";
            text +=
                games[n].versions[m].version.utf8_string() + "=" + games[n].versions[m].hash.utf8_string();
        }
        text += "}";
    }
    return text;
}

// "[Doom][Heretic]": the texts for a list, in order.
std::string Render(const wxArrayString& texts)
{
    std::string text;
    // The brackets keep an empty text apart from no text at all: "[1.9][]" holds two labels, the
    // second empty, while an empty list gives "".
    for (const wxString& item : texts)
        text += "[" + item.utf8_string() + "]";
    return text;
}

HashList ReadBytes(const std::string& bytes, const HashListLimits& limits = HashListLimits())
{
    // The stream is given the length, so bytes after an embedded NUL reach the reader too. It
    // reads straight from the caller's string, which lives until the call returns.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    return ReadHashList(stream, limits);
}

std::string Lines(std::string text, const std::string& lineEnd)
{
    std::string out;
    // Replaces just the "\n" characters and copies the rest, so "a\nb\n" with the line end "\r\n"
    // becomes "a\r\nb\r\n". The text handed in should have plain "\n" ends; a "\r" already there
    // would be kept beside the new one.
    for (char c : text)
        out += c == '\n' ? lineEnd : std::string(1, c);
    return out;
}

// --- What a file's content gives --------------------------------------------

struct ContentCase
{
    // Becomes the last part of the test's name through the generator given to
    // INSTANTIATE_TEST_SUITE_P, so it must be unique in the table and hold nothing but letters,
    // digits and underscores.
    const char* name;
    const char* ini;
    const char* games;  // Render of the table
    // Texts that differ by case alone appear once, as first met, and a section without a name adds
    // nothing: "{} | {}" goes with an empty string here.
    const char* names;  // Render of the game-name texts
    // Unlike an empty game name, an empty label is listed, once: versions 1.9, "" and "" give
    // "[1.9][]".
    const char* labels; // Render of the version-label texts
};

// Three tests beside FileContent's own read this table or part of it. LineEnd takes entry 0 by its
// position, so the first entry has to stay a list with several games and versions. The entries
// with $CORVANE_TEST_ names hold good while CORVANE_TEST_GAME is "Doom", CORVANE_TEST_COUNT is "3"
// and CORVANE_TEST_UNSET is not set, so a test that expects these results must arrange that first.
const ContentCase kContentCases[] = {
    {"TwoGamesInFileOrder",
     "[Main]\nnumsections=2\nsection0=Doom\nsection1=Heretic\n"
     "[Doom]\nnum=2\nver0=1.9\nhash0=aa\nver1=1.2\nhash1=bb\n"
     "[Heretic]\nnum=1\nver0=1.3\nhash0=cc\n",
     "Doom{1.9=aa,1.2=bb} | Heretic{1.3=cc}", "[Doom][Heretic]", "[1.9][1.2][1.3]"},
    {"GroupsInAnyOrder",
     "[Heretic]\nver0=1.3\nnum=1\nhash0=cc\n[Main]\nsection1=Heretic\nsection0=Doom\nnumsections=2\n"
     "[Doom]\nhash0=aa\nnum=1\nver0=1.9\n",
     "Doom{1.9=aa} | Heretic{1.3=cc}", "[Doom][Heretic]", "[1.9][1.3]"},
    {"SparseSectionKeys",
     "[Main]\nnumsections=3\nsection0=Doom\nsection2=Heretic\n[Doom]\nnum=1\nver0=1.9\nhash0=aa\n",
     "Doom{1.9=aa} | {} | Heretic{}", "[Doom][Heretic]", "[1.9]"},
    {"MoreSectionsThanKeys", "[Main]\nnumsections=4\nsection0=Doom\nsection1=Heretic\n",
     "Doom{} | Heretic{} | {} | {}", "[Doom][Heretic]", ""},
    {"NoSectionKeys", "[Main]\nnumsections=2\n[Doom]\nnum=1\nver0=1.9\nhash0=aa\n", "{} | {}", "", ""},
    {"EmptySectionValueSkipsTheSection", "[Main]\nnumsections=2\nsection0=\nsection1=Doom\n[Doom]\nnum=0\n",
     "{} | Doom{}", "[Doom]", ""},
    {"SectionNamesMissingGroup",
     "[Main]\nnumsections=1\nsection0=Doom\n[Heretic]\nnum=1\nver0=1.3\nhash0=cc\n", "Doom{}", "[Doom]", ""},
    {"NumMissingOrZero",
     "[Main]\nnumsections=2\nsection0=Doom\nsection1=Heretic\n[Doom]\nver0=1.9\nhash0=aa\n"
     "[Heretic]\nnum=0\nver0=1.3\nhash0=cc\n",
     "Doom{} | Heretic{}", "[Doom][Heretic]", ""},
    {"NumNotADecimalNumber",
     "[Main]\nnumsections=3\nsection0=A\nsection1=B\nsection2=C\n[A]\nnum=2x\nver0=a\n[B]\nnum=0x2\nver0=b\n"
     "[C]\nnum=2.0\nver0=c\n",
     "A{} | B{} | C{}", "[A][B][C]", ""},
    {"NumLargerThanKeysListsOneEmptyLabel",
     "[Main]\nnumsections=2\nsection0=Doom\nsection1=Heretic\n[Doom]\nnum=3\nver0=1.9\nhash0=aa\n"
     "[Heretic]\nnum=2\nhash1=cc\n",
     "Doom{1.9=aa,=,=} | Heretic{=,=cc}", "[Doom][Heretic]", "[1.9][]"},
    {"SameGameInTwoSections",
     "[Main]\nnumsections=2\nsection0=Doom\nsection1=Doom\n[Doom]\nnum=1\nver0=1.9\nhash0=aa\n",
     "Doom{1.9=aa} | Doom{1.9=aa}", "[Doom]", "[1.9]"},
    {"CaseOnlyDifferencesListedOnceAsFirstMet",
     "[Main]\nnumsections=3\nsection0=Doom\nsection1=DOOM\nsection2=doom\n"
     "[dOOm]\nnum=2\nver0=Ultimate\nhash0=aa\nver1=ULTIMATE\nhash1=bb\n",
     "Doom{Ultimate=aa,ULTIMATE=bb} | DOOM{Ultimate=aa,ULTIMATE=bb} | doom{Ultimate=aa,ULTIMATE=bb}",
     "[Doom]", "[Ultimate]"},
    {"RepeatedGroupHeaderMerges",
     "[Main]\nnumsections=1\nsection0=Doom\n[Doom]\nnum=2\nver0=1.9\nhash0=aa\n[Heretic]\nnum=0\n"
     "[doom]\nver1=1.2\nhash1=bb\n",
     "Doom{1.9=aa,1.2=bb}", "[Doom]", "[1.9][1.2]"},
    {"LineWithEmptyKeyIgnored",
     "[Main]\nnumsections=1\n=stray\nsection0=Doom\n[Doom]\n = \nnum=1\nver0=1.9\nhash0=aa\n", "Doom{1.9=aa}",
     "[Doom]", "[1.9]"},
    {"GroupAndKeyNamesIgnoreCase",
     "[main]\nNUMSECTIONS=1\nSection0=Doom\n[DOOM]\nNum=1\nVER0=1.9\nHash0=aa\n", "Doom{1.9=aa}", "[Doom]",
     "[1.9]"},
    {"DigestsKeptAsWritten",
     "[Main]\nnumsections=1\nsection0=Doom\n[Doom]\nnum=5\n"
     "ver0=lower\nhash0=1cd63c5ddff1bf8ce844237f580e9cf3\nver1=upper\nhash1="
     "1CD63C5DDFF1BF8CE844237F580E9CF3\n"
     "ver2=mixed\nhash2=1Cd63C5dDfF1bF8cE844237F580e9Cf3\nver3=empty\nhash3=\nver4=short\nhash4=not a "
     "digest\n",
     "Doom{lower=1cd63c5ddff1bf8ce844237f580e9cf3,upper=1CD63C5DDFF1BF8CE844237F580E9CF3,"
     "mixed=1Cd63C5dDfF1bF8cE844237F580e9Cf3,empty=,short=not a digest}",
     "[Doom]", "[lower][upper][mixed][empty][short]"},
    {"BlanksAroundCountsAndKeys",
     "[Main]\n  numsections  =  \t2\t \nsection0 = Doom\n\tsection1=Heretic\n[Doom]\nnum = 1 \nver0 = "
     "1.9\nhash0=aa\n",
     "Doom{1.9=aa} | Heretic{}", "[Doom][Heretic]", "[1.9]"},
    {"CountWithPlusSign", "[Main]\nnumsections=+1\nsection0=Doom\n[Doom]\nnum=+1\nver0=1.9\nhash0=aa\n",
     "Doom{1.9=aa}", "[Doom]", "[1.9]"},
    {"KeysOutsideTheCountsIgnored",
     "[Main]\nnumsections=2\nsection00=Zero\nsection1=Doom\nsection2=Heretic\n"
     "[Doom]\nnum=1\nver0=1.9\nhash0=aa\nver1=1.2\nhash1=bb\nver00=zz\n",
     "{} | Doom{1.9=aa}", "[Doom]", "[1.9]"},
    {"CommentsAndBlankLinesIgnored",
     "; a comment\n\n# another\n[Main]\n\nnumsections=1\n; section0=Heretic\nsection0=Doom\n\n[Doom]\nnum=1\n"
     "ver0=1.9\nhash0=aa\n",
     "Doom{1.9=aa}", "[Doom]", "[1.9]"},
    {"EnvironmentVariablesExpanded",
     "[Main]\nnumsections=${CORVANE_TEST_COUNT}\nsection0=$CORVANE_TEST_GAME\nsection1=${CORVANE_TEST_GAME} "
     "II\n"
     "section2=$CORVANE_TEST_UNSET\n[Doom]\nnum=1\nver0=v$CORVANE_TEST_COUNT\nhash0=aa\n",
     "Doom{v3=aa} | Doom II{} | $CORVANE_TEST_UNSET{}", "[Doom][Doom II][$CORVANE_TEST_UNSET]", "[v3]"},
    {"NameWithSlashReadsNestedGroupAndLaterSectionsStillRead",
     "[Main]\nnumsections=3\nsection0=Doom/Ultimate\nsection1=Heretic\nsection2=Doom\n"
     "[Doom]\nnum=1\nver0=1.9\nhash0=aa\n[Doom/Ultimate]\nnum=1\nver0=1.9u\nhash0=bb\n"
     "[Heretic]\nnum=1\nver0=1.3\nhash0=cc\n",
     "Doom/Ultimate{1.9u=bb} | Heretic{1.3=cc} | Doom{1.9=aa}", "[Doom/Ultimate][Heretic][Doom]",
     "[1.9u][1.3][1.9]"},
    {"NameWithLeadingSlashIsStillTopLevel",
     "[Main]\nnumsections=1\nsection0=/Doom\n[Doom]\nnum=1\nver0=1.9\nhash0=aa\n", "/Doom{1.9=aa}", "[/Doom]",
     "[1.9]"},
    // An add-on names the game it needs; the key is read as every other one.
    {"AddOnNamesTheGameItNeeds",
     "[Main]\nnumsections=3\nsection0=Doom II\nsection1=No Rest\nsection2=Sigil\n"
     "[Doom II]\nnum=1\nver0=1.9\nhash0=aa\n[No Rest]\nfor=Doom II\nnum=1\nver0=BFG Edition\nhash0=bb\n"
     "[SIGIL]\nnum=1\nver0=1.21\nhash0=cc\nFOR  =  The Ultimate Doom\n",
     "Doom II{1.9=aa} | No Rest<for Doom II>{BFG Edition=bb} | Sigil<for The Ultimate Doom>{1.21=cc}",
     "[Doom II][No Rest][Sigil]", "[1.9][BFG Edition][1.21]"},
    {"AddOnMarkQuotedEscapedOrExpanded",
     "[Main]\nnumsections=4\nsection0=A\nsection1=B\nsection2=C\nsection3=D\n"
     "[A]\nfor=\"Doom II \"\n[B]\nfor=Doom\\tII\n[C]\nfor=${CORVANE_TEST_GAME} II\n[D]\nfor=\"\"\n",
     "A<for Doom II >{} | B<for Doom\tII>{} | C<for Doom II>{} | D{}", "[A][B][C][D]", ""},
    {"AddOnMarkEmptyOrOutsideTheGamesGroupIsNone",
     "[Main]\nfor=Doom\nnumsections=2\nsection0=A\nsection1=B\n[A]\nfor=\nnum=1\nver0=a\n"
     "[B]\nfor =  \t\nnum=1\nver0=b\n[C]\nfor=Doom\n",
     "A{a=} | B{b=}", "[A][B]", "[a][b]"},
    {"NumOutOfBoundsGivesNoVersions",
     "[Main]\nnumsections=3\nsection0=Doom\nsection1=Heretic\nsection2=Hexen\n[Doom]\nnum=-1\nver0=1."
     "9\nhash0=aa\n"
     "[Heretic]\nnum=100001\nver0=1.3\nhash0=cc\n[Hexen]\nnum=99999999999999999999\nver0=1.1\n",
     "Doom{} | Heretic{} | Hexen{}", "[Doom][Heretic][Hexen]", ""},
};

// GoogleTest finds this by the argument's type and uses it when it prints the parameter; without
// it a failure would show the struct as raw bytes.
void PrintTo(const ContentCase& c, std::ostream* os)
{
    *os << c.name;
}

// The environment is set once for the suite, since it is the same for all its cases, while the
// folder is a member and so is made anew for each test: one case's hashes.ini can't be read by the
// next.
class FileContent : public testing::TestWithParam<ContentCase>
{
protected:
    static void SetUpTestSuite()
    {
        // With these values the EnvironmentVariablesExpanded case has numsections=3, the names
        // "Doom" and "Doom II", and the label "v3".
        wxSetEnv("CORVANE_TEST_GAME", "Doom");
        wxSetEnv("CORVANE_TEST_COUNT", "3");
        // That case also expects an unknown variable to stay as it was written, which would fail
        // if the shell that runs the tests happened to define this one.
        wxUnsetEnv("CORVANE_TEST_UNSET");
    }
    static void TearDownTestSuite()
    {
        // The environment belongs to the whole process, so values left here would reach the suites
        // that run later.
        wxUnsetEnv("CORVANE_TEST_GAME");
        wxUnsetEnv("CORVANE_TEST_COUNT");
    }

    TempDir m_folder;
};

TEST_P(FileContent, GivesTableAndEachTextOnce)
{
    const ContentCase& c = GetParam();
    // Must exist before the read, as it can hold just the messages logged during its own life.
    LogRecorder log;
    const HashList list = ReadHashListFile(m_folder.Write("hashes.ini", c.ini));
    EXPECT_EQ(list.result, HashList::Loaded);
    EXPECT_EQ(Render(list.games), c.games);
    EXPECT_EQ(Render(list.names), c.names);
    EXPECT_EQ(Render(list.labels), c.labels);
    EXPECT_EQ(list.problem, "");
    // Missing keys and malformed values inside the file are not errors.
    EXPECT_EQ(log.Text(), "");
}

// Takes the same cases through the stream entry point, without a file or a path. It leaves the
// messages alone, and its table and texts must equal those the file gave.
TEST_P(FileContent, StreamGivesWhatTheFileGives)
{
    const ContentCase& c = GetParam();
    const HashList list = ReadBytes(c.ini);
    EXPECT_EQ(list.result, HashList::Loaded);
    EXPECT_EQ(Render(list.games), c.games);
    EXPECT_EQ(Render(list.names), c.names);
    EXPECT_EQ(Render(list.labels), c.labels);
}

// Names the tests after the case, so that one can be picked with a filter; without the generator
// they would carry an index that shifts whenever an entry is put in between.
INSTANTIATE_TEST_SUITE_P(HashList, FileContent, testing::ValuesIn(kContentCases),
                         [](const testing::TestParamInfo<ContentCase>& info) { return info.param.name; });

// --- Sizes ------------------------------------------------------------------

TEST(HashListSizes, DecimalBytesAreKeptAndAnythingElseIsIgnored)
{
    const struct
    {
        const char* value; // the text after "size0=", or nullptr for no key
        // Zero stands for no size, be the key missing or its value refused. The range is that of
        // an unsigned 64-bit number: 9999999999999999999 lies above the signed maximum of
        // 9223372036854775807 and is kept, while 99999999999999999999 lies above
        // 18446744073709551615 and gives 0.
        unsigned long long size;
    } cases[] = {
        {nullptr, 0},
        {"14604584", 14604584},
        {"  14604584  ", 14604584},
        {"9999999999999999999", 9999999999999999999ull},
        {"", 0},
        {"0", 0},
        {"-1", 0},
        {"+5", 0},
        {"14,604,584", 0},
        {"1e6", 0},
        {"0x10", 0}, // not decimal
        {"12 MB", 0},
        {"99999999999999999999", 0}, // past 64 bits
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(no key)");
        std::string ini = "[Main]\nnumsections=1\nsection0=Doom\n[Doom]\nnum=2\nver0=1.9\nhash0=aa\n";
        // A null value leaves the size0 line out altogether, which differs from the case with an
        // empty value, where the key is there with nothing after it.
        if (c.value)
            ini += std::string("size0=") + c.value + "\n";
        // The second version follows the size under test, so its label, digest and size of 7 show
        // that a refused size0 neither ends the group nor slips into the next version.
        ini += "ver1=1.2\nhash1=bb\nsize1=7\n";
        const HashList list = ReadBytes(ini);
        ASSERT_EQ(list.result, HashList::Loaded);
        ASSERT_EQ(list.games.size(), 1u);
        ASSERT_EQ(list.games[0].versions.size(), 2u);
        EXPECT_EQ(list.games[0].versions[0].size, c.size);
        // A bad size changes nothing else.
        EXPECT_EQ(Render(list.games), "Doom{1.9=aa,1.2=bb}");
        EXPECT_EQ(list.games[0].versions[1].size, 7u);
    }
}

// --- Roles and notes --------------------------------------------------------

TEST(HashListRolesAndNotes, KnownRoleWordsAreReadAndAnythingElseIsIgnored)
{
    const struct
    {
        const char* value; // the text after "role0=", or nullptr for no key
        // None is the answer both for a missing key and for a word that isn't known. The whole
        // value has to match: "reference edition" is two known words and still gives None.
        VersionRole role;
    } cases[] = {
        {nullptr, VersionRole::None},
        {"reference", VersionRole::Reference},
        {"edition", VersionRole::Edition},
        {"outdated", VersionRole::Outdated},
        {"re-release", VersionRole::ReRelease},
        {"port", VersionRole::Port},
        {"demo", VersionRole::Demo},
        {"pre-release", VersionRole::PreRelease},
        {"  Re-Release  ", VersionRole::ReRelease}, // as keys: case ignored, blanks around allowed
        {"", VersionRole::None},
        {"rerelease", VersionRole::None},
        {"reference edition", VersionRole::None},
        {"demo;", VersionRole::None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(no key)");
        std::string ini = "[Main]\nnumsections=1\nsection0=Doom II\n[Doom II]\nnum=2\nver0=1.666\nhash0=aa\n";
        if (c.value)
            ini += std::string("role0=") + c.value + "\n";
        // The note holds a semicolon on purpose. In the middle of a value it starts no comment, so
        // the text has to come back whole. The second version has a role and no note, which shows
        // a note staying with its own version.
        ini += "note0=Servers expect 1.9; patch it.\nver1=1.9\nhash1=bb\nrole1=reference\n";
        const HashList list = ReadBytes(ini);
        ASSERT_EQ(list.result, HashList::Loaded);
        ASSERT_EQ(list.games.size(), 1u);
        ASSERT_EQ(list.games[0].versions.size(), 2u);
        EXPECT_EQ(list.games[0].versions[0].role, c.role);
        // A role it doesn't know keeps the note, and changes nothing else.
        EXPECT_EQ(list.games[0].versions[0].note.utf8_string(), "Servers expect 1.9; patch it.");
        EXPECT_EQ(Render(list.games), "Doom II{1.666=aa,1.9=bb}");
        EXPECT_EQ(list.games[0].versions[1].role, VersionRole::Reference);
        EXPECT_TRUE(list.games[0].versions[1].note.empty());
    }
}

TEST(HashListRolesAndNotes, ReachTheMatchesOfTheirVersionOnly)
{
    // Both games hold one digest, in small letters under "Doom II" and in capitals under "Copy",
    // so a search has to ignore case and answer with both. "Copy" has num=1, which makes index 0
    // its last version: role1 and note1 stand past the count.
    const HashList list = ReadBytes("[Main]\nnumsections=2\nsection0=Doom II\nsection1=Copy\n"
                                    "[Doom II]\nnum=2\nver0=1.9\nhash0=25e1459ca71d321525f84628f45ca8cd\n"
                                    "ROLE0=reference\nNote0=  The one servers expect. \n"
                                    "ver1=1.666\nhash1=30e3c2d0350b67bfbf47271970b74b2f\n"
                                    "[Copy]\nnum=1\nver0=1.9\nhash0=25E1459CA71D321525F84628F45CA8CD\n"
                                    "role1=outdated\nnote1=past the count\n");
    ASSERT_EQ(list.result, HashList::Loaded);
    const DigestIndex index(list.games);
    // The table can be searched directly or through an index built from it. Both results go
    // through the same checks, so roles and notes have to reach the matches either way, in the
    // order of the table.
    for (const std::vector<DigestMatch>& matches :
         {FindMatches(list.games, "25E1459CA71D321525F84628F45CA8CD"),
          index.Find("25E1459CA71D321525F84628F45CA8CD")})
    {
        ASSERT_EQ(matches.size(), 2u);
        EXPECT_EQ(matches[0].role, VersionRole::Reference);
        // Blanks before a value are dropped, those after it kept, as for a label.
        EXPECT_EQ(matches[0].note.utf8_string(), "The one servers expect. ");
        // Keys past the count are not read.
        EXPECT_EQ(matches[1].role, VersionRole::None);
        EXPECT_TRUE(matches[1].note.empty());
    }
    // The second version of the same game, written without a role or note: what ver0 carries must
    // not spread to it.
    const std::vector<DigestMatch> old = index.Find("30E3C2D0350B67BFBF47271970B74B2F");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].role, VersionRole::None);
    EXPECT_TRUE(old[0].note.empty());
}

// --- numsections ------------------------------------------------------------

struct CountCase
{
    const char* name;
    const char* line; // the numsections line, or nullptr for none
    // One of HashList's result values, held as an int.
    int result;
    // The size of the table, counting sections that have no name: a count of 7 gives 7 entries
    // though section0 alone is written.
    size_t games;
    // A std::string, where the other tables use plain pointers, because one message is put
    // together at run time from the largest long of the platform.
    std::string problem;
};

// A long has 64 bits on Linux and 32 on Windows.
const std::string kLongMax = std::to_string(std::numeric_limits<long>::max());
// The "ull" makes the sum unsigned; adding 1 to the largest long as a long would overflow. With 64
// bits the text is 9223372036854775808, one more than a long can hold.
const std::string kBeyondLong = "numsections=" + std::to_string(std::numeric_limits<long>::max() + 1ull);
// The smallest long is -(max + 1), so max + 2 behind the minus sign is the first value below it:
// -9223372036854775809 with 64 bits.
const std::string kBelowLong = "numsections=-" + std::to_string(std::numeric_limits<long>::max() + 2ull);
// This one does fit a long, so it is read as a number and refused for its size, with a message;
// one more and it would count as no number at all.
const std::string kLargestLong = "numsections=" + kLongMax;

const CountCase kCountCases[] = {
    {"Missing", nullptr, HashList::NoSections, 0, ""},
    {"Empty", "numsections=", HashList::NoSections, 0, ""},
    {"Zero", "numsections=0", HashList::NoSections, 0, ""},
    {"MinusZero", "numsections=-0", HashList::NoSections, 0, ""},
    {"LettersAfterDigits", "numsections=3abc", HashList::NoSections, 0, ""},
    {"Word", "numsections=three", HashList::NoSections, 0, ""},
    {"HexPrefix", "numsections=0x3", HashList::NoSections, 0, ""},
    {"DecimalPoint", "numsections=3.0", HashList::NoSections, 0, ""},
    {"TwoNumbers", "numsections=1 2", HashList::NoSections, 0, ""},
    {"CommentAfterValue", "numsections=2 ; two games", HashList::NoSections, 0, ""},
    {"BeyondLong", kBeyondLong.c_str(), HashList::NoSections, 0, ""},
    {"BelowLong", kBelowLong.c_str(), HashList::NoSections, 0, ""},
    {"Negative", "numsections=-5", HashList::NoSections, 0,
     "Error: numsections is -5; it must be between 1 and 1000000"},
    {"MinusOne", "numsections=-1", HashList::NoSections, 0,
     "Error: numsections is -1; it must be between 1 and 1000000"},
    {"OneAboveLimit", "numsections=1000001", HashList::NoSections, 0,
     "Error: numsections is 1000001; it must be between 1 and 1000000"},
    {"LargestLong", kLargestLong.c_str(), HashList::NoSections, 0,
     "Error: numsections is " + kLongMax + "; it must be between 1 and 1000000"},
    {"One", "numsections=1", HashList::Loaded, 1, ""},
    {"BlanksAround", "numsections = \t 2 \t", HashList::Loaded, 2, ""},
    {"LeadingZeros", "numsections=007", HashList::Loaded, 7, ""},
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

class SectionCount : public testing::TestWithParam<CountCase>
{
protected:
    TempDir m_folder;
};

TEST_P(SectionCount, DecidesResult)
{
    const CountCase& c = GetParam();
    // Everything but the count line is the same for all cases, and it names a game that is there
    // with one version, so the outcome rests on that line alone.
    std::string ini = "[Main]\n";
    if (c.line)
        ini += std::string(c.line) + "\n";
    ini += "section0=Doom\n[Doom]\nnum=1\nver0=1.9\nhash0=aa\n";

    LogRecorder log;
    const HashList list = ReadHashListFile(m_folder.Write("hashes.ini", ini));
    EXPECT_EQ(list.result, c.result);
    EXPECT_EQ(list.games.size(), c.games);
    EXPECT_EQ(list.problem.utf8_string(), c.problem);
    // A refused count must leave no texts behind from a list that was given up.
    if (c.result != HashList::Loaded)
    {
        EXPECT_TRUE(list.names.empty());
        EXPECT_TRUE(list.labels.empty());
    }
    else
    {
        // With a count of 2 or 7 the sections past section0 have no name and add no text, so the
        // one name is right for all counts that load.
        EXPECT_EQ(Render(list.names), "[Doom]");
    }
    // The reader itself logs nothing here: the messages are the caller's.
    EXPECT_EQ(log.Text(), "");
}

INSTANTIATE_TEST_SUITE_P(HashList, SectionCount, testing::ValuesIn(kCountCases),
                         [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// --- Files that give no [Main] ----------------------------------------------

enum class Make
{
    Nothing,
    File,
    // Something is there under the name, yet it can't be read as a file; the reader has to treat
    // it like a file that didn't open.
    Folder
};

// How a file that gives no [Main] is told: not at all (the caller's message
// says it), by why it couldn't be opened, or by the toolkit's own error.
enum class Told
{
    // Neither openError nor an error in the log.
    NotApart,
    // openError holds the reason, and the log holds no error.
    WhyNotOpened,
    // openError stays empty, as the file did open; the error is in the log.
    ByToolkit
};

struct NoMainCase
{
    const char* name;
    Make make;
    // Written to the file when make is File and ignored otherwise. A std::string, since the UTF-16
    // case has NUL bytes inside.
    std::string bytes;
    Told told;
};

// A [Main] must be a group at the top level: one nested under another group, or a key of that
// name, doesn't count. The two marked cases fail in the decoding: the mark settles the encoding,
// so a byte that doesn't fit is an error, where an unmarked file would be read as Latin-1. The
// UTF-16 text is given its length, 24 bytes, because a plain literal would end at its first NUL;
// its 00 D8 is the unit D800 without a partner.
const NoMainCase kNoMainCases[] = {
    {"MissingFile", Make::Nothing, "", Told::WhyNotOpened},
    {"FolderNamedLikeTheFile", Make::Folder, "", Told::WhyNotOpened},
    {"EmptyFile", Make::File, "", Told::NotApart},
    {"OnlyComments", Make::File, "; nothing\n# here\n", Told::NotApart},
    {"NoMainGroup", Make::File, "[Doom]\nnumsections=1\nsection0=Doom\n", Told::NotApart},
    {"MainOnlyNested", Make::File, "[Games/Main]\nnumsections=1\nsection0=Doom\n", Told::NotApart},
    {"MainAsKeyNotGroup", Make::File, "Main=1\nnumsections=1\nsection0=Doom\n", Told::NotApart},
    {"Utf8MarkThenInvalidBytes", Make::File, "\xEF\xBB\xBF[Main]\nnumsections=1\nsection0=D\xE9j\xE0\n",
     Told::ByToolkit},
#ifndef _WIN32
    // Where wchar_t is UTF-16 (Windows), the toolkit keeps a lone surrogate as it is.
    {"Utf16MarkThenLoneSurrogate", Make::File,
     std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\n\0x\0=\0\x00\xD8\n\0", 24), Told::ByToolkit},
#endif
};

void PrintTo(const NoMainCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoMain : public testing::TestWithParam<NoMainCase>
{
protected:
    TempDir m_folder;
};

TEST_P(NoMain, GivesResultOneAndNothingElse)
{
    const NoMainCase& c = GetParam();
    // Only the name is made here. For Make::Nothing the folder exists and the file doesn't, so it
    // is the file that is missing and not its folder.
    const std::string path = m_folder.Path("hashes.ini");
    if (c.make == Make::File)
        m_folder.Write("hashes.ini", c.bytes);
    else if (c.make == Make::Folder)
        fs::create_directory(path);

    LogRecorder log;
    // The throwing assert handler turns any toolkit assertion into a failure.
    const HashList list = ReadHashListFile(path);
    EXPECT_EQ(list.result, HashList::NoMainGroup);
    EXPECT_TRUE(list.games.empty());
    EXPECT_TRUE(list.names.empty());
    EXPECT_TRUE(list.labels.empty());
    EXPECT_EQ(list.problem, "");
    // Both lines compare truth values, so they check absence as well as presence: a case told by
    // the toolkit must have an empty openError, and one told by openError must have no error in
    // the log.
    EXPECT_EQ(!list.openError.empty(), c.told == Told::WhyNotOpened) << list.openError;
    EXPECT_EQ(!log.Errors().empty(), c.told == Told::ByToolkit) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(HashList, NoMain, testing::ValuesIn(kNoMainCases),
                         [](const testing::TestParamInfo<NoMainCase>& info) { return info.param.name; });

// Records the toolkit's assertions instead of throwing, while it is alive.
class RecordedAssertions
{
public:
    // Installing the handler returns the one before it, which is kept for the destructor. The text
    // is cleared because it is static and may still hold what an earlier object recorded.
    RecordedAssertions() : m_previous(wxSetAssertHandler(Record)) { s_conditions.clear(); }
    // Puts back the handler that was there, so assertions after this object's life are treated as
    // before. Nested objects would have to end in reverse order for that to hold.
    ~RecordedAssertions() { wxSetAssertHandler(m_previous); }
    // A copy would put the handler back a second time, perhaps after another one had been
    // installed.
    RecordedAssertions(const RecordedAssertions&) = delete;
    RecordedAssertions& operator=(const RecordedAssertions&) = delete;

    const std::string& Conditions() const { return s_conditions; }

private:
    // Returns normally, so the code that asserted carries on, unlike under the throwing handler.
    // Of the arguments just the condition is kept, which is what the test looks for.
    static void Record(const wxString&, int, const wxString&, const wxString& cond, const wxString&)
    {
        s_conditions += cond.utf8_string() + "\n";
    }

    // Static because the toolkit takes a plain function as its handler, with no place to pass an
    // object along. Objects alive at the same time would therefore share it.
    static std::string s_conditions;
    wxAssertHandler_t m_previous;
};

std::string RecordedAssertions::s_conditions;

// The fault mended: the toolkit asserts when its INI reader is built on a file
// stream that failed to open. The unit tests' handler throws on that
// assertion, so the missing-file cases above fail should the guard go.
TEST(HashListMissingFile, ReaderOnUnopenedStreamAsserts)
{
    TempDir folder;
    // The stream fails to open on purpose, and the toolkit would log that.
    wxLogNull quiet;
    wxFileInputStream stream(folder.Path("hashes.ini"));
    ASSERT_FALSE(stream.IsOk());
    // Installed after the stream was opened, so what it records comes from the reader and not from
    // the failed open.
    RecordedAssertions assertions;
    {
        // The reader is built and destroyed within the block, while the recorder is still
        // installed: an assertion from its destructor would be recorded too, instead of being
        // thrown out of a destructor.
        wxFileConfig config(stream);
    }
    EXPECT_NE(assertions.Conditions().find("IsOpened()"), std::string::npos) << assertions.Conditions();
}

// The reader says why, and logs nothing: the window and corvane-identify
// each tell it in their own words.
TEST(HashListMissingFile, GivesWhyAndLogsNothing)
{
    TempDir folder;
    LogRecorder log;
    const HashList list = ReadHashListFile(folder.Path("hashes.ini"));
    EXPECT_EQ(list.result, HashList::NoMainGroup);
    // Compared with the C library's own text for a missing file, so the test follows the
    // platform's wording.
    EXPECT_EQ(list.openError, wxString(std::strerror(ENOENT)));
    // The general message stays the same whether the file is missing or just lacks [Main]; the
    // reason is found in openError alone.
    EXPECT_EQ(HashListMessage(list), "Error: Section [Main] does not exist!");
    // Looks at records of every level, where the NoMain cases look at errors.
    EXPECT_TRUE(log.Records().empty()) << log.Text();
}

TEST(HashListStream, UnopenedFileStreamGivesResultOne)
{
    TempDir folder;
    wxLogNull quiet;
    wxFileInputStream stream(folder.Path("hashes.ini"));
    // The stream entry point needs the same care as the path one: a stream that never opened must
    // come back as a list without [Main], before the toolkit's INI reader is built on it and
    // asserts.
    EXPECT_EQ(ReadHashList(stream).result, HashList::NoMainGroup);
}

// Hands over its bytes, then fails the next read as a failing disk would.
class FailingStream : public wxInputStream
{
public:
    explicit FailingStream(std::string bytes) : m_bytes(std::move(bytes)) {}

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        // When the bytes have run out the next read is an error and not an end of file. That
        // difference is the point of the class: a reader that took any short read for the end
        // would accept the list it has so far. With no bytes at all the first read fails.
        if (m_given == m_bytes.size())
        {
            m_lasterror = wxSTREAM_READ_ERROR;
            return 0;
        }
        // Gives at most what was asked for and at most what is left, so a caller may read in
        // blocks of any size and the fault comes after the last byte whatever the block size.
        const size_t count = std::min(size, m_bytes.size() - m_given);
        std::memcpy(buffer, m_bytes.data() + m_given, count);
        m_given += count;
        return count;
    }

private:
    std::string m_bytes;
    size_t m_given = 0;
};

TEST(HashListStream, ReadFailingPartWayGivesResultOne)
{
    // A whole, valid list comes before the fault: none of it may be used.
    FailingStream stream("[Main]\nnumsections=1\nsection0=Doom\n[Doom]\nnum=1\nver0=1.9\nhash0=aa\n");
    LogRecorder log;
    const HashList list = ReadHashList(stream);
    EXPECT_EQ(list.result, HashList::NoMainGroup);
    EXPECT_TRUE(list.games.empty());
    EXPECT_FALSE(log.Errors().empty()) << "the toolkit reports the failed read itself";
}

// --- Encodings and line ends -----------------------------------------------

std::string Utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
    {
        // The limits follow how many bits fit: 7 in one byte, 11 in two, 16 in three, and 21 in
        // four. The input comes as whole code points, so nothing here depends on the width of
        // wchar_t. Surrogates are not looked for; the lists given to it hold none.
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            // For "é", U+00E9, the upper bits are 3 and the lower six 0x29, which gives C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // For "★", U+2605, the three parts are 2, 0x18 and 5, which gives E2 98 85.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            // For "𝔇", U+1D507, the four parts are 0, 0x1D, 0x14 and 7, which gives F0 9D 94 87.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void PutUnit(std::string& out, uint32_t unit, int bytes, bool bigEndian)
{
    for (int i = 0; i < bytes; ++i)
    {
        // Big-endian starts with the highest byte, little-endian with the lowest. For the mark
        // 0xFEFF in two bytes the shifts are 8 then 0, giving FE FF, or 0 then 8, giving FF FE.
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        out += static_cast<char>((unit >> shift) & 0xFF);
    }
}

std::string Utf16(const std::u32string& text, bool bigEndian)
{
    std::string out;
    // The mark tells the reader the byte order. It goes through PutUnit like the text after it, so
    // the two can't disagree.
    PutUnit(out, 0xFEFF, 2, bigEndian);
    for (char32_t c : text)
    {
        if (c < 0x10000)
            PutUnit(out, c, 2, bigEndian);
        else
        {
            // A character past U+FFFF takes two units, each with ten bits of what is left after
            // 0x10000 is taken off. For U+1D507 that is 0xD507: the upper bits 0x35 give D835, the
            // lower 0x107 give DD07.
            PutUnit(out, 0xD800 + ((c - 0x10000) >> 10), 2, bigEndian);
            PutUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, bigEndian);
        }
    }
    return out;
}

std::string Utf32(const std::u32string& text, bool bigEndian)
{
    std::string out;
    // In little-endian order this mark is FF FE 00 00, which begins with the UTF-16 mark FF FE.
    // The Utf32LittleEndian case therefore fails in a reader that tests for the shorter mark
    // first.
    PutUnit(out, 0xFEFF, 4, bigEndian);
    for (char32_t c : text)
        PutUnit(out, c, 4, bigEndian);
    return out;
}

// Letters past ASCII in names, labels and a digest, one beyond the BMP.
const std::u32string kUnicodeList =
    U"[Main]\nnumsections=2\nsection0=Hérétique\nsection1=Ζήτα 𝔇oom\n"
    U"[Hérétique]\nnum=1\nver0=1.3 ★\nhash0=66d686b1ed6d35ff103f15dbd30e0341\n"
    U"[Ζήτα 𝔇oom]\nnum=1\nver0=Ω\nhash0=ÄÖÜ\n";
// Compared with Render's UTF-8 text, so it relies on the compiler taking this source as UTF-8.
const char* const kUnicodeGames = "Hérétique{1.3 ★=66d686b1ed6d35ff103f15dbd30e0341} | Ζήτα 𝔇oom{Ω=ÄÖÜ}";

struct EncodingCase
{
    const char* name;
    // A std::string with its own length, as the UTF-16 and UTF-32 forms are full of NUL bytes.
    std::string bytes;
};

// All the entries encode one list, so a single expected table serves them all, and a difference
// between two cases lies in the decoding.
const EncodingCase kEncodingCases[] = {
    {"Utf8", Utf8(kUnicodeList)},
    {"Utf8WithMark", "\xEF\xBB\xBF" + Utf8(kUnicodeList)},
    {"Utf16LittleEndian", Utf16(kUnicodeList, false)},
    {"Utf16BigEndian", Utf16(kUnicodeList, true)},
    {"Utf32LittleEndian", Utf32(kUnicodeList, false)},
    {"Utf32BigEndian", Utf32(kUnicodeList, true)},
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class Encoding : public testing::TestWithParam<EncodingCase>
{
protected:
    TempDir m_folder;
};

TEST_P(Encoding, DecodedByMarkOrAsUtf8)
{
    const HashList list = ReadHashListFile(m_folder.Write("hashes.ini", GetParam().bytes));
    ASSERT_EQ(list.result, HashList::Loaded);
    EXPECT_EQ(Render(list.games), kUnicodeGames);
    EXPECT_EQ(Render(list.names), "[Hérétique][Ζήτα 𝔇oom]");
    EXPECT_EQ(Render(list.labels), "[1.3 ★][Ω]");
}

INSTANTIATE_TEST_SUITE_P(HashList, Encoding, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// No mark and no valid UTF-8, so each byte stands for the character of the same number. In the
// test's text the literal is split after \xAB, because a hex escape takes in all hex digits that
// follow and would swallow the "CD".
TEST(HashListLatin1, AccentedNamesKeepTheirLetters)
{
    TempDir folder;
    // "Héréti\xe9" etc.: single bytes that aren't valid UTF-8.
    const HashList list = ReadHashListFile(
        folder.Write("hashes.ini", "[Main]\nnumsections=2\nsection0=H\xE9r\xE9tique\nsection1=D\xE9j\xE0 Vu\n"
                                   "[H\xE9r\xE9tique]\nnum=1\nver0=1.3 \xAB"
                                   "CD\xBB\nhash0=aa\n"));
    ASSERT_EQ(list.result, HashList::Loaded);
    EXPECT_EQ(Render(list.games), "Hérétique{1.3 «CD»=aa} | Déjà Vu{}");
    EXPECT_EQ(Render(list.names), "[Hérétique][Déjà Vu]");
}

TEST(HashListLatin1, OneInvalidByteMakesTheWholeFileLatin1)
{
    TempDir folder;
    // Valid UTF-8 "é" in the first name; one lone Latin-1 byte in the second.
    const HashList list = ReadHashListFile(
        folder.Write("hashes.ini", "[Main]\nnumsections=2\nsection0=Caf\xC3\xA9\nsection1=Caf\xE9\n"));
    ASSERT_EQ(list.result, HashList::Loaded);
    // The whole text changes encoding, not just the line with the lone byte: the valid pair C3 A9
    // of the first name now reads as the two letters "Ã" and "©", while E9 in the second reads as
    // "é".
    EXPECT_EQ(Render(list.names), "[CafÃ©][Café]");
}

// Sequences the toolkit's UTF-8 decoder lets through though they name no
// character: each must read as U+FFFD, or showing the text asserts.
TEST(HashListUtf8, SequencesForNoCharacterReadAsReplacement)
{
    // Worked out by hand, F4 91 8A 92 gives U+111292, past the last code point U+10FFFF; ED A0 80
    // gives U+D800 and ED BF BF gives U+DFFF, the first and last surrogates.
    const struct
    {
        const char* name;
        const char* sequence;
    } cases[] = {
        {"beyond U+10FFFF", "\xF4\x91\x8A\x92"},
        {"high surrogate", "\xED\xA0\x80"},
        {"low surrogate", "\xED\xBF\xBF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string s = c.sequence;
        LogRecorder log;
        // The sequence stands behind a header, in a section's name, in that game's own header and
        // in a label. The name and the header have to change in the same way, or the game would
        // not find its group and would come out without versions.
        const HashList list = ReadBytes("[Main]" + s + "x\nnumsections=1\nsection0=D" + s + "\n[D" + s +
                                        "]\nnum=1\nver0=1." + s + "\nhash0=aa\n");
        ASSERT_EQ(list.result, HashList::Loaded);
        EXPECT_EQ(Render(list.games), "D\uFFFD{1.\uFFFD=aa}");
        EXPECT_EQ(Render(list.labels), "[1.\uFFFD]");
        // The toolkit's warning about the text after the header quotes it.
        EXPECT_NE(log.Text().find("'\uFFFDx' ignored"), std::string::npos) << log.Text();
    }
}

struct LineEndCase
{
    const char* name;
    std::string lineEnd;
};

// A lone CR ends a line just as the other two do.
const LineEndCase kLineEndCases[] = {{"Lf", "\n"}, {"CrLf", "\r\n"}, {"Cr", "\r"}};

void PrintTo(const LineEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineEnd : public testing::TestWithParam<LineEndCase>
{
protected:
    TempDir m_folder;
};

TEST_P(LineEnd, ReadTheSame)
{
    // Entry 0 has two games and three versions; a line end that went unnoticed would run keys
    // together and change both the table and the labels.
    const std::string ini = Lines(kContentCases[0].ini, GetParam().lineEnd);
    const HashList list = ReadHashListFile(m_folder.Write("hashes.ini", ini));
    ASSERT_EQ(list.result, HashList::Loaded);
    EXPECT_EQ(Render(list.games), kContentCases[0].games);
    EXPECT_EQ(Render(list.labels), kContentCases[0].labels);
}

INSTANTIATE_TEST_SUITE_P(HashList, LineEnd, testing::ValuesIn(kLineEndCases),
                         [](const testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

TEST(HashListLineEnds, MixedInOneFile)
{
    // All three line ends come between lines that must stay apart. If the lone CR after the count
    // were no line end, the count would read "2" with "section0=Doom" behind it, which is no
    // number, and the list would be refused.
    const HashList list = ReadBytes(
        "[Main]\r\nnumsections=2\rsection0=Doom\nsection1=Heretic\r\n[Doom]\rnum=1\r\nver0=1.9\nhash0=aa\r");
    ASSERT_EQ(list.result, HashList::Loaded);
    EXPECT_EQ(Render(list.games), "Doom{1.9=aa} | Heretic{}");
}

// --- Names and labels: one of each as the check lists would hold them ---------

// Switches the C library's character classes (which towlower follows) for one
// test, as a desktop session's locale would.
class CharacterLocale
{
public:
    // The name setlocale returns may be overwritten by the next call to it, so it is copied into a
    // string before the constructor's body switches the locale.
    explicit CharacterLocale(const char* name) : m_previous(std::setlocale(LC_CTYPE, nullptr))
    {
        // A locale the system doesn't have gives null and leaves the current one in place, so the
        // test would go on in the wrong locale unless it asks IsOk first.
        m_ok = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    // The locale belongs to the whole process; the tests that follow must find the one they would
    // have had.
    ~CharacterLocale() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    // A copy would set the previous locale again when it ends, perhaps in the middle of another
    // switch.
    CharacterLocale(const CharacterLocale&) = delete;
    CharacterLocale& operator=(const CharacterLocale&) = delete;
    bool IsOk() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

std::string ListOfNames(const std::vector<std::string>& names)
{
    // The count comes from the vector, so every name is within it. No game gets a group of its
    // own, so the table has names and no versions. The names are written as they are, with no
    // quoting or escapes.
    std::string ini = "[Main]\nnumsections=" + std::to_string(names.size()) + "\n";
    for (size_t n = 0; n < names.size(); ++n)
        ini += "section" + std::to_string(n) + "=" + names[n] + "\n";
    return ini;
}

// Letters for which lower and upper case don't simply pair up: digraphs with a third, title-case
// form, dotted and dotless i, a capital sigma with two small forms, the sharp s, and the Kelvin
// sign beside k. The blanks at the end matter as well: " doom" loses its blank when it is read and
// is the same text as "doom", while "Doom " keeps its blank and is a text of its own.
const std::vector<std::string> kCaseVariants = {
    "Doom", "DOOM",  "doom", "Été", "ÉTÉ", "été", "ΣΊΣΥΦΟΣ", "σίσυφος", "Straße", "STRASSE",
    "Ǆ",    "ǅ",     "ǆ",    "İ",   "i",   "I",   "ı",       "K",       "k",      "\xE2\x84\xAA" /* KELVIN */,
    "Doom", "Doom ", " doom"};

TEST(HashListTexts, SameAsFindStringWithCaseIgnoredInEachLocale)
{
    for (const char* locale : {"C", "C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        CharacterLocale switched(locale);
        // A system without the locale has nothing to compare; the other one is still tried.
        if (!switched.IsOk())
            continue;
        const HashList list = ReadBytes(ListOfNames(kCaseVariants));
        ASSERT_EQ(list.result, HashList::Loaded);
        // An empty answer means that nothing was found against the rules, so on a failure the text
        // itself says what was wrong.
        EXPECT_EQ(hash_list_check::Check(list), "");
    }
}

TEST(HashListTexts, AccentedCapitalsFoldWhereTheLocaleKnowsThem)
{
    CharacterLocale switched("C.UTF-8");
    // The expected result needs a towlower that knows accented letters. Here the test is skipped,
    // not passed, so that the report shows it didn't run.
    if (!switched.IsOk())
        GTEST_SKIP() << "no C.UTF-8 locale";
    const HashList list = ReadBytes(ListOfNames({"Été", "ÉTÉ", "été", "Doom", "DOOM"}));
    // The form met first stands for its group: "Été" for its three spellings, and "Doom" for its
    // two.
    EXPECT_EQ(Render(list.names), "[Été][Doom]");
}

// --- Bounds -----------------------------------------------------------------

// Small limits reach every edge with a few keys.
HashListLimits SmallLimits()
{
    HashListLimits limits;
    limits.sections = 3;
    limits.versionsPerGame = 2;
    // Chosen so that the total can be passed while each game keeps within its own limit: games of
    // 2, 2 and 1 versions make 5 and load, while 2, 2 and 2 make 6 and are refused.
    limits.versionsTotal = 5;
    return limits;
}

struct BoundsCase
{
    const char* name;
    const char* ini;
    int result;
    const char* games;
    // The text that says which limit was passed. It is empty when the list loads, even if one game
    // lost its versions on the way.
    const char* problem;
};

void PrintTo(const BoundsCase& c, std::ostream* os)
{
    *os << c.name;
}

// The limits differ in what they cost. Too many sections, or too many versions in all, refuse the
// whole list with a message; too many versions in one game empty that game alone, without a
// message. A game named by two sections counts twice towards the total, while a game refused for
// its own count adds nothing: "Big" with num=1000 leaves room for twice two versions under a limit
// of 5.
const BoundsCase kBoundsCases[] = {
    {"SectionsAtLimit", "[Main]\nnumsections=3\nsection2=G\n", HashList::Loaded, "{} | {} | G{}", ""},
    {"SectionsPastLimit", "[Main]\nnumsections=4\nsection2=G\n", HashList::NoSections, "",
     "Error: numsections is 4; it must be between 1 and 3"},
    {"VersionsOfOneGameAtLimit", "[Main]\nnumsections=1\nsection0=G\n[G]\nnum=2\nver1=b\nhash1=bb\n",
     HashList::Loaded, "G{=,b=bb}", ""},
    {"VersionsOfOneGamePastLimitGiveNone",
     "[Main]\nnumsections=1\nsection0=G\n[G]\nnum=3\nver1=b\nhash1=bb\n", HashList::Loaded, "G{}", ""},
    {"VersionsInAllAtLimit",
     "[Main]\nnumsections=3\nsection0=G\nsection1=G\nsection2=H\n[G]\nnum=2\n[H]\nnum=1\n", HashList::Loaded,
     "G{=,=} | G{=,=} | H{=}", ""},
    {"VersionsInAllPastLimit",
     "[Main]\nnumsections=3\nsection0=G\nsection1=G\nsection2=H\n[G]\nnum=2\n[H]\nnum=2\n",
     HashList::NoSections, "",
     "Error: the games hold more than 5 versions in all (section2 \"H\" passes that limit)"},
    {"RefusedGameCountsNothingToTheTotal",
     "[Main]\nnumsections=3\nsection0=Big\nsection1=G\nsection2=G\n[Big]\nnum=1000\n[G]\nnum=2\n",
     HashList::Loaded, "Big{} | G{=,=} | G{=,=}", ""},
};

class Bounds : public testing::TestWithParam<BoundsCase>
{
};

// Reads with the small limits and hands the same ones to Check, which would otherwise measure the
// table against the program's own.
TEST_P(Bounds, KeepTheTableWithinLimits)
{
    const BoundsCase& c = GetParam();
    LogRecorder log;
    const HashList list = ReadBytes(c.ini, SmallLimits());
    EXPECT_EQ(list.result, c.result);
    EXPECT_EQ(Render(list.games), c.games);
    EXPECT_EQ(list.problem, c.problem);
    EXPECT_EQ(hash_list_check::Check(list, SmallLimits()), "");
    EXPECT_EQ(log.Text(), "") << "a refused count is the caller's to report";
}

INSTANTIATE_TEST_SUITE_P(HashList, Bounds, testing::ValuesIn(kBoundsCases),
                         [](const testing::TestParamInfo<BoundsCase>& info) { return info.param.name; });

// The program's own limits, end to end.
class ProgramLimits : public testing::Test
{
};

TEST_F(ProgramLimits, SectionLimitItselfIsAccepted)
{
    // Index 999999 is the last one a count of 1000000 takes in, so the one name shows that the
    // reading goes to the very end. The other 999999 entries have no name and add no text.
    const HashList list = ReadBytes("[Main]\nnumsections=1000000\nsection999999=Doom\n");
    ASSERT_EQ(list.result, HashList::Loaded);
    ASSERT_EQ(list.games.size(), 1000000u);
    EXPECT_EQ(list.games.back().name, "Doom");
    EXPECT_EQ(Render(list.names), "[Doom]");
}

TEST_F(ProgramLimits, VersionLimitOfOneGameItselfIsAccepted)
{
    const HashList list =
        ReadBytes("[Main]\nnumsections=1\nsection0=Doom\n[Doom]\nnum=100000\nver99999=last\nhash99999=aa\n");
    ASSERT_EQ(list.result, HashList::Loaded);
    ASSERT_EQ(list.games[0].versions.size(), 100000u);
    EXPECT_EQ(list.games[0].versions.back().version, "last");
    EXPECT_EQ(list.games[0].versions.back().hash, "aa");
    // The 99999 versions before the last have no label. They give one empty text between them, and
    // it comes first because it was met first.
    EXPECT_EQ(Render(list.labels), "[][last]");
}

TEST_F(ProgramLimits, TotalPastTheLimitIsRefusedNamingIt)
{
    // Twenty sections of 100,000 versions reach the limit of 2,000,000; one
    // version more passes it.
    std::string ini = "[Main]\nnumsections=21\n";
    // All twenty sections name the same group, so a short file reaches the limit: the versions
    // count once for each section that names them. The numbering starts at 0, so the one that
    // passes the limit is section20, and the message has to say so.
    for (int n = 0; n < 20; ++n)
        ini += "section" + std::to_string(n) + "=Big\n";
    ini += "section20=Small\n[Big]\nnum=100000\n[Small]\nnum=1\n";
    const HashList list = ReadBytes(ini);
    EXPECT_EQ(list.result, HashList::NoSections);
    EXPECT_TRUE(list.games.empty());
    EXPECT_TRUE(list.names.empty());
    EXPECT_TRUE(list.labels.empty());
    EXPECT_EQ(list.problem,
              "Error: the games hold more than 2000000 versions in all (section20 \"Small\" passes "
              "that limit)");
}

TEST_F(ProgramLimits, TotalAtTheLimitIsAccepted)
{
    std::string ini = "[Main]\nnumsections=20\n";
    for (int n = 0; n < 20; ++n)
        ini += "section" + std::to_string(n) + "=Big\n";
    ini += "[Big]\nnum=100000\n";
    const HashList list = ReadBytes(ini);
    ASSERT_EQ(list.result, HashList::Loaded);
    // Adds up what was really built: twenty entries with 100000 versions each. This is the partner
    // of the test above, and together they place the edge between 2000000 and 2000001.
    size_t total = 0;
    for (const GameEntry& game : list.games)
        total += game.versions.size();
    EXPECT_EQ(total, 2000000u);
}

// --- The reader's own warnings ----------------------------------------------

TEST(HashListToolkitWarnings, QuotedValueWithTextAfterItReadsWithoutAssertion)
{
    // wxWidgets 3.2 asserts on the format of its own warning here.
    LogRecorder log;
    const HashList list = ReadBytes(
        "[Main]\nnumsections=1\nsection0=\"Doom\" II\n[Doom II]\nnum=1\nver0=\"1.9\" CD\nhash0=aa\n");
    ASSERT_EQ(list.result, HashList::Loaded);
    // The text after the closing quote is kept as part of the value, so section0 reads "Doom II"
    // and finds its group. An assertion that got through to the tests' throwing handler would end
    // the test before this line.
    EXPECT_EQ(Render(list.games), "Doom II{1.9 CD=aa}");
    EXPECT_NE(log.Text(wxLOG_Warning).find("unexpected \""), std::string::npos) << log.Text();
}

TEST(HashListToolkitWarnings, OtherAssertionsStillReachTheHandler)
{
    // The filter for the toolkit's slip must not swallow other assertions,
    // nor stay installed after the read.
    wxLogNull quiet;
    // This list sets off the slip the filter is there for, so the filter has been installed and
    // used by the time the next assertion is raised.
    ReadBytes("[Main]\nnumsections=1\nsection0=\"Doom\" II\n");
    // The tests' handler is expected to do two things, to report a failure and to throw. The inner
    // macro takes the exception and the outer one the reported failure; if either were missing,
    // some filter would still stand in the way.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(wxFAIL_MSG("any other assertion"), ToolkitAssertion),
                            "any other assertion");
}

// --- Fuzz findings ----------------------------------------------------------

struct NamedBytes
{
    std::string name;
    std::string bytes;
};

// Each file of the folder but hidden ones, by name.
std::vector<NamedBytes> FilesIn(const fs::path& folder)
{
    std::vector<NamedBytes> files;
    // The order is whatever the directory gives, so the tests that use this must treat each file
    // on its own.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        // The name of an entry has at least one character, so looking at its first is in range.
        // Subfolders are passed over and not searched.
        if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.')
            continue;
        // Binary, or Windows would turn CR LF into LF and the reader would be given other bytes
        // than the file has.
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().filename().string(), std::string((std::istreambuf_iterator<char>(in)),
                                                                       std::istreambuf_iterator<char>())});
    }
    return files;
}

TEST(HashListFuzzFindings, EachReadsWithinBoundsAndRules)
{
    const fs::path folder = CORVANE_FUZZ_REGRESSIONS;
    // Stops here if the path given by the build is wrong; going through a folder that isn't there
    // would throw instead of saying which folder it was.
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    const std::vector<NamedBytes> files = FilesIn(folder);
    for (const NamedBytes& file : files)
    {
        SCOPED_TRACE(file.name);
        wxLogNull quiet;
        const auto start = std::chrono::steady_clock::now();
        const HashList list = ReadBytes(file.bytes);
        EXPECT_EQ(hash_list_check::Check(list), "");
        // A generous bound, meant to catch a list that makes the reader run away, not to measure
        // its speed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
    // With an empty folder the loop would check nothing and the test would pass without having
    // read a file.
    EXPECT_GT(files.size(), 0u);
}

// --- The plain reader against the toolkit's INI reader ----------------------

// ReadHashList reads plain lists on its own and hands every other one to the
// toolkit's reader; both must give the same list and the same messages. The
// toolkit's reader leaves traces under the mask "fileconf", which tell which
// reader read a list.
class ReaderLog
{
public:
    // The recorder is a member, so it is in place before the mask is added and stays until after
    // the mask is removed: traces written in between go to it and not to the test's output.
    ReaderLog() { wxLog::AddTraceMask("fileconf"); }
    ~ReaderLog() { wxLog::RemoveTraceMask("fileconf"); }
    ReaderLog(const ReaderLog&) = delete;
    ReaderLog& operator=(const ReaderLog&) = delete;

    // Every message but the traces, with its level, one per line.
    std::string Messages() const { return hash_list_check::Messages(m_log); }
    // Tells the readers apart by the level alone: one trace is enough. False means that the
    // toolkit's reader didn't run, or that this build of the toolkit writes no traces, so ask
    // ToolkitTraces before relying on it.
    bool ToolkitReaderRan() const
    {
        return std::any_of(m_log.Records().begin(), m_log.Records().end(),
                           [](const LogRecorder::Record& r) { return r.level == wxLOG_Trace; });
    }

private:
    LogRecorder m_log;
};

struct ReaderRun
{
    // A text of the whole list, so that two runs can be compared with a single check and a failure
    // shows both in full.
    std::string list;     // Describe of the list
    std::string messages; // what was logged
    bool toolkitReader;   // whether the toolkit's reader ran
};

// Both readers go through here, so they get the same bytes in the same kind of stream under a log
// of their own, and a difference between two runs comes from the reader.
template <class Read> ReaderRun RunReader(const std::string& bytes, Read read)
{
    ReaderLog log;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    const HashList list = read(stream);
    return ReaderRun{hash_list_check::Describe(list), log.Messages(), log.ToolkitReaderRan()};
}

ReaderRun ReadOurs(const std::string& bytes, const HashListLimits& limits = HashListLimits())
{
    // Takes the way the program takes, in which the list itself decides which reader reads it.
    return RunReader(bytes, [&](wxInputStream& stream) { return ReadHashList(stream, limits); });
}

ReaderRun ReadToolkits(const std::string& bytes, const HashListLimits& limits = HashListLimits())
{
    // Goes straight to the toolkit's reader, whose list and messages are the measure for the other
    // run.
    return RunReader(bytes, [&](wxInputStream& stream) { return ReadHashListByToolkit(stream, limits); });
}

// Whether this build of the toolkit writes traces at all (a build without
// debug support doesn't); where it doesn't, which reader ran can't be told.
bool ToolkitTraces()
{
    // The toolkit's reader certainly runs on this list, so if no trace is seen the build doesn't
    // write them.
    return ReadToolkits("[Main]\nnumsections=1\n").toolkitReader;
}

enum class Reader
{
    Plain,   // the list read without the toolkit's reader
    Toolkit, // the toolkit's reader reads it all
    NoText   // no text to read, whichever reader: no traces either
};

struct ReaderCase
{
    const char* name;
    // Given with a length where the text has NUL bytes inside, as a plain literal would end at the
    // first.
    std::string bytes;
    Reader reader;
};

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Two of its sections, "Doom" and "DOOM", read the same group, so names have to be matched with
// case ignored. The tests for failing streams and for the edges of the reads build on it too; the
// latter cut it to 1023 bytes and more, so it has to stay well below that.
const std::string kPlainList =
    "; comment\n[Main]\nnumsections=3\nsection0=Doom\nsection1=Heretic\nsection2=DOOM\n\n"
    "[Doom]\nnum=2\nver0=1.9\nhash0=1cd63c5ddff1bf8ce844237f580e9cf3\nsize0=11159840\n"
    "ver1=Shareware 1.9\nhash1=f0cefca49926d00903cf57551d901abe\n"
    "[Heretic]\nnum=1\nver0=1.3\nhash0=66d686b1ed6d35ff103f15dbd30e0341\nsize0= 14189976 \n";

// One list with the given group after [Main] (which names Doom and Heretic).
std::string WithGroups(const std::string& groups)
{
    // An empty argument gives a list with [Main] alone, in which both games are named and neither
    // has a group.
    return "[Main]\nnumsections=2\nsection0=Doom\nsection1=Heretic\n" + groups;
}

// What sends a list to the toolkit's reader is a form that needs more than splitting lines: a
// value that starts with a quote, a backslash, a "$" or "%", a key or header written twice, a
// header that is nested, unclosed or followed by text, a line without "=". It is enough for this
// to stand anywhere: DollarOnlyInAGroupNotRead has its "$" in a group that [Main] doesn't name. A
// section named with a slash or dots does the same, even after other sections, and the whole list
// is then read by the toolkit's reader.
const ReaderCase kReaderCases[] = {
    // Plain: the whole list read without the toolkit's reader.
    {"PlainList", kPlainList, Reader::Plain},
    {"CrLfLineEnds", Lines(kPlainList, "\r\n"), Reader::Plain},
    {"CrLineEnds", Lines(kPlainList, "\r"), Reader::Plain},
    {"CrCrLfAndLfCr", "[Main]\r\r\nnumsections=1\n\rsection0=Doom\r\r\n[Doom]\n\r\nnum=1\r\nver0=1.9\r",
     Reader::Plain},
    {"BlanksEverywhereAllowed",
     " \t[Main] \t\n\t numsections \t= \t2 \t\n  section0 =Doom\nsection1=\t Heretic \t\n"
     "[Doom]\t ; note\n num\t= 1\n\tver0\t=\t1.9 \nhash0 = aa \t\n",
     Reader::Plain},
    {"FormFeedAndVerticalTabAreBlanks", WithGroups("[Doom]\n\fnum=\v1\nver0=\f1.9\n\x0b;comment\n"),
     Reader::Plain},
    {"QuotesAfterTheFirstCharacterKept", WithGroups("[Doom]\nnum=1\nver0=1.9 \"CD\"\nhash0=a\"\n"),
     Reader::Plain},
    {"CommentsAfterHeaders", WithGroups("[Doom] ;x\nnum=1\n[Heretic]\t#y\nnum=1\nver0=h\n"), Reader::Plain},
    {"NamesInOtherCase", "[mAIN]\nNumSections=2\nSECTION0=doom\nSection1=HERETIC\n[DOOM]\nNUM=1\nVer0=1.9\n",
     Reader::Plain},
    {"GroupNameWithBlanks", WithGroups("[ Doom ]\nnum=1\nver0=spaced\n[Heretic ]\nnum=1\n"), Reader::Plain},
    {"SectionValueWithTrailingBlank",
     "[Main]\nnumsections=2\nsection0=Doom \nsection1=Doom\n[Doom ]\nnum=1\n"
     "ver0=a\n[Doom]\nnum=1\nver0=b\n",
     Reader::Plain},
    {"KeysWithSlashOrBracketsStoredNotRead", WithGroups("[Doom]\na/b=1\nver[0]=x\nnum=1\nver0=1.9\n"),
     Reader::Plain},
    {"SameKeyInDifferentGroups", "num=5\n" + WithGroups("[Doom]\nnum=1\n[Heretic]\nnum=1\n"), Reader::Plain},
    {"EmptyValues",
     "[Main]\nnumsections=3\nsection0=\nsection1=Doom\nsection2=\t\n[Doom]\nnum=2\nver0=\nhash0=\n",
     Reader::Plain},
    {"CountsAndSizesMalformed",
     WithGroups("[Doom]\nnum= 2 \nsize0=1,0\nsize1= 7 \n[Heretic]\nnum=2x\nver0=h\n"), Reader::Plain},
    {"RolesAndNotes",
     WithGroups("[Doom]\nnum=2\nver0=1.9\nrole0= Reference \nnote0=Ports expect it; demos too.\n"
                "ver1=1.2\nrole1=old\nnote1=\n"),
     Reader::Plain},
    {"NoteWithAVariable", WithGroups("[Doom]\nnum=1\nver0=1.9\nnote0=$CORVANE_TEST_GAME 100%\n"),
     Reader::Toolkit},
    {"LongLabel", WithGroups("[Doom]\nnum=1\nver0=" + std::string(20000, 'x') + "\n"), Reader::Plain},
    {"SectionsPastTheKeys", "[Main]\nnumsections=1000\nsection999=Doom\n[Doom]\nnum=1\n", Reader::Plain},
    {"NoMainGroup", "[Doom]\nnumsections=1\n", Reader::Plain},
    {"NumsectionsMissing", "[Main]\nsection0=Doom\n", Reader::Plain},
    {"NumsectionsOutOfBounds", "[Main]\nnumsections=-2\n", Reader::Plain},
    {"GroupOnlyCountsAsGroup", "[Main]\n", Reader::Plain},
    {"Utf8Letters", Utf8(kUnicodeList), Reader::Plain},
    {"Utf8WithMark", "\xEF\xBB\xBF" + Utf8(kUnicodeList), Reader::Plain},
    {"Utf16BigEndian", Utf16(kUnicodeList, true), Reader::Plain},
    {"Utf32LittleEndian", Utf32(kUnicodeList, false), Reader::Plain},
    {"Latin1",
     "[Main]\nnumsections=1\nsection0=H\xE9r\xE9tique\n[H\xC9R\xC9TIQUE]\nnum=1\nver0=\xAB"
     "CD\xBB\n",
     Reader::Plain},
    {"NulEndsTheText",
     std::string("[Main]\nnumsections=1\nsection0=Doom\n[Doom]\nnum=1\n\0ver0=hidden\n", 58), Reader::Plain},
    {"NulFirst", std::string("\0[Main]\nnumsections=1\n", 22), Reader::Plain},
    {"FoldingBeyondAscii",
     Utf8(U"[Main]\nnumsections=3\nsection0=\u212Aelvin\nsection1=\u0130stanbul\nsection2=\u00C9t\u00C9\n"
          U"[kELVIN]\nnum=1\nver0=k\n[istanbul]\nnum=1\nver0=i\n[\u00E9t\u00E9]\nnum=1\nver0=e\n"),
     Reader::Plain},
    {"BlanksBeyondAscii",
     Utf8(U"[Main]\nnumsections=1\n\u3000section0=\u00A0Doom\nsection0\u2003=\u2003Doom\n"), Reader::Plain},
    {"AddOnMarkWithBlanksAndInOtherCase",
     WithGroups("[Doom]\nnum=1\nver0=d\n[heretic]\n\t FOR \t= \tDoom II \t\nnum=1\nver0=h\n"), Reader::Plain},
    {"AddOnMarkEmptyOrInMain",
     "[Main]\nfor=Doom II\nnumsections=2\nsection0=Doom\nsection1=Heretic\n[Doom]\nfor=\n[Heretic]\nfor= \n",
     Reader::Plain},

    // Anything else: the toolkit's reader reads the whole list.
    {"KeyWrittenTwice", WithGroups("[Doom]\nnum=1\nver0=a\nver0=b\n"), Reader::Toolkit},
    {"KeyWrittenTwiceInOtherCase", WithGroups("[Doom]\nnum=1\nver0=a\nVER0=b\n"), Reader::Toolkit},
    {"KeyWrittenTwiceBeforeAnyGroup", "x=1\nx=2\n" + WithGroups(""), Reader::Toolkit},
    {"GroupHeaderWrittenTwice", WithGroups("[Doom]\nnum=2\nver0=a\n[Heretic]\n[DOOM]\nver1=b\n"),
     Reader::Toolkit},
    {"QuotedValue", WithGroups("[Doom]\nnum=1\nver0=\"  1.9  \"\n"), Reader::Toolkit},
    {"QuotedValueThenText", WithGroups("[Doom]\nnum=1\nver0=\"1.9\" CD\n"), Reader::Toolkit},
    {"EscapesInValue", WithGroups("[Doom]\nnum=1\nver0=a\\tb\\\\c\\\"d\\n\n"), Reader::Toolkit},
    {"TrailingBackslash", WithGroups("[Doom]\nnum=1\nver0=abc\\\n"), Reader::Toolkit},
    {"EscapeInKey", WithGroups("[Doom]\nnum=1\nve\\r0=x\n"), Reader::Toolkit},
    {"EscapeInHeader", "[Main]\nnumsections=1\nsection0=Do]om\n[Do\\]om]\nnum=1\n", Reader::Toolkit},
    {"EnvironmentVariables",
     WithGroups(
         "[Doom]\nnum=3\nver0=$CORVANE_TEST_GAME\nver1=${CORVANE_TEST_GAME}\nver2=${CORVANE_TEST_GAME\n"),
     Reader::Toolkit},
    {"AddOnMarkQuoted", WithGroups("[Heretic]\nnum=1\nfor=\"  Doom II \"\n"), Reader::Toolkit},
    {"AddOnMarkQuotedThenText", WithGroups("[Heretic]\nfor=\"Doom\" II\n"), Reader::Toolkit},
    {"AddOnMarkEscaped", WithGroups("[Heretic]\nfor=Doom\\tII \\\"2\\\"\\\\\n"), Reader::Toolkit},
    {"AddOnMarkVariable", WithGroups("[Heretic]\nfor=${CORVANE_TEST_GAME} II $CORVANE_TEST_GAME\n"),
     Reader::Toolkit},
    {"AddOnMarkWrittenTwice", WithGroups("[Heretic]\nfor=Doom\nFor=Doom II\n"), Reader::Toolkit},
    {"AddOnMarkInARepeatedGroup", WithGroups("[Heretic]\nnum=1\n[Doom]\n[HERETIC]\nfor=Doom\n"),
     Reader::Toolkit},
    {"AddOnMarkInANestedGroup",
     "[Main]\nnumsections=1\nsection0=Doom/No Rest\n[Doom/No Rest]\nfor=Doom II\nnum=1\nver0=n\n",
     Reader::Toolkit},
    {"DollarOnlyInAGroupNotRead", WithGroups("[Hexen]\nver0=$5\n"), Reader::Toolkit},
    {"PercentSign", WithGroups("[Doom]\nnum=1\nver0=100%\n"), Reader::Toolkit},
    {"ImmutableKey", WithGroups("[Doom]\n!num=2\nnum=3\n"), Reader::Toolkit},
    {"HeaderNotClosed", WithGroups("[Doom\nnum=1\n"), Reader::Toolkit},
    {"TextAfterHeader", WithGroups("[Doom] x\nnum=1\n"), Reader::Toolkit},
    {"LineWithoutEquals", WithGroups("[Doom]\nnum\nnum=1\n"), Reader::Toolkit},
    {"EmptyKey", WithGroups("[Doom]\n=x\nnum=1\n"), Reader::Toolkit},
    {"RootHeader", "num=1\n[]\nver0=r\n" + WithGroups(""), Reader::Toolkit},
    {"DotHeader", WithGroups("[.]\nnum=1\n"), Reader::Toolkit},
    {"DotDotHeader", WithGroups("[..]\nnum=1\n"), Reader::Toolkit},
    {"NestedHeader", "[Main]\nnumsections=1\nsection0=Doom/Ultimate\n[Doom/Ultimate]\nnum=1\nver0=u\n",
     Reader::Toolkit},
    {"SectionWithSlashAfterOthers",
     "[Main]\nnumsections=3\nsection0=Doom\nsection1=Doom/Ultimate\nsection2=Heretic\n[Doom]\nnum=1\nver0=d\n"
     "[Heretic]\nnum=1\nver0=h\n",
     Reader::Toolkit},
    {"SectionNamedDotReadsTheRoot", "num=1\nver0=root\n[Main]\nnumsections=1\nsection0=.\n", Reader::Toolkit},
    {"SectionNamedDotDot", "[Main]\nnumsections=1\nsection0=..\n", Reader::Toolkit},
    {"SectionWithTrailingSlash", "[Main]\nnumsections=1\nsection0=Doom/\n[Doom]\nnum=1\nver0=d\n",
     Reader::Toolkit},
    // Nothing the toolkit's reader can parse: empty, or undecodable.
    {"EmptyFile", "", Reader::NoText},
    {"OnlyAMark", "\xEF\xBB\xBF", Reader::NoText},
    {"Utf8MarkThenInvalidBytes", "\xEF\xBB\xBF[Main]\nnumsections=1\nsection0=D\xE9j\xE0\n", Reader::NoText},
#ifndef _WIN32
    {"Utf16MarkThenLoneSurrogate", std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\n\0x\0=\0\x00\xD8\n\0", 24),
     Reader::NoText},
#endif
};

class Readers : public testing::TestWithParam<ReaderCase>
{
protected:
    // Some cases expand this variable, and both readers have to see the same value for it. The
    // suite sets it itself and doesn't rely on another suite having run before.
    static void SetUpTestSuite() { wxSetEnv("CORVANE_TEST_GAME", "Doom"); }
    static void TearDownTestSuite() { wxUnsetEnv("CORVANE_TEST_GAME"); }
};

TEST_P(Readers, GiveTheSameListAndMessagesInEachLocale)
{
    const ReaderCase& c = GetParam();
    // Asked once, before the locale is switched. Where the build writes no traces, the lists and
    // messages are still compared and just the question of which reader ran is left out.
    const bool traces = ToolkitTraces();
    // Which names count as the same depends on the locale's case folding, so agreement in one
    // locale says little about the other.
    for (const char* locale : {"C", "C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        CharacterLocale switched(locale);
        if (!switched.IsOk())
            continue;
        const ReaderRun ours = ReadOurs(c.bytes);
        const ReaderRun toolkits = ReadToolkits(c.bytes);
        // The expected list isn't written down in the table: the toolkit's reader gives it. A case
        // is therefore just bytes and the reader that should take them.
        EXPECT_EQ(ours.list, toolkits.list);
        EXPECT_EQ(ours.messages, toolkits.messages);
        // Without text to parse the toolkit's reader leaves no trace either, so the two ways can't
        // be told apart.
        if (traces && c.reader != Reader::NoText)
        {
            EXPECT_EQ(ours.toolkitReader, c.reader == Reader::Toolkit)
                << (c.reader == Reader::Plain ? "read by the toolkit's reader after all"
                                              : "read without the toolkit's reader");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HashList, Readers, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(HashListReaders, SameOnTheOtherTablesOfThisFile)
{
    // FileContent sets these for its own suite and unsets them afterwards. The same table is used
    // here outside that suite, so the variables have to be set again.
    wxSetEnv("CORVANE_TEST_GAME", "Doom");
    wxSetEnv("CORVANE_TEST_COUNT", "3");
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const ContentCase& c : kContentCases)
        inputs.emplace_back(c.name, c.ini);
    for (const EncodingCase& c : kEncodingCases)
        inputs.emplace_back(c.name, c.bytes);
    // The cases without a file have no bytes to give to a stream.
    for (const NoMainCase& c : kNoMainCases)
        if (c.make == Make::File)
            inputs.emplace_back(c.name, c.bytes);
    // These carry no [Doom] group, so the game has no versions and the count line is what the
    // readers can differ on. A case without a line leaves a blank one, which is ignored.
    for (const CountCase& c : kCountCases)
        inputs.emplace_back(c.name, std::string("[Main]\n") + (c.line ? c.line : "") + "\nsection0=Doom\n");
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(input.first);
        const ReaderRun ours = ReadOurs(input.second);
        const ReaderRun toolkits = ReadToolkits(input.second);
        EXPECT_EQ(ours.list, toolkits.list);
        EXPECT_EQ(ours.messages, toolkits.messages);
    }
    // Kept apart from the inputs above because both readers need the small limits; with the
    // program's own, none of these lists would reach an edge.
    for (const BoundsCase& c : kBoundsCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadOurs(c.ini, SmallLimits()).list, ReadToolkits(c.ini, SmallLimits()).list);
    }
    wxUnsetEnv("CORVANE_TEST_GAME");
    wxUnsetEnv("CORVANE_TEST_COUNT");
}

TEST(HashListReaders, SameOnTheFuzzCorpusAndFindings)
{
    const fs::path regressions = CORVANE_FUZZ_REGRESSIONS;
    size_t files = 0;
    // The corpus is looked for beside the folder of findings, under the parent of that path, so
    // the two folders have to be moved together.
    for (const fs::path& folder : {regressions, regressions.parent_path() / "corpus" / "hash_list"})
    {
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const NamedBytes& file : FilesIn(folder))
        {
            SCOPED_TRACE(file.name);
            // Messages from broken input are expected here and need no silencing: the log of each
            // run takes them in, and they are compared as well.
            const ReaderRun ours = ReadOurs(file.bytes);
            const ReaderRun toolkits = ReadToolkits(file.bytes);
            EXPECT_EQ(ours.list, toolkits.list);
            EXPECT_EQ(ours.messages, toolkits.messages);
            ++files;
        }
    }
    // Counts both folders together, so a corpus that was lost or nearly emptied fails the test
    // instead of passing it with little compared.
    EXPECT_GT(files, 7u);
}

// The stream failing part way: the plain reader lets the toolkit's reader meet
// the same fault, which reports it (and what it made of the bytes before it)
// as it always did.
TEST(HashListReaders, SameMessagesWhenTheStreamFails)
{
    const std::string cases[] = {
        kPlainList,
        "[Main]\nnumsections=1\n[Doom", // cut inside a header
        Utf16(kUnicodeList, false),
        std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\n\0x\0=\0\x00\xD8\n\0", 24),
    };
    for (const std::string& bytes : cases)
    {
        SCOPED_TRACE(bytes.substr(0, 12));
        // The messages are copied out of the blocks, as each log ends with its block. Just one
        // recorder is alive at a time, so neither reader's messages end up with the other's.
        std::string ours;
        std::string toolkits;
        {
            ReaderLog log;
            FailingStream stream(bytes);
            // The measure is a list as it is when newly made: after the fault nothing of what was
            // read may be left in it. Each reader needs a stream of its own, since the first one
            // has been used up.
            EXPECT_EQ(hash_list_check::Describe(ReadHashList(stream)), hash_list_check::Describe(HashList()));
            ours = log.Messages();
        }
        {
            ReaderLog log;
            FailingStream stream(bytes);
            EXPECT_EQ(hash_list_check::Describe(ReadHashListByToolkit(stream)),
                      hash_list_check::Describe(HashList()));
            toolkits = log.Messages();
        }
        EXPECT_EQ(ours, toolkits);
        // Two readers that both said nothing would agree as well, so the messages must hold at
        // least one at the level of an error.
        EXPECT_NE(ours.find(std::to_string(wxLOG_Error) + ": "), std::string::npos) << ours;
    }
}

// Hands over its bytes in reads of the size asked, and says the stream ended
// with the read that gave the last of them, as some streams do.
class EndingStream : public wxInputStream
{
public:
    explicit EndingStream(std::string bytes) : m_bytes(std::move(bytes)) {}

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        // Once all has been given this is 0, so a further read copies nothing and meets the end
        // again.
        const size_t count = std::min(size, m_bytes.size() - m_given);
        std::memcpy(buffer, m_bytes.data() + m_given, count);
        m_given += count;
        // The end is reported together with the last bytes, not by a read after them. A reader
        // that looks at the stream's state before it uses the bytes it was given would lose the
        // last block.
        if (m_given == m_bytes.size())
            m_lasterror = wxSTREAM_EOF;
        return count;
    }

private:
    std::string m_bytes;
    size_t m_given = 0;
};

// Lists that end at, just before and just past the reader's 1024-byte reads,
// from a stream that ends with its last bytes.
TEST(HashListReaders, SameAtTheEdgesOfTheReads)
{
    for (size_t length : {1023u, 1024u, 1025u, 2047u, 2048u, 2049u})
    {
        SCOPED_TRACE(length);
        // The list is filled up with a comment line, which changes nothing in the result, and then
        // cut to the exact length. The list proper is shorter than the smallest length, so the cut
        // falls into the comment.
        std::string bytes = kPlainList + "; " + std::string(length, 'x');
        bytes.resize(length);
        // Takes the place of the last "x", so the length stays as it is and the text ends with a
        // whole line.
        bytes.back() = '\n';
        EndingStream ending(bytes);
        const std::string ours = hash_list_check::Describe(ReadHashList(ending));
        // The list from the ending stream is held against both readers on a plain memory stream,
        // so a difference that comes from the stream shows even if the two readers agree.
        EXPECT_EQ(ours, ReadToolkits(bytes).list);
        EXPECT_EQ(ours, ReadOurs(bytes).list);
        // Heretic comes from the list itself, so finding it shows that the three runs don't merely
        // agree on an empty result.
        EXPECT_NE(ours.find("[Heretic]"), std::string::npos) << ours;
    }
}

// A list of many games, as the program meets it: the plain reader alone, and
// the same list as the toolkit's reader gives.
TEST(HashListReaders, LongPlainListIsReadWithoutTheToolkitsReader)
{
    std::string ini = "[Main]\nnumsections=300\n";
    // The remainder makes sections 250 to 299 name "Game 0" to "Game 49" a second time: 300
    // entries in the table and 250 different names.
    for (int n = 0; n < 300; ++n)
        ini += "section" + std::to_string(n) + "=Game " + std::to_string(n % 250) + "\n";
    for (int n = 0; n < 250; ++n)
    {
        // The header is in capitals and the section's value isn't, so every game finds its
        // versions by a match that ignores case.
        ini += "[GAME " + std::to_string(n) + "]\nnum=4\n";
        // A thousand labels are made from 700 different ones: game 175 starts again at "Release
        // 0", as 175 * 4 is 700. Many labels are thus met twice and must be listed once.
        for (int m = 0; m < 4; ++m)
            ini += "ver" + std::to_string(m) + "=Release " + std::to_string((n * 4 + m) % 700) + "\nhash" +
                   std::to_string(m) + "=" + std::to_string(n) + "x" + std::to_string(m) + "\nsize" +
                   std::to_string(m) + "=" + std::to_string(1000 + n) + "\n";
    }
    const ReaderRun ours = ReadOurs(ini);
    const ReaderRun toolkits = ReadToolkits(ini);
    EXPECT_EQ(ours.list, toolkits.list);
    // A list in the plain form gives no cause for a warning, so any message here is a fault in the
    // reading.
    EXPECT_EQ(ours.messages, "");
    if (ToolkitTraces())
    {
        EXPECT_FALSE(ours.toolkitReader);
    }
}

} // namespace
