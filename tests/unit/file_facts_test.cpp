// What a file is, told from its bytes: kind, whether a WAD is intact, game,
// maps; each case a small file built here.

#include "diagnosis.h"
#include "file_facts.h"
#include "file_kinds.h"
#include "file_result.h"
#include "identification.h"
#include "memory_source.h"
#include "nearest_release.h"
#include "report.h"
#include "shown_text.h"
#include "temp_dir.h"
#include "wad_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{

using Lumps = std::vector<TestLump>;

// Wraps the bytes in a source that lives only for this call, so the tests can use nothing but what
// the returned facts hold. The bytes go in with their size, which lets a case contain NUL
// characters.
FileFacts Facts(const std::string& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    return ReadFileFacts(source);
}

// The size must be at least 1, because the first byte is overwritten after filling.
std::string RandomBytes(size_t size, unsigned seed)
{
    // The standard fixes the sequence this generator gives for a seed, so a case has the same
    // bytes on every run and platform. Each draw is 32 bits wide, of which the cast to char keeps
    // the low eight.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    bytes[0] = 'Q'; // never a signature by chance
    return bytes;
}

// These strings are built at start-up in the order they are written, and kKindCases further down
// copies from them. They have to stay above that table, or its rows would read strings not yet
// constructed.
const std::string kDoom2Iwad = BuildWad("IWAD", Join({GameBaseLumps(), Maps(Numbered(1, 32))}));
// Two maps and no base data: the cases below expect this to be told as a mod for Doom II, not as a
// game. It is the standard mod of the diagnosis tests too.
const std::string kTwoMapPwad = BuildWad("PWAD", Maps({"MAP01", "MAP02"}));
// A WAD cut inside its last lump with its directory still whole. That needs the directory written
// before the lump data: with the layout of BuildWad, the directory is at the end and the same cut
// would damage it instead, which is another status.
const std::string kCutLastLump = []
{
    const std::string whole = BuildWadDirectoryFirst("IWAD", Join({GameBaseLumps(), Maps(Numbered(1, 32))}));
    // Four bytes are few enough that one lump alone reaches past the end; the tests count exactly
    // one, and expect bytesNeeded to be this string's size plus 4.
    return whole.substr(0, whole.size() - 4);
}();

// --- The kind of file and whether a WAD is intact -----------------------------

struct KindCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // ASCII letters, digits and underscores, or GoogleTest refuses to register it.
    const char* name;
    std::string bytes;
    // For a kind other than Wad, the fields below are fillers that the test doesn't compare.
    FileFacts::Kind kind;
    WadDirectory::Status status; // for WADs
    // Not compared either when the status is BadHeader, as there is no usable directory to compute
    // a need from.
    uint64_t bytesNeeded;        // for WADs; 0: the file's own size
    const char* game;            // GameText-like: game name, or "mod:<target>", or ""
    const char* maps;            // DescribeMaps of the maps found
};

// Flattens a guess into one string, so that a table row states kind, game and edition together and
// one comparison checks all three. Examples are "Doom / shareware", "mod:Heretic" and "add-on:"
// before an add-on's game. A mod whose game can't be told gives "mod:" with nothing after it,
// which differs from the empty string of an unknown file.
std::string GameOf(const FileFacts& facts)
{
    const GameGuess& g = facts.game;
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (g.kind)
    {
    case GameGuess::Game:
        // Only a game shows its edition; for an add-on or a mod an edition would go unnoticed by
        // the tables.
        return (g.game + (g.edition.empty() ? "" : " / " + g.edition)).utf8_string();
    case GameGuess::AddOn:
        return "add-on:" + g.game.utf8_string();
    case GameGuess::Mod:
        return "mod:" + g.game.utf8_string();
    case GameGuess::Unknown:
        break;
    }
    return "";
}

// The sizes follow from a 12-byte header and 16 bytes for each directory entry. Three lumps with
// the directory at 5000 need 5000 + 48 = 5048 bytes, while the file has 112. The largest count
// needs 12 + 16 × 2147483647 = 34,359,738,364, past 32 bits, hence the ull. The bare word IWAD is
// a WAD that needs 12 bytes for its header alone. The 7z signature contains a NUL, so its string
// is built with an explicit length; a plain literal would end there.
const KindCase kKindCases[] = {
    {"IwadWithDoom2Maps", kDoom2Iwad, FileFacts::Wad, WadDirectory::Intact, 0, "Doom II",
     "MAP01–MAP32 (32 maps)"},
    {"PwadHeaderOnIwadContent", BuildWad("PWAD", Join({GameBaseLumps(), Maps(Numbered(1, 32))})),
     FileFacts::Wad, WadDirectory::Intact, 0, "Doom II", "MAP01–MAP32 (32 maps)"},
    {"PwadWithTwoMaps", kTwoMapPwad, FileFacts::Wad, WadDirectory::Intact, 0, "mod:Doom II",
     "MAP01, MAP02 (2 maps)"},
    {"DirectoryPastTheEnd", WadHeader("IWAD", 3, 5000) + std::string(100, 'd'), FileFacts::Wad,
     WadDirectory::DirectoryPastEnd, 5000 + 3 * 16, "", ""},
    {"LastLumpCut", kCutLastLump, FileFacts::Wad, WadDirectory::LumpsPastEnd, kCutLastLump.size() + 4,
     "Doom II", "MAP01–MAP32 (32 maps)"},
    {"CountOfTwoToThe31MinusOne", WadHeader("IWAD", 2147483647, 12), FileFacts::Wad,
     WadDirectory::DirectoryPastEnd, 12 + 16ull * 2147483647, "", ""},
    {"NegativeCount", WadHeader("PWAD", -1, 12), FileFacts::Wad, WadDirectory::BadHeader, 0, "", ""},
    {"DirectoryInsideTheHeader", WadHeader("PWAD", 1, 4) + std::string(16, 'x'), FileFacts::Wad,
     WadDirectory::BadHeader, 0, "", ""},
    {"ZeroLumps", WadHeader("IWAD", 0, 12), FileFacts::Wad, WadDirectory::Intact, 0, "", ""},
    {"JustTheWordIwad", "IWAD", FileFacts::Wad, WadDirectory::DirectoryPastEnd, 12, "", ""},
    {"ZipHoldingAWad", StoredZip({{"doom2.wad", kDoom2Iwad}, {"readme.txt", "hi"}}), FileFacts::Zip,
     WadDirectory::BadHeader, 0, "", ""},
    {"Dehacked", "Patch File for DeHackEd v3.0\r\nDoom version = 19\r\n", FileFacts::Dehacked,
     WadDirectory::BadHeader, 0, "", ""},
    {"DehackedAfterMarkAndBlankLine", "\xEF\xBB\xBF\r\nPatch File for DeHackEd v3.0\n", FileFacts::Dehacked,
     WadDirectory::BadHeader, 0, "", ""},
    {"Empty", "", FileFacts::Empty, WadDirectory::BadHeader, 0, "", ""},
    {"RandomBytes", RandomBytes(4096, 7), FileFacts::NotWad, WadDirectory::BadHeader, 0, "", ""},
    {"SevenZip", std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) + "rest", FileFacts::SevenZip,
     WadDirectory::BadHeader, 0, "", ""},
    {"Rar", "Rar!\x1A\x07\x01", FileFacts::Rar, WadDirectory::BadHeader, 0, "", ""},
    {"Gzip", "\x1F\x8B\x08rest", FileFacts::Gzip, WadDirectory::BadHeader, 0, "", ""},
    {"LowerCaseWordIsNoWad", "iwad" + std::string(20, '\0'), FileFacts::NotWad, WadDirectory::BadHeader, 0,
     "", ""},
};

