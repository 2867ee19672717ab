// Where to look for IWADs: Steam's KeyValues text read on a table of inputs,
// library lists and app manifests in made-up Steam folders, and the places
// listed for made-up environments of both platforms (home, variables and
// registry are the test's own; Steam folders are made in a temporary folder);
// names that aren't ASCII, or not even UTF-8, kept byte for byte; hostile
// Steam files read in bounded time and memory.

#include "keyvalues.h"
#include "search_places.h"
#include "steam_library.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace
{

using Platform = SearchEnvironment::Platform;

// Test paths are UTF-8 text; the code under test takes native ones.
std::filesystem::path Native(const std::string& utf8)
{
    return std::filesystem::u8path(utf8);
}

std::string Utf8(const std::filesystem::path& path)
{
    return path.u8string();
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// A test name from a case's description.
template <typename Case> std::string NameOf(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// --- KeyValues ---------------------------------------------------------------

// The tree on one line: key=text, key{...}, entries joined by ';'.
std::string Flatten(const std::vector<KeyValue>& entries)
{
    std::string out;
    for (const KeyValue& entry : entries)
    {
        if (!out.empty())
            out += ';';
        out += entry.key.utf8_string();
        if (entry.isBlock)
            out += "{" + Flatten(entry.block) + "}";
        else
            out += "=" + entry.text.utf8_string();
    }
    return out;
}

struct ParseCase
{
    const char* name;
    std::string text;
    bool ok;
    std::string tree; // what was read, also before a fault
};

const ParseCase ParseCases[] = {
    {"new library layout, escaped backslashes and quotes",
     R"("libraryfolders"
{
	"0"
	{
		"path"		"C:\\Program Files (x86)\\Steam"
		"label"		""
		"contentid"		"4223370087516357658"
		"apps"
		{
			"2280"		"1234"
		}
	}
	"1"
	{
		"path"		"D:\\Games\\Steam \"Lib\""
	}
}
)",
     true,
     R"(libraryfolders{0{path=C:\Program Files (x86)\Steam;label=;contentid=4223370087516357658;apps{2280=1234}};)"
     R"(1{path=D:\Games\Steam "Lib"}})"},
    {"old library layout",
     R"("LibraryFolders"
{
	"TimeNextStatsReport"		"1561832478"
	"ContentStatsID"		"-158337411110787451"
	"1"		"D:\\SteamLibrary"
}
)",
     true,
     R"(LibraryFolders{TimeNextStatsReport=1561832478;ContentStatsID=-158337411110787451;1=D:\SteamLibrary})"},
    {"comments, and // inside quotes is text",
     "// written by Steam\n\"a\" \"http://x\" // trailing\n\"b\" { // opens\n  \"c\" \"d\"\n}// end", true,
     "a=http://x;b{c=d}"},
    {"unquoted tokens and platform conditions", "a b\nc { d \"e f\" } g h [$WIN32]\n\"i\" \"j\" [!$X360]",
     true, "a=b;c{d=e f};g=h;i=j"},
    {"other escapes; an unknown one is kept", R"("a" "tab\there\nline" "b" "C:\Games\x")", true,
     "a=tab\there\nline;b=C:\\Games\\x"},
    {"byte order mark; a byte that isn't UTF-8 read as Latin-1",
     "\xEF\xBB\xBF\"k\" \"caf\xE9\" \"n\" \"\xC3\xA9\"", true, "k=caf\xC3\xA9;n=\xC3\xA9"},
    {"empty", "", true, ""},
    {"only blanks and a comment", "  // nothing\n\t\r\n", true, ""},
    {"unterminated string", R"("a" "b)", false, ""},
    {"backslash at the very end", "\"a\" \"b\\", false, ""},
    {"unterminated block keeps what it read", R"("a" { "b" "c")", false, "a{b=c}"},
    {"key without a value at the end", R"("a" "b" "c")", false, "a=b"},
    {"key without a value before }", R"("a" { "b" })", false, "a{}"},
    {"} without a block", R"("a" "b" } "c" "d")", false, "a=b"},
    {"block without a key", R"({ "a" "b" })", false, ""},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeyValuesParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(KeyValuesParse, ReadsWhatTheTextHolds)
{
    const ParseCase& c = GetParam();
    const KeyValues read = ParseKeyValues(c.text);
    EXPECT_EQ(read.ok, c.ok);
    EXPECT_EQ(Flatten(read.entries), c.tree);
    EXPECT_EQ(read.problem.empty(), c.ok) << read.problem;
}

INSTANTIATE_TEST_SUITE_P(Table, KeyValuesParse, testing::ValuesIn(ParseCases), NameOf<ParseCase>);

std::string Nested(int depth, bool closed)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "\"k\" { ";
    text += "\"leaf\" \"x\" ";
    if (closed)
        text += std::string(static_cast<size_t>(depth), '}');
    return text;
}

TEST(KeyValuesDepth, TheLimitIsReachedButNotPassed)
{
    EXPECT_TRUE(ParseKeyValues(Nested(KeyValues::MaxDepth, true)).ok);

    const KeyValues deeper = ParseKeyValues(Nested(KeyValues::MaxDepth + 1, true));
    EXPECT_FALSE(deeper.ok);
    EXPECT_NE(deeper.problem.Find("nested"), wxNOT_FOUND) << deeper.problem;
}

TEST(KeyValuesDepth, HugeNestingFailsWithoutExhaustingTheStack)
{
    for (const bool closed : {true, false})
    {
        const KeyValues read = ParseKeyValues(Nested(200000, closed));
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.problem.empty());
    }
}

