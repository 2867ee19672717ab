// The bundled hash list (data/hashes.ini) and the script that writes it from
// the release table (data/known-iwads.tsv).

#include "data_support.h"
#include "hash_list.h"
#include "match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

const std::string kDataDir = CORVANE_DATA_DIR;
const std::string kTable = kDataDir + "/known-iwads.tsv";
const std::string kIni = kDataDir + "/hashes.ini";

bool IsDigestText(const wxString& text)
{
    if (text.length() != 32)
        return false;
    return text.find_first_not_of("0123456789abcdefABCDEF") == wxString::npos;
}

int Generate(const std::string& table, const std::string& output, std::string& messages, bool check = false)
{
    std::vector<std::string> argv = {
        CORVANE_PYTHON, kDataDir + "/make_hashes_ini.py", "--table", table, "--output", output};
    if (check)
        argv.push_back("--check");
    return RunCommand(argv, messages);
}

// 1-based number of the first line where the texts differ.
size_t FirstDifferentLine(const std::string& a, const std::string& b)
{
    size_t line = 1;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        line += a[i] == '\n';
    return line;
}

TEST(BundledList, CommittedFileIsWhatTheScriptWritesFromTheTable)
{
    TempDir dir;
    std::string messages;
    ASSERT_EQ(Generate(kTable, dir.Path("hashes.ini"), messages), 0) << messages;
    const std::string generated = ReadBytes(dir.Path("hashes.ini"));
    const std::string committed = ReadBytes(kIni);
    ASSERT_FALSE(generated.empty());
    EXPECT_TRUE(committed == generated)
        << "data/hashes.ini differs from what data/make_hashes_ini.py writes from data/known-iwads.tsv, "
           "from line "
        << FirstDifferentLine(committed, generated) << " on: run the script and commit its output";
}

TEST(BundledList, LoadsEveryGameOfTheTableInTableOrder)
{
    const std::vector<TableRow> rows = ReadTable(kTable);
    // The releases the list first shipped with; a shorter table lost some.
    EXPECT_GE(rows.size(), 140u);
    std::vector<wxString> games;
    for (const TableRow& row : rows)
        if (std::find(games.begin(), games.end(), row.game) == games.end())
            games.push_back(row.game);

    const HashList list = ReadHashListFile(kIni);
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    std::vector<wxString> loaded;
    for (const GameEntry& game : list.games)
        loaded.push_back(game.name);
    EXPECT_EQ(Utf8(loaded), Utf8(games));
    EXPECT_EQ(Utf8(std::vector<wxString>(list.names.begin(), list.names.end())), Utf8(games));
}

TEST(BundledList, HoldsEachDigestOnceAs32HexDigits)
{
    const HashList list = ReadHashListFile(kIni);
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    std::set<wxString> seen;
    size_t count = 0;
    for (const GameEntry& game : list.games)
        for (const VersionEntry& entry : game.versions)
        {
            ++count;
            EXPECT_TRUE(IsDigestText(entry.hash)) << game.name << " " << entry.version << ": " << entry.hash;
            EXPECT_TRUE(seen.insert(entry.hash.Lower()).second)
                << game.name << " " << entry.version << ": " << entry.hash << " is listed before";
        }
    EXPECT_EQ(count, ReadTable(kTable).size());
}

TEST(BundledList, LabelsAreUniqueWithinEachGameAndNoTextIsEmpty)
{
    const HashList list = ReadHashListFile(kIni);
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    for (const GameEntry& game : list.games)
    {
        EXPECT_FALSE(game.name.empty());
        std::set<wxString> labels;
        for (const VersionEntry& entry : game.versions)
        {
            EXPECT_FALSE(entry.version.empty()) << game.name;
            EXPECT_TRUE(labels.insert(entry.version.Lower()).second)
                << game.name << " has the label " << entry.version << " twice";
        }
    }
}

TEST(BundledList, FindsEveryRowOfTheTableAsItsGameAndLabel)
{
    const HashList list = ReadHashListFile(kIni);
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    const std::vector<TableRow> rows = ReadTable(kTable);
    ASSERT_FALSE(rows.empty());
    for (const TableRow& row : rows)
    {
        SCOPED_TRACE("known-iwads.tsv line " + std::to_string(row.line));
        // Upper case, as the digest of a file comes.
        EXPECT_EQ(MatchTexts(FindMatches(list.games, row.md5.Upper())),
                  std::vector<std::string>{MatchText(row.game, row.label)});
    }
}

