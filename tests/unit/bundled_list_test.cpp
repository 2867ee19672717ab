// The bundled hash list (data/hashes.ini) and the script that writes it from
// the release tables (data/known-iwads.tsv, data/known-addons.tsv) and the
// notes table (data/version-notes.tsv).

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
const std::string kIwadTable = kDataDir + "/known-iwads.tsv";
const std::string kAddonTable = kDataDir + "/known-addons.tsv";
const std::string kNoteTable = kDataDir + "/version-notes.tsv";
const std::string kIni = kDataDir + "/hashes.ini";

// A row of either table, with where it is for messages.
struct BundledRow
{
    std::string where; // "known-addons.tsv line 12"
    TableRow row;
    bool addOnTable;
};

// The rows of both tables, in the order the script reads them.
std::vector<BundledRow> ReadBundledRows()
{
    std::vector<BundledRow> rows;
    for (const std::string& table : {kIwadTable, kAddonTable})
        for (const TableRow& row : ReadTable(table))
            rows.push_back({table.substr(kDataDir.size() + 1) + " line " + std::to_string(row.line), row,
                            table == kAddonTable});
    return rows;
}

const GameEntry* FindGame(const HashList& list, const wxString& name)
{
    for (const GameEntry& game : list.games)
        if (game.name == name)
            return &game;
    return nullptr;
}

// The games an add-on may be loaded with: "Doom or Doom II" names two.
std::vector<wxString> NeededGames(const wxString& forGame)
{
    std::vector<wxString> games;
    wxString rest = forGame;
    for (size_t at; (at = rest.find(" or ")) != wxString::npos; rest = rest.substr(at + 4))
        games.push_back(rest.substr(0, at));
    games.push_back(rest);
    return games;
}

bool IsDigestText(const wxString& text)
{
    if (text.length() != 32)
        return false;
    return text.find_first_not_of("0123456789abcdefABCDEF") == wxString::npos;
}

// Runs the script on the tables; none: its default ones, the bundled tables.
int Generate(const std::vector<std::string>& tables, const std::string& output, std::string& messages,
             bool check = false, const std::string& notes = "")
{
    std::vector<std::string> argv = {CORVANE_PYTHON, kDataDir + "/make_hashes_ini.py", "--output", output};
    if (!notes.empty())
    {
        argv.push_back("--notes");
        argv.push_back(notes);
    }
    for (const std::string& table : tables)
    {
        argv.push_back("--table");
        argv.push_back(table);
    }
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
    ASSERT_EQ(Generate({}, dir.Path("hashes.ini"), messages), 0) << messages;
    const std::string generated = ReadBytes(dir.Path("hashes.ini"));
    const std::string committed = ReadBytes(kIni);
    ASSERT_FALSE(generated.empty());
    EXPECT_TRUE(committed == generated)
        << "data/hashes.ini differs from what data/make_hashes_ini.py writes from data/known-iwads.tsv, "
           "data/known-addons.tsv and data/version-notes.tsv, from line "
        << FirstDifferentLine(committed, generated) << " on: run the script and commit its output";
}

TEST(BundledList, LoadsEveryGameOfTheTableInTableOrder)
{
    // The releases and add-ons the list has shipped with; a shorter table lost some.
    EXPECT_GE(ReadTable(kIwadTable).size(), 145u);
    EXPECT_GE(ReadTable(kAddonTable).size(), 80u);
    std::vector<wxString> games;
    for (const BundledRow& bundled : ReadBundledRows())
        if (std::find(games.begin(), games.end(), bundled.row.game) == games.end())
            games.push_back(bundled.row.game);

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
    EXPECT_EQ(count, ReadBundledRows().size());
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
    const std::vector<BundledRow> rows = ReadBundledRows();
    ASSERT_FALSE(rows.empty());
    for (const BundledRow& bundled : rows)
    {
        const TableRow& row = bundled.row;
        SCOPED_TRACE(bundled.where);
        // Upper case, as the digest of a file comes.
        EXPECT_EQ(MatchTexts(FindMatches(list.games, row.md5.Upper())),
                  std::vector<std::string>{MatchText(row.game, row.label)});
    }
}