TEST(KeyValuesFile, AFileOfTheLimitIsReadOneByteMoreIsRefused)
{
    TempDir dir;
    std::string text = "\"a\" \"b\"";
    text.resize(KeyValues::MaxBytes, ' ');
    const KeyValues atLimit = ReadKeyValuesFile(Native(dir.Write("limit.vdf", text)));
    EXPECT_TRUE(atLimit.ok) << atLimit.problem;
    EXPECT_EQ(Flatten(atLimit.entries), "a=b");

    const KeyValues over = ReadKeyValuesFile(Native(dir.Write("over.vdf", text + " ")));
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(over.entries.empty());
    EXPECT_FALSE(over.problem.empty());

    EXPECT_FALSE(ReadKeyValuesFile(Native(dir.Path("missing.vdf"))).ok);
}

// 1 MiB of "[ ": each '[' opens a platform condition that no ']' closes.
std::string Brackets()
{
    std::string text;
    for (size_t i = 0; i < KeyValues::MaxBytes / 2; ++i)
        text += "[ ";
    return text;
}

// The libraries of a libraryfolders.vdf in the old layout, as unquoted
// tokens: 70,000 fit in 1 MiB.
std::string LibraryList(const std::vector<std::string>& paths)
{
    std::string text = "libraryfolders {\n";
    for (size_t i = 0; i < paths.size(); ++i)
        text += std::to_string(i + 1) + " " + paths[i] + "\n";
    return text + "}\n";
}

std::vector<std::string> NumberedPaths(size_t first, size_t last)
{
    std::vector<std::string> paths;
    for (size_t n = first; n <= last; ++n)
        paths.push_back("/" + std::to_string(n));
    return paths;
}

// Texts as large as a Steam file may be, made to cost the most: each is read
// whole, in time and memory in step with its size (were it not, the test
// would run into its time limit).
TEST(KeyValuesHostile, LargeTextsAreReadWhole)
{
    struct Case
    {
        const char* name;
        std::string text;
        size_t entries; // at the top
        std::string first, last;
    };
    const Case cases[] = {
        {"1 MiB of '[ '", Brackets(), KeyValues::MaxBytes / 4, "[=[", "[=["},
        {"'[ ' up to one ']' at the end: one condition", Brackets() + "] \"a\" \"b\"", 1, "a=b", "a=b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const KeyValues read = ParseKeyValues(c.text);
        EXPECT_TRUE(read.ok) << read.problem;
        ASSERT_EQ(read.entries.size(), c.entries);
        EXPECT_EQ(Flatten({read.entries.front()}), c.first);
        EXPECT_EQ(Flatten({read.entries.back()}), c.last);
    }
    const KeyValues libraries = ParseKeyValues(LibraryList(NumberedPaths(1, 70000)));
    EXPECT_TRUE(libraries.ok) << libraries.problem;
    ASSERT_EQ(libraries.entries.size(), 1u);
    ASSERT_EQ(libraries.entries[0].block.size(), 70000u);
    EXPECT_EQ(libraries.entries[0].block.back().raw, "/70000");
}

// --- Steam library folders ----------------------------------------------------

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void MakeFolders(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::u8path(path));
}

struct LibraryCase
{
    const char* name;
    const char* config;    // <root>/config/libraryfolders.vdf, or null
    const char* steamapps; // <root>/steamapps/libraryfolders.vdf, or null
    std::vector<std::string> expected;
};

const LibraryCase LibraryCases[] = {
    {"no file: the root alone", nullptr, nullptr, {"$ROOT"}},
    {"new layout: the root once, each library once",
     R"("libraryfolders" { "contentstatsid" "9" "0" { "path" "$ROOT" } "1" { "path" "$LIB" } "2" { "path" "$LIB/" } })",
     nullptr,
     {"$ROOT", "$LIB"}},
    {"old layout, which leaves the root out",
     nullptr,
     R"("LibraryFolders" { "TimeNextStatsReport" "1561832478" "ContentStatsID" "-1" "1" "$LIB" "2" "$OLD" })",
     {"$ROOT", "$LIB", "$OLD"}},
    {"new layout in the old place",
     nullptr,
     R"("libraryfolders" { "1" { "path" "$LIB" } })",
     {"$ROOT", "$LIB"}},
    {"the new file wins",
     R"("libraryfolders" { "1" { "path" "$LIB" } })",
     R"("LibraryFolders" { "1" "$OLD" })",
     {"$ROOT", "$LIB"}},
    {"a broken new file gives way to the old one",
     "garbage {",
     R"("LibraryFolders" { "1" "$OLD" })",
     {"$ROOT", "$OLD"}},
    {"a file cut short still names what it holds",
     R"("libraryfolders" { "1" { "path" "$LIB" } "2" { "pa)",
     nullptr,
     {"$ROOT", "$LIB"}},
    {"entries without a usable path are skipped",
     R"("libraryfolders" { "1" { "path" { } } "2" { "path" "" } "3" { "label" "x" } "x" "$OLD" })",
     nullptr,
     {"$ROOT"}},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const LibraryCase& c, std::ostream* out)
{
    *out << c.name;
}

class SteamLibraries : public testing::TestWithParam<LibraryCase>
{
};

TEST_P(SteamLibraries, RootThenTheFilesLibraries)
{
    const LibraryCase& c = GetParam();
    TempDir dir;
    const std::string root = dir.Path("Steam");
    auto fill = [&](const char* text)
    {
        return Replace(Replace(Replace(text, "$ROOT", root), "$LIB", dir.Path("Library")), "$OLD",
                       dir.Path("Old"));
    };
    MakeFolders(root + "/config");
    MakeFolders(root + "/steamapps");
    if (c.config)
        dir.Write("Steam/config/libraryfolders.vdf", fill(c.config));
    if (c.steamapps)
        dir.Write("Steam/steamapps/libraryfolders.vdf", fill(c.steamapps));

    std::vector<std::string> expected;
    for (const std::string& path : c.expected)
        expected.push_back(fill(path.c_str()));
    std::vector<std::string> got;
    for (const std::filesystem::path& folder : SteamLibraryFolders(Native(root + "/")))
        got.push_back(Utf8(folder));
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SteamLibraries, testing::ValuesIn(LibraryCases), NameOf<LibraryCase>);