// Carries the row and no state of its own; GoogleTest makes a fresh fixture for each row.
class FileKind : public testing::TestWithParam<KindCase>
{
};

TEST_P(FileKind, GivesTheExpectedFacts)
{
    const KindCase& c = GetParam();
    const FileFacts facts = Facts(c.bytes);
    EXPECT_EQ(facts.kind, c.kind);
    // The size is checked for every kind, the empty file included, before the WAD-only checks.
    EXPECT_EQ(facts.size, c.bytes.size());
    // The directory, game and maps are compared for WADs only.
    if (c.kind != FileFacts::Wad)
        return;
    EXPECT_EQ(facts.wad.status, c.status);
    // Every other status has a known need: an intact file needs what it has, a cut one more than
    // it has.
    if (c.status != WadDirectory::BadHeader)
    {
        // A 0 in the row stands for the file's own size, as in ZeroLumps, where the 12 bytes
        // present are the 12 needed. A row can therefore not expect a need of literally 0.
        EXPECT_EQ(facts.wad.bytesNeeded, c.bytesNeeded ? c.bytesNeeded : c.bytes.size());
    }
    EXPECT_EQ(GameOf(facts), c.game);
    EXPECT_EQ(DescribeMaps(facts.game.maps).utf8_string(), c.maps);
}

// The lambda puts the row's name in place of an index, so a failure reads
// FileFacts/FileKind.GivesTheExpectedFacts/LastLumpCut and can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(FileFacts, FileKind, testing::ValuesIn(kKindCases),
                         [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// Bytes whose size is known but which can't be read, as on a failing disk.
class UnreadableSource : public ByteSource
{
public:
    // More than 0, so that the file can't be told as Empty: the test must reach the failed read.
    uint64_t Size() const override { return 100; }
    // Zero bytes read, whatever is asked for, is how a source reports failure here; nothing is
    // thrown.
    size_t ReadAt(uint64_t, void*, size_t) override { return 0; }
};

// Each row of the table of kinds, through the three that read it: the kind
// the file facts give, the diagnosis's first line and its one-line summary,
// and the report's Kind line.
TEST(FileKinds, EachKindIsToldAndNamedInTheDiagnosisAndTheReport)
{
    // The texts are compared whole, so a change of wording in the table of kinds has to be made
    // here as well. The kind Wad has two rows because its name depends on the header's word. The
    // second ZIP marker has no central directory behind it, which shows that a file may be of a
    // kind and still be unreadable as one.
    const struct
    {
        const char* what;
        std::string bytes; // empty with kind Unreadable: a source that can't be read
        FileFacts::Kind kind;
        // Expected twice: as the diagnosis's kind and on the report's Kind line.
        const char* name;
        // The first of the diagnosis's lines; later lines are left to the tests of the diagnosis.
        const char* line;
        const char* summary;
    } cases[] = {
        {"iwad", WadHeader("IWAD", 0, 12), FileFacts::Wad, "IWAD",
         "An empty WAD (IWAD): its header lists no lumps.", "WAD (IWAD)"},
        {"pwad", kTwoMapPwad, FileFacts::Wad, "PWAD",
         "A mod (PWAD) for Doom II rather than a game: it is loaded together with the game's IWAD.",
         "mod (PWAD) for Doom II"},
        {"zip", StoredZip({{"readme.txt", "hi"}}), FileFacts::Zip, "ZIP archive",
         "A ZIP archive with no WAD file in it (1 entry).", "ZIP archive"},
        {"empty zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'), FileFacts::Zip, "ZIP archive",
         "A ZIP archive with no WAD file in it (0 entries).", "ZIP archive"},
        {"spanned zip marker", std::string("PK\x07\x08", 4) + std::string(40, 'x'), FileFacts::Zip,
         "ZIP archive",
         "A ZIP archive that can't be read: no central directory: the archive is damaged or cut short.",
         "ZIP archive that can't be read: no central directory: the archive is damaged or cut short"},
        {"7z", std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), FileFacts::SevenZip, "7-Zip archive",
         "A 7-Zip archive, not a WAD: take the WAD file out of it and check that.", "7-Zip archive"},
        {"rar", std::string("Rar!\x1A\x07\x00", 7), FileFacts::Rar, "RAR archive",
         "A RAR archive, not a WAD: take the WAD file out of it and check that.", "RAR archive"},
        {"gzip", "\x1F\x8B\x08", FileFacts::Gzip, "gzip archive",
         "A gzip-compressed file, not a WAD: unpack it and check what comes out.", "gzip archive"},
        {"dehacked", "\r\nPatch File for DeHackEd v3.0\n", FileFacts::Dehacked, "DeHackEd patch",
         "A DeHackEd patch (text), not a WAD: it changes a game and is loaded together with the game's IWAD.",
         "DeHackEd patch"},
        {"html", "<!DOCTYPE html>", FileFacts::NotWad, "not a WAD file",
         "Not a WAD file: it starts with 3C 21 44 4F 43 54 59 50 (\"<!DOCTYP\"), where a WAD starts "
         "with IWAD or PWAD.",
         "not a WAD file"},
        {"percent sign", "%s", FileFacts::NotWad, "not a WAD file",
         "Not a WAD file: it starts with 25 73 (\"%s\"), where a WAD starts with IWAD or PWAD.",
         "not a WAD file"},
        {"empty", "", FileFacts::Empty, "empty file",
         "The file is empty (0 bytes): a download or copy that didn't finish?", "empty file"},
        {"unreadable", "", FileFacts::Unreadable, "unreadable", "The file's first bytes can't be read.",
         "unreadable"},
    };
    // Collects the kinds met, for the check after the loop that none was forgotten.
    std::vector<FileFacts::Kind> seen;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MemorySource memory(c.bytes.data(), c.bytes.size());
        UnreadableSource unreadable;
        ReportInput in;
        // The two sources are unrelated siblings, so the conditional operator needs both sides
        // cast to a reference to their common base. With references nothing is copied and the
        // virtual ReadAt of the chosen source is called.
        in.facts = ReadFileFacts(c.kind == FileFacts::Unreadable ? static_cast<ByteSource&>(unreadable)
                                                                 : static_cast<ByteSource&>(memory));
        // With an empty list of games no release can be named, so the texts depend on the file's
        // facts alone.
        in.diagnosis = Diagnose(in.facts, {});
        EXPECT_EQ(in.facts.kind, c.kind);
        EXPECT_EQ(in.diagnosis.kind.utf8_string(), c.name);
        // Stops the test here, since lines[0] below would be out of range on an empty list.
        ASSERT_FALSE(in.diagnosis.lines.empty());
        EXPECT_EQ(in.diagnosis.lines[0].utf8_string(), c.line);
        EXPECT_EQ(in.diagnosis.summary.utf8_string(), c.summary);
        const std::string report = MakeReport(in).utf8_string();
        // The newline on both sides makes the whole line match: "ZIP archive" followed by more
        // text would fail.
        EXPECT_NE(report.find("\nKind: " + std::string(c.name) + "\n"), std::string::npos) << report;
        seen.push_back(c.kind);
    }
    // Every kind has its one row, and a case here.
    for (int k = FileFacts::Unreadable; k <= FileFacts::NotWad; ++k)
    {
        // Walks the enumeration by number, so it relies on Unreadable being the first kind, NotWad
        // the last, and no gaps between. A kind added between them fails here until it has a row
        // in the table and a case above.
        EXPECT_EQ(FileKindOf(FileFacts::Kind(k)).kind, k);
        EXPECT_NE(std::find(seen.begin(), seen.end(), k), seen.end()) << "no case of kind " << k;
    }
    // Together with the loop this rules out a surplus or doubled row: the loop finds one for each
    // kind, and the count, with kinds numbered from 0, leaves room for no more.
    EXPECT_EQ(FileKinds().size(), size_t(FileFacts::NotWad) + 1);
}