TEST(BundledList, MarksEachAddOnWithTheGameItNeedsAndNoGameOfItsOwn)
{
    const HashList list = ReadHashListFile(kIni);
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    size_t addOns = 0;
    for (const BundledRow& bundled : ReadBundledRows())
    {
        const TableRow& row = bundled.row;
        SCOPED_TRACE(bundled.where + ": " + row.game.utf8_string());
        const GameEntry* game = FindGame(list, row.game);
        ASSERT_NE(game, nullptr);
        // Every row of the add-on table is an add-on, and no IWAD is.
        EXPECT_EQ(row.forGame.empty(), !bundled.addOnTable);
        EXPECT_EQ(game->IsAddOn(), bundled.addOnTable);
        EXPECT_EQ(game->forGame.utf8_string(), row.forGame.utf8_string());
        if (!game->IsAddOn())
            continue;
        ++addOns;
        // What it needs is a game of the list, spelled as the list spells it.
        for (const wxString& needed : NeededGames(game->forGame))
        {
            const GameEntry* base = FindGame(list, needed);
            EXPECT_TRUE(base && !base->IsAddOn()) << needed << " is no game of its own in the list";
        }
    }
    EXPECT_GE(addOns, 80u);
    // A few add-ons as a player knows them.
    const std::pair<const char*, const char*> known[] = {
        {"No Rest for the Living", "Doom II"}, {"Master Levels for Doom II", "Doom II"},
        {"SIGIL", "The Ultimate Doom"},        {"Legacy of Rust", "Doom II"},
        {"Strife: Veteran Edition", "Strife"},
    };
    for (const auto& [name, needs] : known)
    {
        const GameEntry* game = FindGame(list, name);
        ASSERT_NE(game, nullptr) << name;
        EXPECT_EQ(game->forGame.utf8_string(), needs) << name;
    }
}

TEST(BundledList, GivesEachReleaseTheSizeTheTableGives)
{
    const HashList list = ReadHashListFile(kIni);
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    size_t sized = 0;
    for (const BundledRow& bundled : ReadBundledRows())
        for (const GameEntry& game : list.games)
            for (const VersionEntry& entry : game.versions)
                if (entry.hash.IsSameAs(bundled.row.md5, false))
                {
                    const TableRow& row = bundled.row;
                    EXPECT_EQ(std::to_string(entry.size), row.size.empty() ? "0" : row.size.utf8_string())
                        << bundled.where;
                    sized += entry.size != 0;
                }
    // Most releases have a published size; the nearest-release diagnosis needs them.
    EXPECT_GE(sized, 170u);
}

TEST(BundledList, GivesEachNotedReleaseTheRoleAndNoteOfTheNotesTable)
{
    const HashList list = ReadHashListFile(kIni);
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    const std::vector<TableRow> rows = ReadTable(kNoteTable);
    // The versions a player asks about; a shorter table lost some.
    EXPECT_GE(rows.size(), 99u);
    for (const TableRow& row : rows)
    {
        SCOPED_TRACE("version-notes.tsv line " + std::to_string(row.line));
        const std::vector<DigestMatch> matches = FindMatches(list.games, row.md5.Upper());
        ASSERT_EQ(MatchTexts(matches), std::vector<std::string>{MatchText(row.game, row.label)});
        EXPECT_EQ(RoleName(matches[0].role), row.role.utf8_string());
        EXPECT_NE(matches[0].role, VersionRole::None);
        EXPECT_FALSE(matches[0].note.empty());
        EXPECT_EQ(matches[0].note.utf8_string(), row.note.utf8_string());
    }
    // A few versions as a player knows them.
    const struct
    {
        const char* md5;
        VersionRole role;
    } known[] = {
        {"25e1459ca71d321525f84628f45ca8cd", VersionRole::Reference}, // Doom II 1.9
        {"30e3c2d0350b67bfbf47271970b74b2f", VersionRole::Outdated},  // Doom II 1.666
        {"64a4c88a871da67492aaa2020a068cd8", VersionRole::ReRelease}, // Doom II, 2024 re-release
        {"c4fe9fd920207691a9f493668e0a2083", VersionRole::Reference}, // The Ultimate Doom 1.9
        {"981b03e6d1dc033301aa3095acc437ce", VersionRole::Outdated},  // Doom 1.1
        {"c35492fb1b3eb8feeb60b5396abe5024", VersionRole::Demo},      // the Veteran Edition's teaser
    };
    for (const auto& k : known)
    {
        const std::vector<DigestMatch> matches = FindMatches(list.games, k.md5);
        ASSERT_EQ(matches.size(), 1u) << k.md5;
        EXPECT_EQ(matches[0].role, k.role) << k.md5;
    }
}