TEST(SteamAppManifest, InstallDirIsAPlainFolderName)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"("AppState" { "appid" "1148590" "installdir" "DOOM 64" })", "DOOM 64"},
        {R"("appstate" { "InstallDir" "Doom64" })", "Doom64"},
        {R"("AppState" { "installdir" "../../etc" })", ""},
        {R"("AppState" { "installdir" "a/b" })", ""},
        {R"("AppState" { "installdir" "a\\b" })", ""},
        {R"("AppState" { "installdir" { } })", ""},
        {R"("Other" { "installdir" "x" })", ""},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        MakeFolders(dir.Path("steamapps"));
        dir.Write("steamapps/appmanifest_1148590.acf", c.first);
        EXPECT_EQ(Utf8(SteamAppInstallDir(Native(dir.Path("")), "1148590")), c.second) << c.first;
    }
    TempDir empty;
    EXPECT_TRUE(SteamAppInstallDir(Native(empty.Path("")), "1148590").empty());
}

TEST(SteamLibraries, OneFileGivesAtMostTheLimitAndSaysWhenItNamesMore)
{
    const std::vector<std::string> limit = NumberedPaths(1, MaxSteamLibraries);
    std::vector<std::string> twice = limit;
    twice.insert(twice.end(), limit.begin(), limit.end());
    struct Case
    {
        const char* name;
        std::vector<std::string> paths;
        bool overfull;
    };
    const Case cases[] = {
        {"as many as the limit", limit, false},
        {"as many, each named twice", twice, false},
        {"70,000 in 1 MiB", NumberedPaths(1, 70000), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeFolders(dir.Path("Steam/config"));
        const std::string text = LibraryList(c.paths);
        ASSERT_LE(text.size(), KeyValues::MaxBytes);
        const std::string file = dir.Write("Steam/config/libraryfolders.vdf", text);

        std::vector<std::filesystem::path> overfull;
        const std::vector<std::filesystem::path> folders =
            SteamLibraryFolders(Native(dir.Path("Steam")), &overfull);
        ASSERT_EQ(folders.size(), 1 + MaxSteamLibraries);
        EXPECT_EQ(Utf8(folders[0]), dir.Path("Steam"));
        EXPECT_EQ(Utf8(folders[1]), "/1");
        EXPECT_EQ(Utf8(folders.back()), "/" + std::to_string(MaxSteamLibraries));
        ASSERT_EQ(overfull.size(), c.overfull ? 1u : 0u);
        if (c.overfull)
        {
            EXPECT_EQ(Utf8(overfull[0]), file);
        }
    }
}

// --- Search places ---------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> Listed(const std::vector<SearchPlace>& places)
{
    std::vector<std::pair<std::string, std::string>> listed;
    for (const SearchPlace& place : places)
        listed.emplace_back(Utf8(place.folder), place.label.utf8_string());
    return listed;
}

const SearchPlace* Find(const std::vector<SearchPlace>& places, const std::string& folder)
{
    for (const SearchPlace& place : places)
    {
        if (Utf8(place.folder) == folder)
            return &place;
    }
    return nullptr;
}

void ExpectNoDuplicates(const std::vector<SearchPlace>& places, Platform platform)
{
    std::set<std::string> seen;
    for (const SearchPlace& place : places)
    {
        const std::string folder = Utf8(place.folder);
        const std::string key =
            platform == Platform::Windows ? wxString::FromUTF8(folder).Lower().utf8_string() : folder;
        EXPECT_TRUE(seen.insert(key).second) << "listed twice: " << place.folder;
        EXPECT_FALSE(place.folder.empty());
        EXPECT_FALSE(place.recursive) << place.folder;
    }
}

SearchEnvironment Environment(Platform platform, const std::string& home,
                              const std::map<std::string, std::string>& variables = {})
{
    SearchEnvironment env;
    env.platform = platform;
    env.home = Native(home);
    for (const auto& variable : variables)
        env.variables[variable.first] = Native(variable.second);
    return env;
}

std::vector<std::pair<std::string, std::string>> FirstListed(const SearchEnvironment& env, size_t count)
{
    const std::vector<SearchPlace> places = StandardSearchPlaces(env);
    ExpectNoDuplicates(places, env.platform);
    auto listed = Listed(places);
    if (listed.size() > count)
        listed.resize(count);
    return listed;
}

TEST(SearchPlaces, DoomWadPathEntriesInOrderOnceEmptyOnesSkipped)
{
    const std::vector<std::pair<std::string, std::string>> unix = {
        {"/d", "DOOMWADDIR"}, {"/a", "DOOMWADPATH"}, {"/b", "DOOMWADPATH"}, {"/d/e", "DOOMWADPATH"}};
    EXPECT_EQ(FirstListed(Environment(Platform::Unix, "/home/u",
                                      {{"DOOMWADDIR", "/d/"}, {"DOOMWADPATH", ":/a::/b//:/a:/d:/d/e"}}),
                          4),
              unix);

    // Drive letters hold ':' and Windows ignores case.
    const std::vector<std::pair<std::string, std::string>> windows = {
        {"C:\\d", "DOOMWADDIR"}, {"C:\\a", "DOOMWADPATH"}, {"D:\\b", "DOOMWADPATH"}, {"E:\\", "DOOMWADPATH"}};
    EXPECT_EQ(
        FirstListed(Environment(Platform::Windows, "C:\\Users\\u",
                                {{"DOOMWADDIR", "C:\\d"}, {"DOOMWADPATH", "C:\\a;;D:/b/;c:\\A;E:\\;c:/D"}}),
                    4),
        windows);
}

TEST(SearchPlaces, AnEntryNamingAFileGivesItsFolder)
{
    TempDir dir;
    MakeFolders(dir.Path("wads"));
    const std::string wad = dir.Write("wads/doom2.wad", "IWAD");
    MakeFolders(dir.Path("more"));

    // The host's platform: the entries are real paths here.
    const Platform platform = SearchEnvironment::FromSystem().platform;
    const bool windows = platform == Platform::Windows;
    auto native = [&](std::string path) { return windows ? Replace(path, "/", "\\") : path; };
    const std::string list =
        wad + (windows ? ";" : ":") + dir.Path("more") + (windows ? ";" : ":") + dir.Path("wads");

    const std::vector<std::pair<std::string, std::string>> expected = {
        {native(dir.Path("wads")), "DOOMWADPATH"}, {native(dir.Path("more")), "DOOMWADPATH"}};
    EXPECT_EQ(FirstListed(Environment(platform, "", {{"DOOMWADPATH", list}}), 2), expected);
}

struct XdgCase
{
    const char* name;
    std::map<std::string, std::string> variables;
    std::vector<std::pair<std::string, std::string>> first;
};

const char* const GamesFolder = "your games folder";
const char* const ByPackage = "installed by a package";
const char* const ForAllUsers = "installed for all users";

const XdgCase XdgCases[] = {
    {"unset: the defaults",
     {},
     {{"/home/u/.local/share/games/doom", GamesFolder},
      {"/home/u/.local/share/doom", GamesFolder},
      {"/usr/local/share/games/doom", ForAllUsers},
      {"/usr/share/games/doom", ByPackage},
      {"/usr/local/share/doom", ForAllUsers},
      {"/usr/share/doom", ByPackage},
      {"/usr/local/share/games/doom3bfg/base/wads", ForAllUsers},
      {"/usr/share/games/doom3bfg/base/wads", ByPackage},
      {"/home/u/.config/gzdoom", "GZDoom's folder"}}},
    {"set: relative and empty entries ignored; the distributions' folders still follow",
     {{"XDG_DATA_HOME", "/xdg/home/"}, {"XDG_DATA_DIRS", "/one:relative/two::/usr/share/"}},
     {{"/xdg/home/games/doom", GamesFolder},
      {"/xdg/home/doom", GamesFolder},
      {"/one/games/doom", ForAllUsers},
      {"/usr/share/games/doom", ByPackage},
      {"/one/doom", ForAllUsers},
      {"/usr/share/doom", ByPackage},
      {"/one/games/doom3bfg/base/wads", ForAllUsers},
      {"/usr/share/games/doom3bfg/base/wads", ByPackage},
      {"/usr/local/share/games/doom", ForAllUsers},
      {"/usr/local/share/doom", ForAllUsers},
      {"/home/u/.config/gzdoom", "GZDoom's folder"}}},
    {"only relative values: the defaults",
     {{"XDG_DATA_HOME", "relative"}, {"XDG_DATA_DIRS", "a:b"}},
     {{"/home/u/.local/share/games/doom", GamesFolder},
      {"/home/u/.local/share/doom", GamesFolder},
      {"/usr/local/share/games/doom", ForAllUsers},
      {"/usr/share/games/doom", ByPackage}}},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const XdgCase& c, std::ostream* out)
{
    *out << c.name;
}

class XdgPlaces : public testing::TestWithParam<XdgCase>
{
};

TEST_P(XdgPlaces, ComeFirstOnUnixWhenNoDoomVariableIsSet)
{
    const XdgCase& c = GetParam();
    EXPECT_EQ(FirstListed(Environment(Platform::Unix, "/home/u", c.variables), c.first.size()), c.first);
}

INSTANTIATE_TEST_SUITE_P(Table, XdgPlaces, testing::ValuesIn(XdgCases), NameOf<XdgCase>);

// Each place with its folder beside it, as the window and corvane-identify
// show it: the home as ~ (only where a folder is in it), every other folder
// whole.
TEST(SearchPlaces, AreShownInAPlayersWordsWithTheFolderBeside)
{
    const std::vector<SearchPlace> places =
        StandardSearchPlaces(Environment(Platform::Unix, "/home/u/",
                                         {{"DOOMWADDIR", "/home/u"},
                                          {"DOOMWADPATH", "/home/user2/wads:/home/u/wads"},
                                          {"XDG_DATA_DIRS", "/opt/share:/usr/share"}}));
    const std::pair<const char*, const char*> expected[] = {
        {"/home/u", "DOOMWADDIR (~)"},
        {"/home/user2/wads", "DOOMWADPATH (/home/user2/wads)"},
        {"/home/u/wads", "DOOMWADPATH (~/wads)"},
        {"/home/u/.local/share/games/doom", "your games folder (~/.local/share/games/doom)"},
        {"/opt/share/games/doom", "installed for all users (/opt/share/games/doom)"},
        {"/usr/share/games/doom", "installed by a package (/usr/share/games/doom)"},
        {"/usr/local/share/doom", "installed for all users (/usr/local/share/doom)"},
        {"/home/u/.config/gzdoom", "GZDoom's folder (~/.config/gzdoom)"},
        {"/home/u/.var/app/io.github.fabiangreffrath.Doom/data/wads",
         "Crispy Doom (Flatpak) (~/.var/app/io.github.fabiangreffrath.Doom/data/wads)"},
        {"/home/u/.var/app/com.doomretro.DOOM-Retro/.config/doomretro",
         "DOOM Retro (Flatpak) (~/.var/app/com.doomretro.DOOM-Retro/.config/doomretro)"},
        {"/home/u/.steam/steam/steamapps/common/Ultimate Doom/base",
         "Steam library: Ultimate Doom (~/.steam/steam/steamapps/common/Ultimate Doom/base)"},
    };
    for (const auto& place : expected)
    {
        const SearchPlace* found = Find(places, place.first);
        ASSERT_NE(found, nullptr) << place.first;
        EXPECT_EQ(found->shown.utf8_string(), place.second);
        EXPECT_TRUE(found->shown.StartsWith(found->label + " (")) << found->shown;
    }
}

// The tests' made-up system: the system's own places move under the root
// given, and nothing else does; labels stay.
TEST(SearchPlaces, TheSystemRootHoldsTheSystemsOwnPlacesOnly)
{
    SearchEnvironment env = Environment(Platform::Unix, "/home/u", {{"DOOMWADDIR", "/wads"}});
    env.systemRoot = Native("/made-up/");
    const std::vector<SearchPlace> places = StandardSearchPlaces(env);
    ExpectNoDuplicates(places, Platform::Unix);
    for (const SearchPlace& place : places)
    {
        const std::string folder = Utf8(place.folder);
        EXPECT_TRUE(StartsWith(folder, "/made-up/usr/") || StartsWith(folder, "/home/u/") ||
                    folder == "/wads")
            << folder;
    }
    const SearchPlace* packaged = Find(places, "/made-up/usr/share/games/doom");
    ASSERT_NE(packaged, nullptr);
    EXPECT_EQ(packaged->shown.utf8_string(), "installed by a package (/made-up/usr/share/games/doom)");
    const SearchPlace* local = Find(places, "/made-up/usr/local/share/doom");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->label.utf8_string(), ForAllUsers);

    // XDG_DATA_DIRS, once set, is the player's: not moved.
    env.variables["XDG_DATA_DIRS"] = Native("/usr/share");
    EXPECT_NE(Find(StandardSearchPlaces(env), "/usr/share/games/doom"), nullptr);
}