TEST(BundledList, GivesEachReleaseTheSizeTheTableGives)
{
    const HashList list = ReadHashListFile(kIni);
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    size_t sized = 0;
    for (const TableRow& row : ReadTable(kTable))
        for (const GameEntry& game : list.games)
            for (const VersionEntry& entry : game.versions)
                if (entry.hash.IsSameAs(row.md5, false))
                {
                    EXPECT_EQ(std::to_string(entry.size), row.size.empty() ? "0" : row.size.utf8_string())
                        << "known-iwads.tsv line " << row.line;
                    sized += entry.size != 0;
                }
    // Most releases have a published size; the nearest-release diagnosis needs them.
    EXPECT_GE(sized, 110u);
}

const char* const kHeader = "game\tversion\tlabel\tfilename\tsize_bytes\tmd5\tsources\n";

std::string Row(const std::string& game, const std::string& label, const std::string& md5,
                const std::string& size = "1")
{
    return game + "\tdescription\t" + label + "\tFILE.WAD\t" + size + "\t" + md5 + "\tsome source\n";
}

TEST(MakeHashesIni, ValidTableReadsBackUnchangedThroughTheReader)
{
    // Names and labels with the punctuation and letters that real releases
    // use, a game whose rows are apart, a label shared by two games, and a
    // digest in upper case; the table saved with a byte-order mark.
    const std::vector<TableRow> rows = {
        {0, "Final Doom: TNT Evilution", "1.9 (id Anthology)", "1D39E405BF6EE3DF69A8D2646C8D5C49",
         "18654796"},
        {0, "Chex Quest", "1.0", "25485721882b050afa96a56e5758dd52", "12361532"},
        {0, "Final Doom: TNT Evilution", "Shareware 0.99/1.0", "90facab21eede7981be10790e3f82da2", ""},
        {0, wxString::FromUTF8("Doom II Französisch"), "Xbox (Doom 3 Collector's Edition)",
         "0c8758f102ccafe26a3040bee8ba5021", "1"},
        {0, "Chex Quest", "1.9 (id Anthology)", "3493be7e1e2588bc9c8b31eab2587a04", "9999999999999999999"},
    };
    std::string table = std::string("\xEF\xBB\xBF") + kHeader;
    for (const TableRow& row : rows)
        table += Row(row.game.utf8_string(), row.label.utf8_string(), row.md5.utf8_string(),
                     row.size.utf8_string());
    TempDir dir;
    WriteBytes(dir.Path("t.tsv"), table);
    std::string messages;
    ASSERT_EQ(Generate(dir.Path("t.tsv"), dir.Path("h.ini"), messages), 0) << messages;

    const HashList list = ReadHashListFile(dir.Path("h.ini"));
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    ASSERT_EQ(list.games.size(), 3u);
    EXPECT_EQ(list.games[0].name.utf8_string(), rows[0].game.utf8_string());
    EXPECT_EQ(list.games[1].name.utf8_string(), rows[1].game.utf8_string());
    EXPECT_EQ(list.games[2].name.utf8_string(), rows[3].game.utf8_string());
    ASSERT_EQ(list.games[0].versions.size(), 2u);
    EXPECT_EQ(list.games[0].versions[0].hash.utf8_string(), "1d39e405bf6ee3df69a8d2646c8d5c49");
    EXPECT_EQ(list.games[0].versions[1].version.utf8_string(), "Shareware 0.99/1.0");
    EXPECT_EQ(list.games[0].versions[0].size, 18654796u);
    EXPECT_EQ(list.games[0].versions[1].size, 0u); // no size in the table
    EXPECT_EQ(list.games[1].versions[1].size, 9999999999999999999u);
    EXPECT_EQ(list.labels.size(), 4u); // "1.9 (id Anthology)" once
    for (const TableRow& row : rows)
    {
        EXPECT_EQ(MatchTexts(FindMatches(list.games, row.md5)),
                  std::vector<std::string>{MatchText(row.game, row.label)})
            << row.md5;
    }
}

struct FaultyTable
{
    const char* fault;
    std::string text; // the whole table
    const char* message;
};