const char* const kHeader = "game\tversion\tlabel\tfilename\tsize_bytes\tmd5\tsources\n";

std::string Row(const std::string& game, const std::string& label, const std::string& md5,
                const std::string& size = "1")
{
    return game + "\tdescription\t" + label + "\tFILE.WAD\t" + size + "\t" + md5 + "\tsome source\n";
}

// The add-on table has a "for" column: the game the row's game is loaded with.
const char* const kAddonHeader = "game\tversion\tlabel\tfilename\tsize_bytes\tmd5\tfor\tsources\n";

std::string AddonRow(const std::string& game, const std::string& label, const std::string& md5,
                     const std::string& forGame)
{
    return game + "\tdescription\t" + label + "\tFILE.WAD\t1\t" + md5 + "\t" + forGame + "\tsome source\n";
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
    ASSERT_EQ(Generate({dir.Path("t.tsv")}, dir.Path("h.ini"), messages), 0) << messages;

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
    // A table without "for" makes no add-ons.
    for (const GameEntry& game : list.games)
        EXPECT_FALSE(game.IsAddOn()) << game.name;
    EXPECT_EQ(ReadBytes(dir.Path("h.ini")).find("for="), std::string::npos);
}

TEST(MakeHashesIni, MarksTheGamesOfTheAddOnTableWithTheGameTheyNeed)
{
    TempDir dir;
    WriteBytes(dir.Path("t.tsv"), kHeader + Row("Doom II", "1.9", "25e1459ca71d321525f84628f45ca8cd") +
                                      Row("The Ultimate Doom", "1.9", "c4fe9fd920207691a9f493668e0a2083"));
    // An add-on's rows apart, a label shared with another add-on, one add-on
    // for either of two games, and a row without "for": a game of its own.
    WriteBytes(
        dir.Path("a.tsv"),
        kAddonHeader +
            AddonRow("No Rest for the Living", "BFG Edition", "967d5ae23daf45196212ae1b605da3b0", "Doom II") +
            AddonRow("ID24 resources", "2024 Re-release", "4f0651accebc007b853943ac12aa95b8",
                     "The Ultimate Doom or Doom II") +
            AddonRow("No Rest for the Living", "2024 Re-release", "23422eb42833ac7b0dd59c0c7ae18a6f",
                     "Doom II") +
            AddonRow("Chex Quest", "1.0", "25485721882b050afa96a56e5758dd52", ""));
    std::string messages;
    ASSERT_EQ(Generate({dir.Path("t.tsv"), dir.Path("a.tsv")}, dir.Path("h.ini"), messages), 0) << messages;

    const std::string text = ReadBytes(dir.Path("h.ini"));
    EXPECT_NE(text.find("[No Rest for the Living]\nfor=Doom II\nnum=2\n"), std::string::npos) << text;
    const HashList list = ReadHashListFile(dir.Path("h.ini"));
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    std::vector<std::string> games;
    for (const GameEntry& game : list.games)
        games.push_back(MatchText(game.name, game.forGame));
    EXPECT_EQ(games, (std::vector<std::string>{
                         "Doom II | ", "The Ultimate Doom | ", "No Rest for the Living | Doom II",
                         "ID24 resources | The Ultimate Doom or Doom II", "Chex Quest | "}));
    EXPECT_EQ(MatchTexts(FindMatches(list.games, "23422EB42833AC7B0DD59C0C7AE18A6F")),
              std::vector<std::string>{"No Rest for the Living | 2024 Re-release"});
    EXPECT_EQ(list.labels.size(), 4u); // "2024 Re-release" once
}