TEST(SearchPlaces, UnixListsFlatpakAndSteamUnderHomeAndNothingOfWindows)
{
    bool registryRead = false;
    SearchEnvironment env = Environment(Platform::Unix, "/home/u");
    env.registry = [&](const wxString&, const wxString&)
    {
        registryRead = true;
        return wxString("C:\\x");
    };
    const std::vector<SearchPlace> places = StandardSearchPlaces(env);
    ExpectNoDuplicates(places, env.platform);
    EXPECT_FALSE(registryRead);
    for (const char* folder :
         {"/home/u/.var/app/org.zdoom.GZDoom/.config/gzdoom",
          "/home/u/.var/app/io.github.fabiangreffrath.Doom/data/wads",
          "/home/u/.var/app/io.github.fabiangreffrath.Doom/data/games/doom",
          "/home/u/.steam/steam/steamapps/common/Ultimate Doom/base",
          "/home/u/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/Doom 2/base"})
        EXPECT_NE(Find(places, folder), nullptr) << folder;
    for (const SearchPlace& place : places)
    {
        EXPECT_TRUE(StartsWith(Utf8(place.folder), "/")) << place.folder;
        EXPECT_FALSE(place.label.StartsWith("GOG")) << place.label;
    }

    // Without a home, nothing is made up from an empty one.
    for (const SearchPlace& place : StandardSearchPlaces(Environment(Platform::Unix, "")))
    {
        EXPECT_FALSE(StartsWith(Utf8(place.folder), "/.")) << place.folder;
        EXPECT_FALSE(place.label.StartsWith("Steam")) << place.folder;
    }
}