TEST(MakeHashesIni, RefusesAFaultyTableAndWritesNothing)
{
    const std::string ok = Row("Doom", "1.9", "1cd63c5ddff1bf8ce844237f580e9cf3");
    const std::string h = kHeader;
    const FaultyTable cases[] = {
        {"short digest", h + Row("Doom", "1.2", "792fd1fea023d61210857089a7c1e35"), "line 2: digest"},
        {"long digest", h + Row("Doom", "1.2", "792fd1fea023d61210857089a7c1e3510"), "not 32 hexadecimal"},
        {"not hex", h + Row("Doom", "1.2", "792fd1fea023d61210857089a7c1e35g"), "not 32 hexadecimal"},
        {"digest twice", h + ok + Row("Doom II", "1.9", "1CD63C5DDFF1BF8CE844237F580E9CF3"),
         "already on line 2"},
        {"slash in name", h + ok + Row("Doom/II", "1.9", "25e1459ca71d321525f84628f45ca8cd"), "holds '/'"},
        {"bracket in name", h + ok + Row("Doom [II]", "1.9", "25e1459ca71d321525f84628f45ca8cd"),
         "holds '[]'"},
        {"equals in name", h + ok + Row("Doom=II", "1.9", "25e1459ca71d321525f84628f45ca8cd"), "holds '='"},
        {"path step as name", h + ok + Row("..", "1.9", "25e1459ca71d321525f84628f45ca8cd"), "path step"},
        {"variable in label", h + ok + Row("Doom", "$HOME", "25e1459ca71d321525f84628f45ca8cd"), "holds '$'"},
        {"backslash in label", h + ok + Row("Doom", "1.9\\n", "25e1459ca71d321525f84628f45ca8cd"),
         "holds '\\\\'"},
        {"quote in label", h + ok + Row("Doom", "\"1.2\"", "25e1459ca71d321525f84628f45ca8cd"), "holds '\"'"},
        {"blank at end of name", h + ok + Row("Doom ", "1.2", "25e1459ca71d321525f84628f45ca8cd"), "blanks"},
        {"empty label", h + ok + Row("Doom", "", "25e1459ca71d321525f84628f45ca8cd"), "line 3: empty label"},
        {"label twice in a game", h + ok + Row("Doom", "1.9", "25e1459ca71d321525f84628f45ca8cd"),
         "already has the label '1.9'"},
        {"label twice, case apart",
         h + Row("Doom", "BFG Edition", "1cd63c5ddff1bf8ce844237f580e9cf3") +
             Row("Doom", "bfg edition", "25e1459ca71d321525f84628f45ca8cd"),
         "already has the label"},
        {"names apart only in case", h + ok + Row("DOOM", "1.2", "25e1459ca71d321525f84628f45ca8cd"),
         "only in case"},
        {"label spelled two ways",
         h + Row("Doom", "BFG Edition", "1cd63c5ddff1bf8ce844237f580e9cf3") +
             Row("Doom II", "BFG edition", "25e1459ca71d321525f84628f45ca8cd"),
         "is spelled 'BFG Edition' on line 2"},
        {"no source", h + ok + "Doom II\td\t1.9\tF\t1\t25e1459ca71d321525f84628f45ca8cd\t\n", "no source"},
        {"missing field", h + ok + "Doom II\t1.9\t25e1459ca71d321525f84628f45ca8cd\n", "line 3: 3 fields"},
        {"no label column", "game\tmd5\tsources\nDoom\t1cd63c5ddff1bf8ce844237f580e9cf3\ts\n",
         "lacks the column(s) label"},
        {"no rows", h, "no rows"},
        {"size not a number", h + ok + Row("Doom II", "1.9", "25e1459ca71d321525f84628f45ca8cd", "14 MB"),
         "line 3: size '14 MB'"},
        {"size zero", h + ok + Row("Doom II", "1.9", "25e1459ca71d321525f84628f45ca8cd", "0"),
         "line 3: size '0'"},
    };
    for (const FaultyTable& c : cases)
    {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        WriteBytes(dir.Path("t.tsv"), c.text);
        std::string messages;
        EXPECT_EQ(Generate(dir.Path("t.tsv"), dir.Path("h.ini"), messages), 1);
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        EXPECT_FALSE(FileExists(dir.Path("h.ini")));
    }
}

TEST(MakeHashesIni, CheckFailsOnlyWhenTheListIsStale)
{
    TempDir dir;
    WriteBytes(dir.Path("t.tsv"), kHeader + Row("Doom", "1.9", "1cd63c5ddff1bf8ce844237f580e9cf3"));
    std::string messages;
    ASSERT_EQ(Generate(dir.Path("t.tsv"), dir.Path("h.ini"), messages), 0) << messages;
    EXPECT_EQ(Generate(dir.Path("t.tsv"), dir.Path("h.ini"), messages, true), 0) << messages;
    WriteBytes(dir.Path("h.ini"), ReadBytes(dir.Path("h.ini")) + "\n");
    EXPECT_EQ(Generate(dir.Path("t.tsv"), dir.Path("h.ini"), messages, true), 1);
    EXPECT_NE(messages.find("stale"), std::string::npos) << messages;
}

} // namespace