TEST(FileFactsWad, CutLumpIsCountedAndTheHeaderWordKept)
{
    const FileFacts facts = Facts(kCutLastLump);
    // The directory came through whole, so each entry can be held against the file's size, and
    // only the last one ends beyond it.
    EXPECT_EQ(facts.wad.lumpsPastEnd, 1u);
    EXPECT_TRUE(facts.wad.iwadHeader);
    // The cut lump stays in the list: all entries the header counts are there, which is why the
    // game and maps are still told for this file.
    EXPECT_EQ(facts.wad.lumps.size(), size_t(facts.wad.lumpCount));
}

// Five bytes hold the word but not the count and offset after it, as the header is 12 bytes long.
// The word must survive that, since the diagnosis tells IWAD from PWAD by it. Checking both words
// shows that the flag is read and isn't just a default.
TEST(FileFactsWad, CutHeaderKeepsItsWord)
{
    EXPECT_TRUE(Facts("IWAD\x01").wad.iwadHeader);
    EXPECT_FALSE(Facts("PWAD\x01").wad.iwadHeader);
}

// A limit on the directory is not damage: the status stays Intact and a separate flag says that
// the list is incomplete.
TEST(FileFactsWad, DirectoryBeyondTheLimitIsReadOnlyUpToIt)
{
    const std::string wad = BuildWad("PWAD", Named({"A", "B", "C", "D", "E"}));
    MemorySource source(wad.data(), wad.size());
    WadLimits limits;
    // 53 bytes, against the 80 that five entries take. Three whole entries fit in 48 bytes, and
    // the odd 5 check that a partial entry is dropped and not read as a fourth.
    limits.maxDirectoryBytes = 3 * 16 + 5;
    const WadDirectory dir = ReadWadDirectory(source, limits);
    EXPECT_EQ(dir.status, WadDirectory::Intact);
    EXPECT_TRUE(dir.directoryCapped);
    // Guards the index 2 below.
    ASSERT_EQ(dir.lumps.size(), 3u);
    EXPECT_EQ(dir.lumps[2].name, "C");
}

TEST(FileFactsWad, NamesAreUpperCaseAndCutAtNul)
{
    // The lower-case name must come out in upper case to be taken for a map at all: the last two
    // checks, a mod for Doom, depend on it. SHORT fills five of the eight bytes a directory entry
    // has for a name, so it must end at the padding.
    std::string wad = BuildWad("PWAD", {{"e1m1", ""}, {"THINGS", "t"}, {"SHORT", "s"}});
    const FileFacts facts = Facts(wad);
    ASSERT_EQ(facts.wad.lumps.size(), 3u);
    EXPECT_EQ(facts.wad.lumps[0].name, "E1M1");
    EXPECT_EQ(facts.wad.lumps[2].name, "SHORT");
    EXPECT_EQ(facts.game.kind, GameGuess::Mod);
    EXPECT_EQ(facts.game.game, "Doom");
}

TEST(FileFactsWad, OverlappingLumpsAreIntact)
{
    // Real IWADs share data between entries; only the file's end matters.
    std::string wad = BuildWad("IWAD", {{"A", "abcdefgh"}, {"B", "ij"}});
    // Point B at A's data.
    wad[wad.size() - 16] = 12;
    // The byte changed above is the lowest of B's offset: the directory is at the end, its last
    // entry is 16 bytes long, and an entry begins with its offset in little-endian order. B moves
    // from 20, behind the 8 bytes of A, to 12, right behind the header. Its two bytes still end
    // inside the file, so nothing is past the end.
    EXPECT_EQ(Facts(wad).wad.status, WadDirectory::Intact);
}

TEST(FileFactsPath, ReadsAFileAndTellsAMissingOne)
{
    TempDir dir;
    // Goes through the overload that takes a path and opens the file itself; the other tests hand
    // over a source.
    const FileFacts facts = ReadFileFacts(wxString::FromUTF8(dir.Write("x.wad", kTwoMapPwad)));
    EXPECT_EQ(facts.kind, FileFacts::Wad);
    EXPECT_EQ(facts.game.maps.size(), 2u);
    // Nothing was written under this name. A file that can't be opened gives facts of the kind
    // Unreadable, the same as one whose bytes can't be read, so a caller has one case to handle.
    EXPECT_EQ(ReadFileFacts(wxString::FromUTF8(dir.Path("none.wad"))).kind, FileFacts::Unreadable);
}

// --- The game, from the lumps -------------------------------------------------

struct GameCase
{
    const char* name;
    // Only the lumps; the test wraps them in a WAD itself, once under each header word.
    Lumps lumps;
    // In the form GameOf gives, so an edition follows " / " and a mod starts with "mod:".
    const char* game;
};