// Relative folders under a library's steamapps/common, from the places the
// environment lists for that library.
std::set<std::string> SteamGameFolders(const std::vector<SearchPlace>& places, const std::string& library)
{
    std::set<std::string> found;
    const std::string prefix = library + "/steamapps/common/";
    for (const SearchPlace& place : places)
    {
        const std::string folder = Utf8(place.folder);
        if (folder.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string relative = folder.substr(prefix.size());
        // Shown beside the folder, the label leaves out the library and the subfolder.
        EXPECT_EQ(place.label.utf8_string(), "Steam library: " + relative.substr(0, relative.find('/')));
        EXPECT_TRUE(place.shown.EndsWith("/steamapps/common/" + wxString::FromUTF8(relative) + ")"))
            << place.shown;
        found.insert(relative);
    }
    return found;
}

TEST(SearchPlaces, EverySteamLibraryGetsTheGamesFolders)
{
    TempDir home;
    const std::string root = home.Path(".local/share/Steam");
    const std::string second = home.Path("Games/Second Library");
    MakeFolders(root + "/config");
    MakeFolders(second + "/steamapps");
    home.Write(".local/share/Steam/config/libraryfolders.vdf", "\"libraryfolders\" { \"0\" { \"path\" \"" +
                                                                   root + "\" } \"1\" { \"path\" \"" +
                                                                   second + "\" } }");
    // The manifests of the second library name Doom 64's folder and move Doom II's.
    home.Write("Games/Second Library/steamapps/appmanifest_1148590.acf",
               R"("AppState" { "installdir" "DOOM 64" })");
    home.Write("Games/Second Library/steamapps/appmanifest_2300.acf",
               R"("AppState" { "installdir" "Doom II" })");

    const std::vector<SearchPlace> places = StandardSearchPlaces(Environment(Platform::Unix, home.Path("")));
    ExpectNoDuplicates(places, Platform::Unix);

    const std::set<std::string> first = SteamGameFolders(places, root);
    for (const char* folder :
         {"Ultimate Doom/base", "Ultimate Doom/base/doom2", "Ultimate Doom/rerelease", "Doom 2/base",
          "Doom 2/masterbase/doom2", "Final Doom/base", "Master Levels of Doom/doom2",
          "DOOM 3 BFG Edition/base/wads", "Heretic Shadow of the Serpent Riders/base", "Hexen/base",
          "Hexen Deathkings of the Dark Citadel/base", "Strife", "Heretic + Hexen/dos/base/hexendk",
          "DOOMEternal/base/classicwads"})
        EXPECT_EQ(first.count(folder), 1u) << folder;
    EXPECT_EQ(first.count("DOOM 64"), 0u) << "only a manifest names Doom 64's folder";

    std::set<std::string> expectedSecond;
    for (const std::string& folder : first)
        expectedSecond.insert(folder.compare(0, 7, "Doom 2/") == 0 ? "Doom II/" + folder.substr(7) : folder);
    expectedSecond.insert("DOOM 64");
    EXPECT_EQ(SteamGameFolders(places, second), expectedSecond);
}

TEST(SearchPlaces, LinksToOneFolderGiveItOnce)
{
    if (SearchEnvironment::FromSystem().platform == Platform::Windows)
        GTEST_SKIP() << "symbolic links are a Unix matter here";
    TempDir home;
    const std::string root = home.Path(".local/share/Steam");
    MakeFolders(root + "/steamapps/common/Ultimate Doom/base");
    MakeFolders(home.Path(".steam"));
    MakeFolders(home.Path("wads"));
    const std::pair<std::string, std::string> links[] = {{root, home.Path(".steam/steam")},
                                                         {"../.local/share/Steam", home.Path(".steam/root")},
                                                         {home.Path("wads"), home.Path("wadlink")}};
    for (const auto& link : links)
    {
        std::error_code error;
        std::filesystem::create_directory_symlink(link.first, link.second, error);
        ASSERT_FALSE(error) << link.second << ": " << error.message();
    }

    SearchEnvironment env =
        Environment(Platform::Unix, home.Path(""),
                    {{"DOOMWADDIR", home.Path("wads")}, {"DOOMWADPATH", home.Path("wadlink")}});
    auto underLinks = [&](const std::vector<SearchPlace>& places)
    {
        size_t count = 0;
        for (const SearchPlace& place : places)
        {
            const std::string folder = Utf8(place.folder);
            if (folder.rfind(home.Path(".steam/"), 0) == 0 || folder.rfind(home.Path("wadlink"), 0) == 0)
                ++count;
        }
        return count;
    };

    // Told apart by their spelling alone they are listed again...
    EXPECT_GT(underLinks(StandardSearchPlaces(env)), 0u);
    // ...and not once links are resolved; the real folders stay.
    env.resolveLinks = true;
    const std::vector<SearchPlace> places = StandardSearchPlaces(env);
    EXPECT_EQ(underLinks(places), 0u);
    EXPECT_NE(Find(places, root + "/steamapps/common/Ultimate Doom/base"), nullptr);
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(Utf8(places.front().folder), home.Path("wads"));
}

// A registry that answers from a table, ignoring case as Windows does.
class FakeRegistry
{
public:
    FakeRegistry(std::initializer_list<std::pair<std::pair<const char*, const char*>, const char*>> values)
    {
        for (const auto& value : values)
            m_values[{wxString(value.first.first).Lower(), wxString(value.first.second).Lower()}] =
                value.second;
    }

    wxString operator()(const wxString& key, const wxString& value) const
    {
        const auto found = m_values.find({key.Lower(), value.Lower()});
        return found == m_values.end() ? wxString() : found->second;
    }

private:
    std::map<std::pair<wxString, wxString>, wxString> m_values;
};

TEST(SearchPlaces, WindowsPlacesComeFromTheRegistry)
{
    SearchEnvironment env =
        Environment(Platform::Windows, "C:\\Users\\u", {{"ProgramFiles(x86)", "C:\\Program Files (x86)"}});
    env.registry = FakeRegistry({
        {{"HKCU\\Software\\Valve\\Steam", "SteamPath"}, "d:/games/steam"},
        // The same root spelled as Windows writes it.
        {{"HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"}, "D:\\Games\\Steam\\"},
        {{"HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App 2290",
          "InstallLocation"},
         "E:\\SteamLibrary\\steamapps\\common\\Final Doom"},
        {{"HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1435848814", "PATH"}, "C:\\GOG Games\\DOOM II"},
        {{"HKLM\\SOFTWARE\\GOG.com\\Games\\1435827232", "path"}, "C:\\GOG Games\\DOOM\\"},
        {{"HKLM\\SOFTWARE\\WOW6432Node\\Bethesda Softworks\\Bethesda.net", "installLocation"},
         "C:\\Bethesda.net Launcher"},
        {{"HKLM\\SOFTWARE\\WOW6432Node\\Activision\\DOOM Collector's Edition\\v1.0", "INSTALLPATH"},
         "C:\\Program Files\\DOOM Collector's Edition"},
        {{"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Doom II for Windows 95",
          "UninstallString"},
         "C:\\DOOM2\\UNINSTL.EXE /S C:\\DOOM2"},
        {{"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Final Doom for Windows 95",
          "UninstallString"},
         "C:\\other.exe"},
    });
    const std::vector<SearchPlace> places = StandardSearchPlaces(env);
    ExpectNoDuplicates(places, Platform::Windows);

    const std::pair<const char*, const char*> expected[] = {
        {"d:\\games\\steam\\steamapps\\common\\Ultimate Doom\\base", "Steam library: Ultimate Doom"},
        {"d:\\games\\steam\\steamapps\\common\\Heretic + Hexen\\dos\\base\\hexen",
         "Steam library: Heretic + Hexen"},
        {"C:\\Program Files (x86)\\Steam\\steamapps\\common\\Doom 2\\base", "Steam library: Doom 2"},
        // From Steam's uninstall entry: the folder's name, as the library shows it.
        {"E:\\SteamLibrary\\steamapps\\common\\Final Doom\\base", "Steam library: Final Doom"},
        {"C:\\GOG Games\\DOOM II\\doom2", "GOG: Doom II + Master Levels"},
        {"C:\\GOG Games\\DOOM II\\master\\wads", "GOG: Doom II + Master Levels"},
        {"C:\\GOG Games\\DOOM", "GOG: The Ultimate Doom"},
        {"C:\\Bethesda.net Launcher\\games\\DOOM_II_Classic_2019\\rerelease\\DOOM II_Data\\StreamingAssets",
         "Bethesda.net: DOOM II"},
        {"C:\\Program Files\\DOOM Collector's Edition\\Doom2", "CD release: Doom Collector's Edition"},
        {"C:\\DOOM2", "CD release: Doom II for Windows 95"},
    };
    for (const auto& place : expected)
    {
        const SearchPlace* found = Find(places, place.first);
        ASSERT_NE(found, nullptr) << place.first;
        EXPECT_EQ(found->label.utf8_string(), place.second);
    }
    for (const SearchPlace& place : places)
    {
        EXPECT_FALSE(place.label.EndsWith("Final Doom for Windows 95")) << place.folder;
        EXPECT_FALSE(StartsWith(Utf8(place.folder), "/")) << place.folder;
        EXPECT_EQ(Utf8(place.folder).find('/'), std::string::npos) << place.folder;
        EXPECT_TRUE(place.label.StartsWith("Steam library: ") || place.label.StartsWith("GOG: ") ||
                    place.label.StartsWith("Bethesda.net: ") || place.label.StartsWith("CD release: "))
            << place.label;
        // The folder whole beside it, its backslashes single: no home as ~ on Windows.
        EXPECT_EQ(place.shown.utf8_string(), place.label.utf8_string() + " (" + Utf8(place.folder) + ")");
    }
}

TEST(SearchPlaces, WindowsWithoutRegistryStillHasSteamsDefaultFolder)
{
    const std::vector<SearchPlace> places = StandardSearchPlaces(Environment(Platform::Windows, ""));
    ExpectNoDuplicates(places, Platform::Windows);
    EXPECT_NE(Find(places, "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Ultimate Doom\\base"),
              nullptr);
    for (const SearchPlace& place : places)
    {
        EXPECT_TRUE(place.label.StartsWith("Steam library: ")) << place.label;
        EXPECT_TRUE(place.shown.Contains(" (C:\\Program Files (x86)\\Steam\\steamapps\\common\\"))
            << place.shown;
    }
}

TEST(SearchPlaces, AnOverfullSteamFileGivesTheLimitAndANote)
{
    TempDir home;
    MakeFolders(home.Path(".local/share/Steam/config"));
    const std::string file =
        home.Write(".local/share/Steam/config/libraryfolders.vdf", LibraryList(NumberedPaths(1, 70000)));

    std::vector<SearchNote> notes;
    const std::vector<SearchPlace> places =
        StandardSearchPlaces(Environment(Platform::Unix, home.Path("")), &notes);
    ExpectNoDuplicates(places, Platform::Unix);
    const std::string last = "/" + std::to_string(MaxSteamLibraries);
    EXPECT_NE(Find(places, last + "/steamapps/common/Ultimate Doom/base"), nullptr);
    EXPECT_EQ(
        Find(places, "/" + std::to_string(MaxSteamLibraries + 1) + "/steamapps/common/Ultimate Doom/base"),
        nullptr);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(Utf8(notes[0].file), file);
    EXPECT_EQ(notes[0].text.utf8_string(), "names more than 1000 libraries; the first 1000 are searched");

    notes.clear();
    StandardSearchPlaces(Environment(Platform::Unix, "/home/u"), &notes);
    EXPECT_TRUE(notes.empty());
}

TEST(SearchPlaces, SteamFilesOfBracketsGiveTheDefaultFolders)
{
    TempDir home;
    const std::string root = ".local/share/Steam";
    MakeFolders(home.Path(root + "/config"));
    MakeFolders(home.Path(root + "/steamapps"));
    const std::string brackets = Brackets();
    for (const char* file :
         {"config/libraryfolders.vdf", "steamapps/libraryfolders.vdf", "steamapps/appmanifest_2280.acf",
          "steamapps/appmanifest_2300.acf", "steamapps/appmanifest_1148590.acf"})
        home.Write(root + "/" + file, brackets);

    const std::vector<SearchPlace> places = StandardSearchPlaces(Environment(Platform::Unix, home.Path("")));
    const std::set<std::string> folders = SteamGameFolders(places, home.Path(root));
    EXPECT_EQ(folders.count("Ultimate Doom/base"), 1u);
    EXPECT_EQ(folders.count("Doom 2/base"), 1u);
    EXPECT_EQ(folders.count("DOOM 64"), 0u);
}

// --- Names that aren't ASCII ---------------------------------------------------

// A file written under a native name.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    ASSERT_TRUE(out) << path;
}