struct FaultyTable
{
    const char* fault;
    std::string text; // the whole table
    const char* message;
    std::string addons = ""; // a second table, read after the first, where not empty
};

TEST(MakeHashesIni, RefusesAFaultyTableAndWritesNothing)
{
    const std::string ok = Row("Doom", "1.9", "1cd63c5ddff1bf8ce844237f580e9cf3");
    const std::string h = kHeader;
    const std::string iwads = h + ok + Row("Doom II", "BFG Edition", "25e1459ca71d321525f84628f45ca8cd");
    const std::string a = kAddonHeader;
    const std::string nrftl = "967d5ae23daf45196212ae1b605da3b0";
    const std::string nrftl2 = "23422eb42833ac7b0dd59c0c7ae18a6f";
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

        // Add-ons: an IWAD table, then an add-on table (a.tsv) with the fault.
        {"bad character in for", iwads, "a.tsv: line 2: needed game 'Doom/II' holds '/'",
         a + AddonRow("Master Levels", "Attack", nrftl, "Doom/II")},
        {"variable in for", iwads, "a.tsv: line 2: needed game '$DOOM' holds '$'",
         a + AddonRow("Master Levels", "Attack", nrftl, "$DOOM")},
        {"blank at end of for", iwads, "needed game 'Doom II ' has blanks",
         a + AddonRow("Master Levels", "Attack", nrftl, "Doom II ")},
        {"two for values for one game", iwads,
         "a.tsv: line 3: No Rest for the Living is an add-on for 'Doom II' on line 2",
         a + AddonRow("No Rest for the Living", "BFG Edition", nrftl, "Doom II") +
             AddonRow("No Rest for the Living", "2024 Re-release", nrftl2, "Doom")},
        {"add-on game also a game of its own", iwads,
         "a.tsv: line 3: No Rest for the Living is an add-on for 'Doom II' on line 2",
         a + AddonRow("No Rest for the Living", "BFG Edition", nrftl, "Doom II") +
             AddonRow("No Rest for the Living", "2024 Re-release", nrftl2, "")},
        {"IWAD game also an add-on", iwads, "a.tsv: line 2: Doom II is a game of its own on t.tsv line 3",
         a + AddonRow("Doom II", "BFG Edition", nrftl, "Doom")},
        {"for names no game", iwads, "a.tsv: line 2: needed game 'Doom 2' is no game of the list",
         a + AddonRow("No Rest for the Living", "BFG Edition", nrftl, "Doom 2")},
        {"for spelled apart from the game", iwads,
         "needed game 'doom II' is spelled 'Doom II' on t.tsv line 3",
         a + AddonRow("No Rest for the Living", "BFG Edition", nrftl, "doom II")},
        {"for names a second game wrongly", iwads, "needed game 'Doom 2' is no game of the list",
         a + AddonRow("No Rest for the Living", "BFG Edition", nrftl, "Doom or Doom 2")},
        {"for names a game twice", iwads, "needed game 'Doom II' is named twice",
         a + AddonRow("No Rest for the Living", "BFG Edition", nrftl, "Doom II or Doom II")},
        {"for names an add-on", iwads,
         "a.tsv: line 3: needed game 'No Rest for the Living' is an add-on itself, on line 2",
         a + AddonRow("No Rest for the Living", "BFG Edition", nrftl, "Doom II") +
             AddonRow("Fix", "1.0", nrftl2, "No Rest for the Living")},
        {"digest of an IWAD again as an add-on", iwads,
         "a.tsv: line 2: digest 25e1459ca71d321525f84628f45ca8cd is already on t.tsv line 3",
         a + AddonRow("No Rest for the Living", "BFG Edition", "25E1459CA71D321525F84628F45CA8CD",
                      "Doom II")},
        {"label spelled apart from an IWAD's", iwads,
         "a.tsv: line 2: label 'bfg edition' is spelled 'BFG Edition' on t.tsv line 3",
         a + AddonRow("No Rest for the Living", "bfg edition", nrftl, "Doom II")},
    };
    for (const FaultyTable& c : cases)
    {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        WriteBytes(dir.Path("t.tsv"), c.text);
        std::vector<std::string> tables = {dir.Path("t.tsv")};
        if (!c.addons.empty())
        {
            WriteBytes(dir.Path("a.tsv"), c.addons);
            tables.push_back(dir.Path("a.tsv"));
        }
        std::string messages;
        EXPECT_EQ(Generate(tables, dir.Path("h.ini"), messages), 1);
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        EXPECT_FALSE(FileExists(dir.Path("h.ini")));
    }
}