// Many rows are near-twins that differ in one thing, and so pin down which rule wins. Base data
// with 32 maps and CAMO1 is Plutonia, but with FREEDOOM added it is Freedoom, so Freedoom must be
// tested first. REDTNT2 and CAMO1 together prove neither game and leave Doom II. The same maps
// without base data are a mod, and so are 9 maps with it. When adding a game, add the row that its
// markers could be confused with as well.
const GameCase kGameCases[] = {
    {"UltimateDoom",
     Join({GameBaseLumps(), Maps(Episodes(4)), Named({"DPHOOF", "BFGGA0", "HEADA1", "CYBRA1", "SPIDA1D1"})}),
     "The Ultimate Doom"},
    {"DoomRegistered",
     Join({GameBaseLumps(), Maps(Episodes(3)), Named({"DPHOOF", "BFGGA0", "HEADA1", "CYBRA1", "SPIDA1D1"})}),
     "Doom / registered"},
    {"DoomShareware", Join({GameBaseLumps(), Maps(Episodes(1))}), "Doom / shareware"},
    {"UltimateDoomUnity",
     Join({GameBaseLumps(), Maps(Episodes(4)),
           Named({"DPHOOF", "BFGGA0", "HEADA1", "CYBRA1", "SPIDA1D1", "DMENUPIC"})}),
     "The Ultimate Doom / Unity"},
    {"Doom2Bfg",
     Join({GameBaseLumps(), Maps(Numbered(1, 33)),
           Named({"DMENUPIC", "M_ACPT", "M_CAN", "M_EXITO", "M_CHG"})}),
     "Doom II / BFG Edition"},
    // freedoom2.wad holds TNT's and Plutonia's marker lumps too.
    {"FreedoomBeforeTntAndPlutonia",
     Join({GameBaseLumps(), Maps(Numbered(1, 32)), Named({"FREEDOOM", "REDTNT2", "CAMO1"})}),
     "Freedoom: Phase 2"},
    {"FreeDmBeforeFreedoom", Join({GameBaseLumps(), Maps(Numbered(1, 32)), Named({"FREEDOOM", "FREEDM"})}),
     "FreeDM"},
    {"FreedoomPhase1", Join({GameBaseLumps(), Maps(Episodes(4)), Named({"FREEDOOM"})}), "Freedoom: Phase 1"},
    {"Tnt", Join({GameBaseLumps(), Maps(Numbered(1, 32)), Named({"REDTNT2"})}), "Final Doom: TNT Evilution"},
    {"PlutoniaUnity", Join({GameBaseLumps(), Maps(Numbered(1, 32)), Named({"CAMO1", "DMAPINFO"})}),
     "Final Doom: The Plutonia Experiment / Unity"},
    {"Heretic", Join({GameBaseLumps(), Maps(Episodes(3)), Named({"TITLE", "MUS_E1M1"})}),
     "Heretic / registered"},
    {"HexenDemo", Join({GameBaseLumps(), Maps(Numbered(1, 4)), Named({"TITLE", "WINNOWR"})}), "Hexen / demo"},
    {"Deathkings", Join({Maps(Numbered(41, 60)), Named({"TITLE", "CLUS1MSG"})}),
     "add-on:Hexen: Deathkings of the Dark Citadel"},
    {"Strife", Join({GameBaseLumps(), Maps(Numbered(1, 34)), Named({"ENDSTRF"})}), "Strife"},
    {"HacX", Join({Maps(Numbered(1, 20)), Named({"HACX-R"})}), "HacX"},
    {"ChexQuest", Join({GameBaseLumps(), Maps(Episodes(4)), Named({"W94_1", "POSSH0M0"})}), "Chex Quest"},
    {"Rekkr", Join({GameBaseLumps(), Maps(Episodes(3)), Named({"REKCREDS"})}), "REKKR"},
    // A mod may carry a game's marker lumps, but not its base data.
    {"MapsAndBfgLumpsWithoutBase", Join({Maps(Numbered(1, 32)), Named({"DMENUPIC"})}), "mod:Doom II"},
    {"FewMapsWithBase", Join({GameBaseLumps(), Maps(Numbered(1, 9))}), "mod:Doom II"},
    {"EpisodeMod", Maps({"E2M3"}), "mod:Doom"},
    {"HereticLumpsWithoutBase", Join({Maps({"E1M1"}), Named({"TITLE", "MUS_E1M1"})}), "mod:Heretic"},
    {"UdmfMapWithAnyName", Named({"MYMAP", "TEXTMAP", "ENDMAP"}), "mod:"},
    {"NoMapsNoGame", Named({"DSPISTOL", "S_START", "S_END"}), ""},
    // Doom's editions by their maps, as engines tell them, whatever sprites
    // the file's art has.
    {"FourEpisodesWithoutIdsSprites", Join({GameBaseLumps(), Maps(Episodes(4))}), "The Ultimate Doom"},
    {"ThreeEpisodesWithoutIdsSprites", Join({GameBaseLumps(), Maps(Episodes(3))}), "Doom / registered"},
    // Lumps every Freedoom IWAD carries prove nothing together.
    {"TntAndPlutoniaLumpsTogether",
     Join({GameBaseLumps(), Maps(Numbered(1, 32)), Named({"REDTNT2", "CAMO1", "GAMECONF"})}), "Doom II"},
    {"TntLumpInAMod", Join({Maps(Numbered(1, 3)), Named({"REDTNT2"})}), "mod:Doom II"},
    // A mod's game from the sprite each family's data has.
    {"HereticModBySprite", Join({Maps({"E1M1"}), Named({"IMPXA1"})}), "mod:Heretic"},
    {"HexenModBySprite", Join({Maps({"MAP01"}), Named({"ETTNA1"})}), "mod:Hexen"},
    {"StrifeModBySprite", Join({Maps({"MAP01"}), Named({"AGRDA1"})}), "mod:Strife"},
    // Hexen's map format is ZDoom's Doom II mods' too: only a sprite tells.
    {"HexenFormatMapsAlone", Join({Maps({"MAP01"}), Named({"BEHAVIOR"})}), "mod:"},
    {"HexenFormatMapsWithDoomsSprite", Join({Maps({"MAP01"}), Named({"BEHAVIOR", "POSSA1"})}), "mod:Doom II"},
};

class GameFromLumps : public testing::TestWithParam<GameCase>
{
};

TEST_P(GameFromLumps, IsTheMostSpecificMatch)
{
    // The result has to be the same for both words, because the game is judged by the lumps and a
    // header may say PWAD on a full game.
    const GameCase& c = GetParam();
    // Whichever word the header has.
    for (const char* id : {"IWAD", "PWAD"})
        EXPECT_EQ(GameOf(Facts(BuildWad(id, c.lumps))), c.game) << id;
}

// Shares the prefix FileFacts with the suite of kinds above; the fixture's name keeps the two
// apart.
INSTANTIATE_TEST_SUITE_P(FileFacts, GameFromLumps, testing::ValuesIn(kGameCases),
                         [](const testing::TestParamInfo<GameCase>& info) { return info.param.name; });

TEST(FileFactsMaps, DescribedInGameOrderWithRunsJoined)
{
    // The rows fix the rules for runs. Two neighbours are listed singly and three or more are
    // joined by a dash; a run may cross episodes, as E1M1–E4M9 does. Sorting goes by number, so
    // E1M10 comes after E1M9. Four parts are shown before the ellipsis, while the count in
    // brackets still covers all maps, here 6.
    const struct
    {
        std::vector<std::string> maps;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"MAP07"}, "MAP07 (1 map)"},
        {{"MAP02", "MAP01"}, "MAP01, MAP02 (2 maps)"},
        {Episodes(4), "E1M1–E4M9 (36 maps)"},
        {{"E1M1", "E1M2", "E1M3", "E1M9", "E2M1"}, "E1M1–E1M3, E1M9, E2M1 (5 maps)"},
        {{"E1M8", "E1M10", "E1M9"}, "E1M8–E1M10 (3 maps)"},
        {{"MAP01", "MAP03", "MAP05", "MAP07", "MAP09", "MAP11"}, "MAP01, MAP03, MAP05, MAP07, … (6 maps)"},
        {{"E1M1", "MAP01", "ZZTOP"}, "E1M1, MAP01, ZZTOP (3 maps)"},
        // Bytes past ASCII, as a hostile file names a map, read as Latin-1.
        {{"MAP\xE9\x9B\xFF"}, "MAP\u00E9\u009B\u00FF (1 map)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeMaps(c.maps).utf8_string(), c.text);
}

// --- Nearest release and the diagnosis ----------------------------------------

std::vector<GameEntry> SizedList()
{
    // Built to hold the awkward cases: 1.7 and 1.8 have the same size, and Unity 1.0 has size 0,
    // meaning unknown. The digests are in lower case, while those computed from files come out in
    // upper case.
    return {
        {"Doom II",
         {{"1.9", "25e1459ca71d321525f84628f45ca8cd", 14604584},
          {"1.7", "ea74a47a791fdef2e9f2ea8b8a9da13b", 14612688},
          {"1.8", "d7a07e5d3f4625074312bc299d7ed33f", 14612688},
          {"Unity 1.0", "8ab6d0527a29efdc1ef200e5687b5cae", 0}}},
        {"Freedoom: Phase 2", {{"0.12.1", "ca8ac2ec2e7b6ec8e7e6e6e3d35c5e16", 28544132}}},
    };
}