struct NameCase
{
    const char* name;
    std::string bytes; // of a folder's name
    std::string shown; // that name as it is shown
    bool unixOnly;     // Windows names are wide text: any is UTF-8
};

const NameCase NameCases[] = {
    {"UTF-8", "jos\xC3\xA9 \xD0\x96", "jos\xC3\xA9 \xD0\x96", false},
    // As corvane-identify shows the byte in a path.
    {"Latin-1, which isn't UTF-8", "jos\xE9", "jos\\xe9", true},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class NamesNotAscii : public testing::TestWithParam<NameCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().unixOnly && SearchEnvironment::FromSystem().platform == Platform::Windows)
            GTEST_SKIP() << "names on Windows are wide text";
    }
};

// The home, the variables, and the library and folder names in Steam's
// files: each place is the name's bytes; only what is shown has the name as
// text.
TEST_P(NamesNotAscii, ArePlacesByteForByte)
{
    const NameCase& c = GetParam();
    TempDir dir;
    const std::string home = dir.Path(c.bytes);
    const std::string library = dir.Path("lib " + c.bytes);
    MakeFolders(home + "/.local/share/Steam/config");
    MakeFolders(library + "/steamapps");
    WriteFile(home + "/.local/share/Steam/config/libraryfolders.vdf",
              "\"libraryfolders\" { \"1\" { \"path\" \"" + library + "\" } }");
    WriteFile(library + "/steamapps/appmanifest_2300.acf",
              "\"AppState\" { \"installdir\" \"Doom " + c.bytes + "\" }");

    const std::vector<SearchPlace> places =
        StandardSearchPlaces(Environment(Platform::Unix, home,
                                         {{"DOOMWADDIR", home + "/waddir"},
                                          // Not under home: a Windows host's drive letter would split the
                                          // list, and make the folder relative to a Unix place list.
                                          {"DOOMWADPATH", "/ascii/a:/" + c.bytes + "/wads:/ascii/b"},
                                          {"XDG_DATA_HOME", "/" + c.bytes + "/xdg"}}));
    ExpectNoDuplicates(places, Platform::Unix);
    const std::pair<std::string, std::string> expected[] = {
        {home + "/waddir", "DOOMWADDIR (~/waddir)"},
        {"/ascii/a", "DOOMWADPATH (/ascii/a)"},
        {"/" + c.bytes + "/wads", "DOOMWADPATH (/" + c.shown + "/wads)"},
        {"/ascii/b", "DOOMWADPATH (/ascii/b)"},
        {"/" + c.bytes + "/xdg/games/doom", "your games folder (/" + c.shown + "/xdg/games/doom)"},
        {home + "/.config/gzdoom", "GZDoom's folder (~/.config/gzdoom)"},
        {home + "/.var/app/org.zdoom.GZDoom/.config/gzdoom",
         "GZDoom (Flatpak) (~/.var/app/org.zdoom.GZDoom/.config/gzdoom)"},
        {home + "/.local/share/Steam/steamapps/common/Ultimate Doom/base",
         "Steam library: Ultimate Doom (~/.local/share/Steam/steamapps/common/Ultimate Doom/base)"},
        {library + "/steamapps/common/Doom " + c.bytes + "/base",
         "Steam library: Doom " + c.shown + " (" + dir.Path("lib " + c.shown) + "/steamapps/common/Doom " +
             c.shown + "/base)"},
    };
    for (const auto& place : expected)
    {
        const SearchPlace* found = Find(places, place.first);
        ASSERT_NE(found, nullptr) << place.second;
        EXPECT_EQ(found->shown.utf8_string(), place.second);
    }
    EXPECT_EQ(Utf8(places.front().folder), home + "/waddir");
}