const char* const kNoteHeader = "game\tlabel\tmd5\trole\tnote\tsources\n";

std::string NoteRow(const std::string& game, const std::string& label, const std::string& md5,
                    const std::string& role, const std::string& note, const std::string& sources = "a source")
{
    return game + "\t" + label + "\t" + md5 + "\t" + role + "\t" + note + "\t" + sources + "\n";
}

TEST(MakeHashesIni, WritesTheRolesAndNotesOfTheNotesTable)
{
    TempDir dir;
    WriteBytes(dir.Path("t.tsv"), kHeader + Row("Doom II", "1.666", "30e3c2d0350b67bfbf47271970b74b2f") +
                                      Row("Doom II", "1.9", "25e1459ca71d321525f84628f45ca8cd") +
                                      Row("Doom II", "BFG Edition", "c3bea40570c23e511a7ed3ebcd9865f7"));
    // The rows in another order than the releases', a digest in upper case,
    // and a release without a note; the note with the punctuation notes use.
    const std::string note =
        "Servers and demos expect 1.9: the official 1.9 patch updates it (-gameversion 1.666).";
    WriteBytes(dir.Path("n.tsv"),
               kNoteHeader +
                   NoteRow("Doom II", "1.9", "25E1459CA71D321525F84628F45CA8CD", "reference",
                           "The one servers expect; demos too.") +
                   NoteRow("Doom II", "1.666", "30e3c2d0350b67bfbf47271970b74b2f", "outdated", note));
    std::string messages;
    ASSERT_EQ(Generate({dir.Path("t.tsv")}, dir.Path("h.ini"), messages, false, dir.Path("n.tsv")), 0)
        << messages;

    const HashList list = ReadHashListFile(dir.Path("h.ini"));
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    ASSERT_EQ(list.games.size(), 1u);
    const std::vector<VersionEntry>& versions = list.games[0].versions;
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0].role, VersionRole::Outdated);
    EXPECT_EQ(versions[0].note.utf8_string(), note);
    EXPECT_EQ(versions[1].role, VersionRole::Reference);
    EXPECT_EQ(versions[1].note.utf8_string(), "The one servers expect; demos too.");
    EXPECT_EQ(versions[2].role, VersionRole::None);
    EXPECT_TRUE(versions[2].note.empty());
    // Without the notes table the list has neither key.
    ASSERT_EQ(Generate({dir.Path("t.tsv")}, dir.Path("plain.ini"), messages), 0) << messages;
    const std::string plain = ReadBytes(dir.Path("plain.ini"));
    EXPECT_EQ(plain.find("role"), std::string::npos);
    EXPECT_EQ(plain.find("note"), std::string::npos);
}