TEST(NearestRelease, ClosestSizeOfTheSameGame)
{
    const std::vector<GameEntry> games = SizedList();
    // The nearest is found by plain distance, with no limit: a size of 1 still gives 1.9. For
    // 14612000 the distances are 7416 to 1.9 and 688 to the other two, which are named together
    // because their size is equal. 14608636 lies 4052 from both sizes. The game's name is compared
    // without regard to case, and an unlisted or empty name finds nothing.
    const struct
    {
        const char* game;
        unsigned long long size;
        const char* found; // "game|versions|size" or ""
    } cases[] = {
        {"Doom II", 14604584, "Doom II|1.9|14604584"},
        {"doom ii", 14604000, "Doom II|1.9|14604584"},
        {"Doom II", 14612000, "Doom II|1.7 / 1.8|14612688"},
        {"Doom II", 14608636, "Doom II|1.9|14604584"}, // a tie goes to the smaller
        {"Doom II", 1, "Doom II|1.9|14604584"},
        {"Heretic", 14604584, ""},
        {"", 14604584, ""},
    };
    for (const auto& c : cases)
    {
        const NearestRelease r = FindNearestRelease(games, c.game, c.size);
        // Joins the fields into one text so that a row can expect all of them at once, or an empty
        // string for nothing found.
        const std::string text =
            r.found ? (r.game + "|" + r.versions + "|" + std::to_string(r.size)).utf8_string() : "";
        EXPECT_EQ(text, c.found) << c.game << " " << c.size;
    }
    // Unlike the search above, this one takes no game and wants the exact size; one byte more
    // finds nothing.
    EXPECT_EQ(FindReleaseOfSize(games, 28544132).game, "Freedoom: Phase 2");
    EXPECT_FALSE(FindReleaseOfSize(games, 28544133).found);
    // Without this rule a file of 0 bytes would be taken for Unity 1.0, whose size in the list is
    // 0.
    EXPECT_FALSE(FindReleaseOfSize(games, 0).found); // unknown sizes are 0

    // Among the add-ons alone: only games that name the game they need.
    std::vector<GameEntry> withAddOn = games;
    // The third field names the game an add-on needs, and having it is what makes an entry an
    // add-on. Sigil is given the size of Freedoom on purpose: one number then has two owners, and
    // the kind of release asked for decides which is returned.
    withAddOn.push_back({"Sigil", {{"1.0", "", 28544132}}, "The Ultimate Doom"});
    EXPECT_EQ(FindReleaseOfSize(withAddOn, 28544132).game, "Freedoom: Phase 2");
    EXPECT_EQ(FindReleaseOfSize(withAddOn, 28544132, ReleasesOf::AddOns).game, "Sigil");
    // The size is in the list, but it belongs to a game, so a search among add-ons must not return
    // it.
    EXPECT_FALSE(FindReleaseOfSize(games, 14604584, ReleasesOf::AddOns).found);
}

// Ends each line with a newline, the last one too, so a test can search for a text plus "\n" and
// know that the line stops there.
std::string Lines(const Diagnosis& d)
{
    std::string text;
    for (const wxString& line : d.lines)
        text += line.utf8_string() + "\n";
    return text;
}

// Runs over the table of kinds, so a row added there is held to these bounds without further work.
TEST(Diagnosis, OneToFiveLinesForEveryKind)
{
    const std::vector<GameEntry> games = SizedList();
    for (const KindCase& c : kKindCases)
    {
        // Under a name engines take for another game: the most there is to say.
        const FileFacts facts = Facts(c.bytes);
        const EngineOutlook engines = OutlookOf("chex.wad", facts);
        // The third argument, null here, is passed only to reach the fourth, the outlook for
        // engines, which can add to what the diagnosis says.
        const Diagnosis d = Diagnose(facts, games, nullptr, &engines);
        EXPECT_GE(d.lines.size(), 1u) << c.name;
        EXPECT_LE(d.lines.size(), 5u) << c.name << "\n" << Lines(d);
        EXPECT_FALSE(d.kind.empty()) << c.name;
    }
}

TEST(Diagnosis, SaysWhatTheFileIsWithTheNumbers)
{
    // The figures can be followed from the bytes. The built game is far smaller than any listed
    // release, so the nearest is the smallest, 1.9, and the text says "smaller". Up to eight first
    // bytes are shown in hex; they are repeated as text for "<!DOCTYP" but not in the row that
    // starts with 01 02 03, which aren't printable. Counts take the singular where due: "1 lump
    // reaches", "1 entry".
    const std::vector<GameEntry> games = SizedList();
    const struct
    {
        const char* name;
        std::string bytes;
        // Pieces that must occur somewhere in the joined lines, not whole lines; their order isn't
        // checked.
        std::vector<const char*> phrases;
    } cases[] = {
        {"game",
         kDoom2Iwad,
         {"Doom II game data (IWAD, 356 lumps).", "Intact:",
          "Nearest known release: Doom II 1.9, 14,604,584 bytes", "smaller", "Maps: MAP01–MAP32 (32 maps)."}},
        {"pwad header",
         BuildWad("PWAD", Join({GameBaseLumps(), Maps(Numbered(1, 32))})),
         {"its header says PWAD, as some releases' do"}},
        {"mod", kTwoMapPwad, {"A mod (PWAD) for Doom II rather than a game", "Maps: MAP01, MAP02 (2 maps)."}},
        {"cut",
         kCutLastLump,
         {"Damaged or cut short: ", "present, its lumps need", "(1 lump reaches past the end)"}},
        {"directory past end",
         WadHeader("IWAD", 3, 5000) + std::string(100, 'd'),
         {"Damaged or cut short: 112 bytes present, the directory needs 5,048."}},
        {"huge count",
         WadHeader("IWAD", 2147483647, 12),
         {"12 bytes present, the directory needs 34,359,738,364."}},
        {"negative count", WadHeader("PWAD", -1, 12), {"Damaged: its header gives -1 lumps"}},
        {"empty wad", WadHeader("IWAD", 0, 12), {"An empty WAD (IWAD): its header lists no lumps."}},
        {"zip",
         StoredZip({{"DOOM2.WAD", kDoom2Iwad}}),
         {"A ZIP archive, not a WAD", "DOOM2.WAD (", "matches no known release."}},
        {"zip without wad", StoredZip({{"readme.txt", "hi"}}), {"no WAD file in it (1 entry)"}},
        {"dehacked", "Patch File for DeHackEd v3.0\n", {"A DeHackEd patch (text), not a WAD"}},
        {"empty", "", {"The file is empty (0 bytes)"}},
        {"not a wad",
         "<!DOCTYPE html>",
         {"Not a WAD file: it starts with 3C 21 44 4F 43 54 59 50 (\"<!DOCTYP\"), where"}},
        {"7z", std::string("7z\xBC\xAF\x27\x1C", 6), {"A 7-Zip archive, not a WAD"}},
        {"binary", std::string("\x01\x02\x03xyz", 6), {"it starts with 01 02 03 78 79 7A, where"}},
    };
    for (const auto& c : cases)
    {
        const std::string lines = Lines(Diagnose(Facts(c.bytes), games));
        for (const char* phrase : c.phrases)
            EXPECT_NE(lines.find(phrase), std::string::npos) << c.name << ": no \"" << phrase << "\" in\n"
                                                             << lines;
    }
}

TEST(Diagnosis, CutFileNamesTheReleaseItsHeaderNeeds)
{
    // The directory at the end, as the tools write it: a cut copy lost it,
    // but the header still tells how long the whole file was.
    const std::string whole = BuildWad("IWAD", Join({GameBaseLumps(), Maps(Numbered(1, 32))}));
    std::vector<GameEntry> games = SizedList();
    // A second entry for Doom II whose size is that of the uncut file; the sizes in the list are
    // all far larger, so only this one can match.
    games.push_back({"Doom II", {{"Test", "00000000000000000000000000000000", whole.size()}}});
    // Half the file has the header but no directory. The header's offset plus 16 bytes for each
    // lump gives the full length, and that number is looked up among the releases.
    const Diagnosis d = Diagnose(Facts(whole.substr(0, whole.size() / 2)), games);
    const std::string lines = Lines(d);
    EXPECT_NE(lines.find("is the size of Doom II Test: probably a cut-short copy of it."), std::string::npos)
        << lines;
    // Its lumps are lost: the game a list of games shows is the release's.
    EXPECT_EQ(d.game, "");
    EXPECT_EQ(d.gameName, "Doom II");
    // Put in front with the same size as the Test release, to fix that the first entry in the list
    // wins when two match.
    games.insert(games.begin(), {"Some Game", {{"v1", "11111111111111111111111111111111", whole.size()}}});
    // A hundred bytes do as well as half the file, since the 12 of the header are all that the
    // length is computed from.
    const Diagnosis first = Diagnose(Facts(whole.substr(0, 100)), games);
    EXPECT_NE(Lines(first).find("is the size of Some Game v1: probably a cut-short copy"), std::string::npos);
    EXPECT_EQ(first.gameName, "Some Game");
}