INSTANTIATE_TEST_SUITE_P(Table, NamesNotAscii, testing::ValuesIn(NameCases), NameOf<NameCase>);

// Sets an environment variable, as the system holds it, for the time of a test.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::filesystem::path& value) : m_name(name)
    {
#ifdef _WIN32
        m_wide = Native(name).native();
        const DWORD size = GetEnvironmentVariableW(m_wide.c_str(), nullptr, 0);
        m_was = size > 0;
        std::wstring old(size, L'\0');
        if (m_was)
            old.resize(GetEnvironmentVariableW(m_wide.c_str(), &old[0], size));
        m_old = old;
        SetEnvironmentVariableW(m_wide.c_str(), value.c_str());
#else
        const char* old = std::getenv(name);
        m_was = old != nullptr;
        if (old)
            m_old = old;
        setenv(name, value.c_str(), 1);
#endif
    }
    ~ScopedVariable()
    {
#ifdef _WIN32
        SetEnvironmentVariableW(m_wide.c_str(), m_was ? m_old.c_str() : nullptr);
#else
        if (m_was)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
#endif
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    bool m_was;
    std::filesystem::path m_old;
#ifdef _WIN32
    std::wstring m_wide;
#endif
};

// Through the locale the program never sets (C), or one that a user's
// session does (C.UTF-8): the variables come as the system holds them.
TEST_P(NamesNotAscii, AreReadFromTheSystemAsItHoldsThem)
{
    const NameCase& c = GetParam();
#ifdef _WIN32
    const std::string base = "C:\\Users\\";
    const char* const homeVariable = "USERPROFILE";
#else
    const std::string base = "/home/";
    const char* const homeVariable = "HOME";
#endif
    const std::string home = base + c.bytes;
    const char delimiter = SearchEnvironment::FromSystem().platform == Platform::Windows ? ';' : ':';
    const std::string wadPath = "/ascii/a" + std::string(1, delimiter) + home;
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        if (!std::setlocale(LC_ALL, locale))
            continue;
        ScopedVariable variables[] = {{homeVariable, Native(home)},
                                      {"DOOMWADPATH", Native(wadPath)},
                                      {"DOOMWADDIR", Native(home + "/wads")},
                                      {"XDG_DATA_HOME", Native(home + "/xdg")}};
        const SearchEnvironment env = SearchEnvironment::FromSystem();
        EXPECT_EQ(Utf8(env.home), home);
        const std::map<std::string, std::string> expected = {
            {"DOOMWADPATH", wadPath}, {"DOOMWADDIR", home + "/wads"}, {"XDG_DATA_HOME", home + "/xdg"}};
        for (const auto& variable : expected)
        {
            const auto found = env.variables.find(variable.first);
            ASSERT_NE(found, env.variables.end()) << variable.first;
            EXPECT_EQ(Utf8(found->second), variable.second) << variable.first;
        }
    }
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