TEST(MakeHashesIni, RefusesAFaultyNotesTableAndWritesNothing)
{
    const std::string md5 = "25e1459ca71d321525f84628f45ca8cd";
    const std::string ok = NoteRow("Doom II", "1.9", md5, "reference", "The one servers expect.");
    const std::string h = kNoteHeader;
    const struct
    {
        const char* fault;
        std::string text;
        const char* message;
    } cases[] = {
        {"role outside the set", h + NoteRow("Doom II", "1.9", md5, "classic", "Fine."),
         "n.tsv: line 2: role 'classic' is none of reference"},
        {"role in other case", h + NoteRow("Doom II", "1.9", md5, "Reference", "Fine."), "role 'Reference'"},
        {"no role", h + NoteRow("Doom II", "1.9", md5, "", "Fine."), "role ''"},
        {"note with a line break", h + NoteRow("Doom II", "1.9", md5, "reference", "One.\rTwo."),
         "note 'One.\\rTwo.' holds '\\r'"},
        {"empty note", h + NoteRow("Doom II", "1.9", md5, "reference", ""), "line 2: empty note"},
        {"note with a variable", h + NoteRow("Doom II", "1.9", md5, "reference", "Costs $5."), "holds '$'"},
        {"note with a quote", h + NoteRow("Doom II", "1.9", md5, "reference", "The \"real\" one."),
         "holds '\"'"},
        {"note with blanks at an end", h + NoteRow("Doom II", "1.9", md5, "reference", "Fine. "), "blanks"},
        {"digest of no release",
         h + ok + NoteRow("Doom II", "1.8", "c236745bb01d89bbb866c8fed81b6f8c", "outdated", "Old."),
         "line 3: digest c236745bb01d89bbb866c8fed81b6f8c is no release of the tables"},
        {"digest twice", h + ok + NoteRow("Doom II", "1.9", md5, "reference", "Again."),
         "line 3: digest 25e1459ca71d321525f84628f45ca8cd has a note on line 2"},
        {"not a digest", h + NoteRow("Doom II", "1.9", "25e1459c", "reference", "Fine."),
         "not 32 hexadecimal"},
        {"label of another release", h + NoteRow("Doom II", "1.666", md5, "reference", "Fine."),
         "Doom II 1.666 is Doom II 1.9 in the tables"},
        {"game of another release", h + NoteRow("Doom", "1.9", md5, "reference", "Fine."),
         "Doom 1.9 is Doom II 1.9 in the tables"},
        {"no source", h + NoteRow("Doom II", "1.9", md5, "reference", "Fine.", " "), "no source"},
        {"no note column", "game\tlabel\tmd5\trole\tsources\nDoom II\t1.9\t" + md5 + "\treference\ts\n",
         "lacks the column(s) note"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        WriteBytes(dir.Path("t.tsv"), kHeader + Row("Doom II", "1.9", md5));
        WriteBytes(dir.Path("n.tsv"), c.text);
        std::string messages;
        EXPECT_EQ(Generate({dir.Path("t.tsv")}, dir.Path("h.ini"), messages, false, dir.Path("n.tsv")), 1);
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        EXPECT_FALSE(FileExists(dir.Path("h.ini")));
    }
}

TEST(MakeHashesIni, CheckFailsOnlyWhenTheListIsStale)
{
    TempDir dir;
    WriteBytes(dir.Path("t.tsv"), kHeader + Row("Doom", "1.9", "1cd63c5ddff1bf8ce844237f580e9cf3"));
    std::string messages;
    ASSERT_EQ(Generate({dir.Path("t.tsv")}, dir.Path("h.ini"), messages), 0) << messages;
    EXPECT_EQ(Generate({dir.Path("t.tsv")}, dir.Path("h.ini"), messages, true), 0) << messages;
    WriteBytes(dir.Path("h.ini"), ReadBytes(dir.Path("h.ini")) + "\n");
    EXPECT_EQ(Generate({dir.Path("t.tsv")}, dir.Path("h.ini"), messages, true), 1);
    EXPECT_NE(messages.find("stale"), std::string::npos) << messages;
}

} // namespace