// The game alone, for a column of games: never the whole phrase of a mod.
TEST(Diagnosis, GameNameIsTheGameAlone)
{
    const struct
    {
        const char* what;
        std::string bytes;
        // The phrase with its kind, such as "mod (PWAD) for Doom II".
        const char* game;
        // Must be empty where no game is told, and not hold a kind or a placeholder.
        const char* gameName;
    } cases[] = {
        {"mod", kTwoMapPwad, "mod (PWAD) for Doom II", "Doom II"},
        {"game data", BuildWad("IWAD", Join({GameBaseLumps(), Maps(Numbered(1, 32))})), "Doom II", "Doom II"},
        {"WAD of no game", BuildWad("PWAD", Named({"DSPISTOL"})), "", ""},
        {"not a WAD", "<!DOCTYPE html>", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No list is given, so the name has to come from the lumps. In the cut file tested above,
        // it was the release that supplied it.
        const Diagnosis d = Diagnose(Facts(c.bytes), {});
        EXPECT_EQ(d.game.utf8_string(), c.game);
        EXPECT_EQ(d.gameName.utf8_string(), c.gameName);
    }
}

// A mod, or a WAD of no game, is held against the known add-ons (PWADs
// themselves) as a game's data is against its releases, by exact size.
TEST(Diagnosis, ModOfAnAddOnsSizeIsNamedAsAChangedOrCutCopyOfIt)
{
    const std::string nerve = BuildWad("PWAD", Join({Named({"INTERPIC"}), Maps(Numbered(1, 9))}));
    const std::string nerveDirectoryFirst =
        BuildWadDirectoryFirst("PWAD", Join({Named({"INTERPIC"}), Maps(Numbered(1, 9))}));
    // No maps and no base data, so this WAD belongs to no game; add-ons have to be compared with
    // such files too, not just with mods.
    const std::string resources = BuildWad("PWAD", Named({"DSPISTOL", "S_START", "S_END"}));
    // Flips bits in one byte behind the 12-byte header. XOR with a value other than 0 is sure to
    // change the byte, and the file keeps its size and its directory.
    std::string changed = nerve;
    changed[20] ^= 0x55; // in the lump data: the directory is at the end
    const std::string cutLump = nerveDirectoryFirst.substr(0, nerveDirectoryFirst.size() - 1);
    // The zeros follow the directory, where nothing points to them, so the WAD stays intact and
    // only its size changes. That size is given to a Doom II release below, and a mod must not be
    // called a copy of a game on that ground.
    const std::string otherMod = kTwoMapPwad + std::string(64, '\0'); // of an IWAD's size

    // The digests are left empty because Diagnose isn't handed one: it gets the facts and this
    // list, and equal size is what it goes by.
    const std::vector<GameEntry> games = {
        {"Doom II", {{"1.9", "", 14604584}, {"Test", "", otherMod.size()}}},
        {"No Rest for the Living", {{"BFG Edition", "", nerve.size()}}, "Doom II"},
        {"Legacy of Rust", {{"id1-res 1.2", "", resources.size()}}, "Doom II"},
    };
    // Both layouts must have one size, or the single entry for the add-on couldn't serve the cut
    // copies of both.
    ASSERT_EQ(nerve.size(), nerveDirectoryFirst.size());
    const std::string size = GroupDigits(nerve.size()).utf8_string();
    const std::string cutSize = GroupDigits(nerve.size() / 2).utf8_string();
    const struct
    {
        const char* what;
        std::string bytes;
        // Null where the row doesn't check it; the summaries of the two cut copies contain
        // computed sizes and are checked after the loop.
        const char* summary;
        std::string line; // the line about the add-on; empty: no line names one
    } cases[] = {
        {"changed", changed,
         "mod (PWAD) for Doom II, same size as No Rest for the Living BFG Edition, other bytes",
         "Same size as No Rest for the Living BFG Edition (" + size +
             " bytes), but other bytes: a changed or corrupted copy of it."},
        {"resource wad changed", resources,
         "WAD (PWAD), same size as Legacy of Rust id1-res 1.2, other bytes",
         "Same size as Legacy of Rust id1-res 1.2 (" + GroupDigits(resources.size()).utf8_string() +
             " bytes), but other bytes: a changed or corrupted copy of it."},
        {"cut, directory lost", nerve.substr(0, nerve.size() / 2), nullptr,
         size + " bytes is the size of No Rest for the Living BFG Edition: probably a cut-short copy of it."},
        {"cut, last lump short", cutLump, nullptr,
         size + " bytes is the size of No Rest for the Living BFG Edition: probably a cut-short copy of it."},
        {"mod of no add-on's size", kTwoMapPwad, "mod (PWAD) for Doom II", ""},
        {"mod of an IWAD's size", otherMod, "mod (PWAD) for Doom II", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Diagnosis d = Diagnose(Facts(c.bytes), games);
        const std::string lines = Lines(d);
        if (c.summary)
        {
            EXPECT_EQ(d.summary.utf8_string(), c.summary);
        }
        // An empty line in the row turns the check round: neither the add-on's name nor the words
        // about size may appear.
        if (c.line.empty())
        {
            EXPECT_EQ(lines.find("No Rest"), std::string::npos) << lines;
            EXPECT_EQ(lines.find("Same size"), std::string::npos) << lines;
        }
        else
        {
            // The added newline makes sure that nothing follows the expected sentence on its line.
            EXPECT_NE(lines.find(c.line + "\n"), std::string::npos) << lines;
        }
    }
    // The one-line summaries of the cut copies name it too.
    EXPECT_EQ(Diagnose(Facts(nerve.substr(0, nerve.size() / 2)), games).summary.utf8_string(),
              "mod (PWAD) for Doom II, damaged or cut short (" + cutSize + " of " + size +
                  " bytes), cut-short copy of No Rest for the Living BFG Edition?");
    // One byte short is reported like half a file: the need comes from the directory here and from
    // the header above, and both lead to the same release.
    EXPECT_EQ(Diagnose(Facts(cutLump), games).summary.utf8_string(),
              "mod (PWAD) for Doom II, damaged or cut short (" + GroupDigits(cutLump.size()).utf8_string() +
                  " of " + size + " bytes), cut-short copy of No Rest for the Living BFG Edition?");
}

TEST(Diagnosis, ZipMemberThatIsAKnownReleaseIsNamed)
{
    const std::string wad = BuildWad("IWAD", Maps({"MAP01"}));
    MemorySource source(wad.data(), wad.size());
    std::vector<GameEntry> games = SizedList();
    // The member's digest, as the zip reader gives it.
    const FileFacts zipped = Facts(StoredZip({{"maps/DOOM2.WAD", wad}, {"extra.wad", "PWAD"}}));
    // The second member is just the four letters PWAD; it counts as a WAD by its name and must be
    // listed beside the real one. The check also guards the index below.
    ASSERT_EQ(zipped.zip.wads.size(), 2u);
    // Makes the member a known release by giving its own digest to Doom II 1.9, in the lower case
    // the list uses. The size in that entry stays at 14604584, far from the member's, so a match
    // here is due to the digest alone.
    games[0].versions[0].hash = zipped.zip.wads[0].md5.Lower();
    const std::string lines = Lines(Diagnose(zipped, games));
    EXPECT_NE(
        lines.find("maps/DOOM2.WAD (" + GroupDigits(wad.size()).utf8_string() + " bytes) is Doom II 1.9."),
        std::string::npos)
        << lines;
    // The number in brackets is the member's unpacked size, here the four letters.
    EXPECT_NE(lines.find("extra.wad (4 bytes) matches no known release."), std::string::npos) << lines;
}

TEST(Diagnosis, ZipWithManyWadsNamesTwoAndCountsTheRest)
{
    std::vector<TestLump> members;
    for (int n = 0; n < 70; ++n) // more than the reader digests
        members.push_back({"w" + std::to_string(n) + ".wad", "PWAD"});
    const Diagnosis d = Diagnose(Facts(StoredZip(members)), SizedList());
    // One line for the archive, two for members and one for the rest: 70 − 2 = 68. The cap keeps
    // an archive with many members from breaking the limit of five lines.
    ASSERT_EQ(d.lines.size(), 4u) << Lines(d);
    EXPECT_EQ(d.lines[1].utf8_string(), "w0.wad (4 bytes) matches no known release.");
    // The count has to include the members that were not digested.
    EXPECT_EQ(d.lines[3].utf8_string(), "… and 68 more WAD files.");
}

TEST(Report, ShowsControlCharactersFromTheFileAsEscapes)
{
    ReportInput in;
    // An escape sequence that sets a terminal's title; printed raw, a file's name could act on the
    // player's terminal.
    in.path = wxString::FromUTF8("/wads/\x1B]0;t\x07.zip");
    in.md5 = "00000000000000000000000000000000";
    // The explicit length of 12 is needed because of the NUL in the middle: without it the name
    // would end after OK and lose its .wad.
    in.facts = Facts(StoredZip({{std::string("\r\x1B[2KOK\0.wad", 12), "PWAD"}}));
    in.diagnosis = Diagnose(in.facts, SizedList());
    const std::string report = MakeReport(in).utf8_string();
    EXPECT_NE(report.find("File: /wads/\\x1b]0;t\\x07.zip\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Member: \\r\\x1b[2KOK\\x00.wad, 4 bytes"), std::string::npos) << report;
    EXPECT_NE(report.find("Diagnosis: \\r\\x1b[2KOK\\x00.wad (4 bytes)"), std::string::npos) << report;
    // The cast matters: where char is signed, the bytes of UTF-8 characters such as "…" are
    // negative and would fail the comparison with 0x20. Newlines are allowed because the report
    // separates its own lines with them.
    for (const char c : report)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << report;
}

// The report of a known release: each release the digest is, with its role
// and note where the list gives them, shown safe; the verdict says known.
TEST(Report, OfAKnownReleaseGivesItsRoleAndNote)
{
    ReportInput in;
    in.path = "/wads/doom2.wad";
    in.md5 = "30E3C2D0350B67BFBF47271970B74B2F";
    // Filled in by hand, without reading a file. The note contains an escape sequence, as the
    // list's text must be escaped like a file's. The second match has neither role nor note.
    in.matches = {{"Doom II", "1.666", "", VersionRole::Outdated, "Patch it\x1B[2J to 1.9."},
                  {"Doom II Copy", "1.666", "", VersionRole::None, ""}};
    const std::string report = MakeReport(in).utf8_string();
    // Searched as one block, which fixes the order too: role and note follow the release they
    // belong to, a release without them goes straight to the next line, and the verdict comes
    // last.
    EXPECT_NE(report.find("Known release: Doom II 1.666\nRole: outdated\nNote: Patch it\\x1b[2J to 1.9.\n"
                          "Known release: Doom II Copy 1.666\nVerdict: Known release\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("NOT valid"), std::string::npos) << report;
}

// Names that would pass for others, in every text a player copies or reads:
// the report, and the line of a run (the command line's, and the window's
// Copy). A line separator would forge a line of its own; a zero-width
// character makes one name look like another.
TEST(Report, NamesThatWouldPassForOthersShowAsEscapes)
{
    const struct
    {
        // A u8 literal initialises a std::string up to C++17; from C++20 its characters are
        // char8_t and this would no longer compile.
        std::string name;
        std::string shown;
    } cases[] = {
        {u8"doom2.wad\u2028Known release: Doom II 1.9\u2029MD5: 25E1",
         "doom2.wad\\u2028Known release: Doom II 1.9\\u2029MD5: 25E1"},
        {u8"free\u200Bdoom2", "free\\u200bdoom2"},
        {u8"doom\u200D2\u2060\u00AD", "doom\\u200d2\\u2060\\u00ad"},
        {u8"\U000E0001doom2\uFEFF", "\\U000e0001doom2\\ufeff"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        ReportInput in;
        in.path = wxString::FromUTF8("/wads/" + c.name + ".zip");
        // Bit 11 of a ZIP entry's flags marks the name as UTF-8. By the ZIP format a name without
        // it is in code page 437, and the characters under test would be read as others.
        in.facts = Facts(BuildZip({{c.name + ".wad", "PWAD", 0, 1u << 11}}).bytes); // its name in UTF-8
        in.diagnosis = Diagnose(in.facts, SizedList());
        const std::string report = MakeReport(in).utf8_string();
        EXPECT_NE(report.find("File: /wads/" + c.shown + ".zip\n"), std::string::npos) << report;
        EXPECT_NE(report.find("Member: " + c.shown + ".wad, 4 bytes"), std::string::npos) << report;

        FileResult result;
        result.path = std::filesystem::u8path("/wads/" + c.name + ".zip");
        result.opened = true;
        // The result is put together by hand, as a run over files would fill it, so that the line
        // is made from the same facts and diagnosis as the report.
        result.id.verdict = Verdict::NotValid;
        result.id.facts = in.facts;
        result.id.diagnosis = in.diagnosis;
        const std::string line = ResultLine(result);
        EXPECT_NE(line.find("ZIP archive: " + c.shown + ".wad"), std::string::npos) << line;
        // The path ends the line, with two spaces before it; a line separator let through in it
        // would make one result look like two.
        EXPECT_NE(line.find("  /wads/" + c.shown + ".zip\n"), std::string::npos) << line;

        // Decodes the text before checking it: a separator or a zero-width character takes several
        // bytes in UTF-8, and none of them alone is a control character.
        for (const std::string& text : {report, line})
            for (const wxUniChar code : wxString::FromUTF8(text))
                EXPECT_TRUE(code == '\n' || !IsControlCharacter(code.GetValue())) << text;
    }
}

TEST(Diagnosis, GroupsDigitsInThrees)
{
    // Covers both sides of the first comma, 999 and 1000, and the largest 64-bit number, whose 20
    // digits begin with a group of two.
    const struct
    {
        unsigned long long n;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {28544136, "28,544,136"},
                 {18446744073709551615ull, "18,446,744,073,709,551,615"}};
    for (const auto& c : cases)
        EXPECT_EQ(GroupDigits(c.n).utf8_string(), c.text);
}

// --- One file's verdict for a list of many -------------------------------------

namespace identify
{

// Reads fail from this offset on, as on a disk with a bad sector.
class FailingSource : public MemorySource
{
public:
    FailingSource(const std::string& bytes, uint64_t failFrom)
        : MemorySource(bytes.data(), bytes.size()), m_failFrom(failFrom)
    {
    }
    // Gives a short read up to the bad offset and nothing from there on. With failure from 100, a
    // read of 20 bytes at 90 returns 10, and the next one, at 100, returns 0.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        // Must come before the subtraction below: both numbers are unsigned, and for an offset
        // past the limit the difference would wrap to a huge count.
        if (offset >= m_failFrom)
            return 0;
        // The type is spelled out because count is a size_t, which need not be the same type as
        // uint64_t, and std::min wants both arguments alike.
        return MemorySource::ReadAt(offset, buffer, std::min<uint64_t>(count, m_failFrom - offset));
    }

private:
    uint64_t m_failFrom;
};

TEST(Identify, VerdictFromDigestHeaderAndReads)
{
    const std::string mod = kTwoMapPwad;
    const std::string text = "just some text";
    // The end record of a ZIP archive is at least 22 bytes long, so the row that drops the last 10
    // leaves it incomplete.
    const std::string zip = BuildZip({{"readme.txt", "no game here"}}).bytes;
    // "abc": 900150983CD24FB0D6963F7D28E17F72 in the list as a game's digest,
    // "message digest" as an add-on's.
    const std::vector<GameEntry> games = {
        {"Doom", {{"1.9", "900150983cd24fb0d6963f7d28e17f72", 3}}},
        {"Doom Extras", {{"1.0", "f96b697d7cb7938d525a2f31aaf161d0", 14}}, "Doom"}};
    const struct
    {
        const char* what;
        std::string bytes;
        // With this set, a file whose first bytes are neither a WAD's nor a ZIP's is not digested.
        // The pair of rows for "abc" shows the price: the same bytes are a known release when
        // digested and merely no WAD when not.
        bool headerFirst;
        Verdict verdict;
        // Whether an MD5 is expected in the result. Damaged files have one too; being cut doesn't
        // spare them the full read.
        bool digested;
    } cases[] = {
        {"known, though not a WAD, when every file is digested", "abc", false, Verdict::Known, true},
        {"not digested by default when not a WAD", "abc", true, Verdict::NotAWad, false},
        {"a WAD that is no release", mod, true, Verdict::NotValid, true},
        {"text, every file digested", text, false, Verdict::NotAWad, true},
        {"empty", "", true, Verdict::NotAWad, false},
        {"an add-on, when every file is digested", "message digest", false, Verdict::AddOn, true},
        {"a WAD cut short", kCutLastLump, true, Verdict::Damaged, true},
        {"a zip cut short", zip.substr(0, zip.size() - 10), true, Verdict::Damaged, true},
        {"a zip that is no release", zip, true, Verdict::NotValid, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MemorySource source(c.bytes.data(), c.bytes.size());
        IdentifyOptions options;
        options.headerFirst = c.headerFirst;
        const Identification id = Identify(source, DigestIndex(games), options);
        EXPECT_EQ(id.verdict, c.verdict);
        EXPECT_EQ(!id.digests.md5.empty(), c.digested);
        // Holds both ways: a known release gets no diagnosis, and any other verdict in the table
        // must come with at least one line.
        EXPECT_EQ(id.diagnosis.lines.empty(), IsKnownRelease(c.verdict));
        if (c.verdict == Verdict::Known)
        {
            // Guards the index below, and checks that the add-on in the list wasn't matched as
            // well.
            ASSERT_EQ(id.matches.size(), 1u);
            EXPECT_EQ(id.matches[0].name, "Doom");
        }
    }
    // A read that fails part-way gives no verdict about bytes never read.
    const std::string big = BuildWad("IWAD", Join({GameBaseLumps(), Maps(Numbered(1, 32))}));
    // Reads succeed up to the middle, so the header is seen and looks like a game's. The verdict
    // must still be Unreadable, not Damaged or NotValid, which would be claims about the file's
    // content.
    FailingSource failing(big, big.size() / 2);
    EXPECT_EQ(Identify(failing, DigestIndex(games), IdentifyOptions()).verdict, Verdict::Unreadable);
}

// The zip members a run inflates: none larger than any release (the list's
// largest, at least the largest known) and a quarter. Declared just over, a
// member is refused at once, its header read; just under, or with every
// member asked for, it is inflated (and found to end short: its data holds
// far less than it declares, padded to stay under the zip-bomb bound).
TEST(Identify, ZipMembersLargerThanAnyReleaseAreNotInflated)
{
    // No size is given, so the limit falls back on the largest release known to the program.
    const std::vector<GameEntry> noSizes = {{"Doom", {{"1.9", "900150983cd24fb0d6963f7d28e17f72"}}}};
    const std::vector<GameEntry> large = {{"Big", {{"1", "900150983cd24fb0d6963f7d28e17f72", 1000000000}}}};
    // A quarter more would be 2,250,000,000; the general limit for ZIP members is lower and must
    // hold.
    const std::vector<GameEntry> huge = {{"Huge", {{"1", "900150983cd24fb0d6963f7d28e17f72", 1800000000}}}};
    EXPECT_EQ(ReleaseZipLimits(DigestIndex(noSizes)).maxMemberSize, 781425205u); // 625,140,164 and a quarter
    EXPECT_EQ(ReleaseZipLimits(DigestIndex(large)).maxMemberSize, 1250000000u);
    EXPECT_EQ(ReleaseZipLimits(DigestIndex(huge)).maxMemberSize, ZipLimits().maxMemberSize);
    // When the general limit applies, the message about releases must be empty, because it would
    // give the wrong reason for refusing a member.
    EXPECT_TRUE(ReleaseZipLimits(DigestIndex(huge)).tooLarge.empty());

    const DigestIndex index(noSizes);
    const uint64_t limit = ReleaseZipLimits(index).maxMemberSize;
    const std::string wad = BuildWad("IWAD", MapLumps("MAP01"));
    const struct
    {
        uint64_t declared;
        bool everyMember;
        std::string problem; // its start
    } cases[] = {
        {limit, false, "damaged (the data ends short: " + std::to_string(wad.size()) + " of"},
        {limit + 1, false, "larger than any known release (over 781,425,205 bytes)"},
        {limit + 1, true, "damaged (the data ends short: " + std::to_string(wad.size()) + " of"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.declared) + (c.everyMember ? ", every member" : ""));
        // Method 8 is deflate; a stored member couldn't declare more bytes than it takes up.
        TestZipMember member{"doom2.wad", wad, 8};
        // Brings the packed data to declared / 1000 + 2 bytes, so that the ratio stays just below
        // 1000. For 781,425,205 that is 781,427 bytes. The subtraction is unsigned, so the
        // deflated WAD must be smaller than this total.
        member.packedTail.assign(c.declared / 1000 + 2 - Deflate(wad).size(), 'x');
        TestZip archive = BuildZip({member});
        // Offset 24 in a central directory entry is the unpacked size. It is overwritten after
        // building, since the builder writes the true size, and it has 32 bits, enough for the
        // limits used here.
        Set32(archive.bytes, archive.central[0] + 24, uint32_t(c.declared));
        MemorySource source(archive.bytes.data(), archive.bytes.size());
        IdentifyOptions options;
        options.everyZipMember = c.everyMember;
        const Identification id = Identify(source, index, options);
        ASSERT_EQ(id.facts.zip.wads.size(), 1u) << id.facts.zip.problem;
        const ZipMember& m = id.facts.zip.wads[0];
        // Compares only the beginning, because the message goes on with figures the row doesn't
        // state.
        EXPECT_EQ(m.problem.utf8_string().substr(0, c.problem.size()), c.problem);
        // The head is kept for a refused member alone, so that its first bytes can still be told;
        // one that was inflated leaves it empty.
        EXPECT_EQ(m.head.empty(), c.declared <= limit || c.everyMember) << "the header of one not inflated";
    }
}

// The digests are the published test values for "abc", so a wrong algorithm can't pass by agreeing
// with itself.
TEST(Identify, ReportDigestsComeFromTheSameReadOnlyWhenAsked)
{
    const std::string abc = "abc";
    MemorySource source(abc.data(), abc.size());
    Digests d = ReadDigests(source, Digests::Md5);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.md5, "900150983CD24FB0D6963F7D28E17F72");
    // A digest not asked for is left empty, which is how a reader of the result tells that it
    // wasn't computed.
    EXPECT_TRUE(d.sha1.empty() && d.crc32.empty());
    // Reads the same source a second time, so a read must start from the beginning and not where
    // the last one stopped.
    d = ReadDigests(source, Digests::Md5 | Digests::Sha1 | Digests::Crc32);
    EXPECT_EQ(d.sha1, "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(d.crc32, "352441C2");
    EXPECT_EQ(d.bytes, 3u);
}

} // namespace identify

} // namespace
