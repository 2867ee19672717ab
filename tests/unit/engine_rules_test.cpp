// Each engine's rules, one case from its sources for each: how a name is
// read, the names each engine knows, the damage each tolerates and what
// each needs at start or later. The engine tests hold the same rules
// against Debian's real engines on the real Freedoom files.

#include "engine_rules.h"
#include "file_facts.h"
#include "memory_source.h"
#include "temp_dir.h"
#include "wad_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Lumps = std::vector<TestLump>;
using O = EngineRun::Outcome;

FileFacts Facts(const std::string& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    return ReadFileFacts(source);
}

Lumps Without(Lumps lumps, const std::string& name)
{
    for (size_t i = 0; i < lumps.size(); ++i)
        if (lumps[i].name == name)
            lumps.erase(lumps.begin() + long(i--));
    return lumps;
}

// The Freedoom shapes, small: all an engine reads to start, the marker
// lumps, the maps.
const Lumps kDoom2 =
    Join({EngineStartLumps(), Doom2TitleMusic(), Maps(Numbered(1, 32)), Named({"M_RDTHIS"})});
const Lumps kFreedoom2 = Join({kDoom2, Named({"FREEDOOM", "DEHACKED"})});
const Lumps kFreeDm = Join({kDoom2, Named({"FREEDOOM", "FREEDM", "DEHACKED"})});
const Lumps kFreedoom1 =
    Join({EngineStartLumps(), DoomTitleMusic(), Maps(Episodes(4)), Named({"FREEDOOM", "DEHACKED"})});
// As the real files have it, the flats' end marker last.
const Lumps kFlatsLast = Join({Without(kFreedoom2, "F_END"), {{"F_END", ""}}});

Lumps Renamed(Lumps lumps, const std::string& from, const std::string& to)
{
    for (TestLump& lump : lumps)
        if (lump.name == from)
            lump.name = to;
    return lumps;
}

struct RuleCase
{
    const char* what;
    const char* path;
    std::string bytes;
    std::vector<O> outcomes;        // Chocolate, Crispy, DSDA
    std::vector<const char*> games; // what each runs it as ("" where it doesn't start)
    const char* why;                // a part of the first failing engine's reason, or ""
};

std::string Cut(std::string bytes, size_t by)
{
    bytes.resize(bytes.size() - by);
    return bytes;
}

std::string WithCount(std::string bytes, int32_t count)
{
    std::string field;
    Put32(field, uint32_t(count));
    return bytes.replace(4, 4, field);
}

// DEMO2's data moved past the end: its entry is the one after DEMO1's.
std::string DemoPastEnd(const Lumps& lumps)
{
    std::string bytes = BuildWad("IWAD", lumps);
    const uint32_t offset = uint32_t(bytes[8] & 0xFF) | uint32_t(bytes[9] & 0xFF) << 8 |
                            uint32_t(bytes[10] & 0xFF) << 16 | uint32_t(bytes[11] & 0xFF) << 24;
    for (size_t i = 0; i < lumps.size(); ++i)
        if (lumps[i].name == "DEMO2")
        {
            std::string far;
            Put32(far, uint32_t(bytes.size() + 100000));
            bytes.replace(offset + 16 * i, 4, far);
        }
    return bytes;
}

const std::vector<RuleCase> kRules = {
    // w_wad.c: Chocolate and Crispy read a WAD where the path ends in "wad",
    // DSDA where it ends in ".wad"; anything else is one lump.
    {"OwnName",
     "/g/freedoom2.wad",
     BuildWad("IWAD", kFreedoom2),
     {O::Plays, O::Plays, O::Plays},
     {"Freedoom: Phase 2", "Freedoom: Phase 2", "Freedoom: Phase 2"},
     ""},
    {"Backup",
     "/g/freedoom2.wad.bak",
     BuildWad("IWAD", kFreedoom2),
     {O::Refuses, O::Refuses, O::Refuses},
     {},
     "single lump"},
    {"TrailingDot",
     "/g/doom2.wad.",
     BuildWad("IWAD", kFreedoom2),
     {O::Refuses, O::Refuses, O::Refuses},
     {},
     "single lump"},
    {"NoEnding",
     "/g/doom2",
     BuildWad("IWAD", kFreedoom2),
     {O::Refuses, O::Refuses, O::Refuses},
     {},
     "single lump"},
    {"Iwad", "/g/freedoom2.iwad", BuildWad("IWAD", kFreedoom2), {O::Plays, O::Plays, O::Refuses}, {}, ""},
    {"NoDot", "/g/freedoom2wad", BuildWad("IWAD", kFreedoom2), {O::Plays, O::Plays, O::Refuses}, {}, ""},
    {"UpperCase",
     "/g/FREEDM.WAD",
     BuildWad("IWAD", kFreeDm),
     {O::Plays, O::Plays, O::Plays},
     {"FreeDM", "FreeDM", "FreeDM"},
     ""},
    // d_iwad.c: a name of the engine's table sets the game; Crispy knows
    // rekkrsa.wad (Doom's maps), Chocolate doesn't.
    {"CrispysOwnName",
     "/g/rekkrsa.wad",
     BuildWad("IWAD", kFreeDm),
     {O::Plays, O::Refuses, O::Plays},
     {"FreeDM", "", "FreeDM"},
     ""},
    {"NameOfTheOtherShape",
     "/g/doom2.wad",
     BuildWad("IWAD", kFreedoom1),
     {O::Refuses, O::Refuses, O::Plays},
     {"", "", "Freedoom: Phase 1"},
     "D_DM2TTL"},
    // DSDA-Doom's d_main.c, AddIWAD: how the whole path ends.
    {"EndsAsTnt",
     "/g/mytnt.wad",
     BuildWad("IWAD", kFreedoom2),
     {O::Plays, O::Plays, O::Plays},
     {"Freedoom: Phase 2", "Freedoom: Phase 2", "Final Doom: TNT Evilution"},
     ""},
    {"EndsAsHeretic",
     "/g/myheretic.wad",
     BuildWad("IWAD", kFreedoom2),
     {O::Plays, O::Plays, O::Refuses},
     {},
     ""},
    {"Hacx",
     "/g/hacx.wad",
     BuildWad("IWAD", kDoom2),
     {O::Refuses, O::Refuses, O::Plays},
     {"", "", "HacX"},
     "DEHACKED"},
    // A short directory: Chocolate and Crispy read what is there, and the
    // cut entry still names F_END; DSDA reads all of it first.
    {"CutByOneByte",
     "/g/freedoom2.wad",
     Cut(BuildWad("IWAD", kFlatsLast), 1),
     {O::Plays, O::Plays, O::Refuses},
     {},
     ""},
    {"CutByAnEntry",
     "/g/freedoom2.wad",
     Cut(BuildWad("IWAD", kFlatsLast), 16),
     {O::Refuses, O::Refuses, O::Refuses},
     {},
     ""},
    {"NegativeCount",
     "/g/freedoom2.wad",
     WithCount(BuildWad("IWAD", kFreedoom2), -1),
     {O::Crashes, O::Crashes, O::Refuses},
     {},
     "negative"},
    // What is needed at start, and what only later.
    {"NoTitlePicture",
     "/g/freedoom2.wad",
     BuildWad("IWAD", Without(kFreedoom2, "TITLEPIC")),
     {O::Refuses, O::Refuses, O::Refuses},
     {},
     "TITLEPIC"},
    {"BfgEditionsTitle",
     "/g/doom2.wad",
     BuildWad("IWAD", Join({Renamed(kDoom2, "TITLEPIC", "DMENUPIC"), Named({"INTERPIC"})})),
     {O::Plays, O::Plays, O::Plays},
     {"Doom II", "Doom II", "Doom II"},
     ""},
    {"NoPatchNames",
     "/g/freedoom2.wad",
     BuildWad("IWAD", Without(kFreedoom2, "PNAMES")),
     {O::Refuses, O::Crashes, O::Refuses},
     {},
     "PNAMES"},
    {"NoNinthMap",
     "/g/freedoom2.wad",
     BuildWad("IWAD", Without(kFreedoom2, "MAP09")),
     {O::FailsLater, O::Refuses, O::FailsLater},
     {},
     "MAP09"},
    {"NoDoomTitleMusicForOpl",
     "/g/freedoom1.wad",
     BuildWad("IWAD", Without(kFreedoom1, "D_INTROA")),
     {O::Refuses, O::Plays, O::Plays},
     {},
     "D_INTROA"},
    {"NoDemo",
     "/g/freedoom2.wad",
     BuildWad("IWAD", Without(kFreedoom2, "DEMO2")),
     {O::FailsLater, O::FailsLater, O::Plays},
     {},
     "DEMO2"},
    {"DemoPastTheEnd",
     "/g/freedoom2.wad",
     DemoPastEnd(kFreedoom2),
     {O::FailsLater, O::FailsLater, O::FailsLater},
     {},
     "DEMO2 is cut off"},
    {"AnotherGamesSprites",
     "/g/doom2.wad",
     BuildWad("IWAD", Join({kDoom2, Named({"IMPXA1"})})),
     {O::Refuses, O::Refuses, O::Plays},
     {},
     "Heretic"},
    // Vanilla's limit on a PWAD's lumps, which Crispy lifts.
    {"LargePwad",
     "/g/freedoom2.wad",
     BuildWad("PWAD", Join({kFreedoom2, Lumps(4046, TestLump{"FILL", ""})})),
     {O::Refuses, O::Plays, O::Plays},
     {},
     "4,046"},
    {"Empty", "/g/doom2.wad", "", {O::Refuses, O::Refuses, O::Refuses}, {}, "empty"},
};

class EngineRules : public testing::TestWithParam<RuleCase>
{
};

TEST_P(EngineRules, EachEngineAsItsSourceSays)
{
    const RuleCase& c = GetParam();
    const std::vector<EngineRun> runs = RunEngines(c.path, Facts(c.bytes));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_STREQ(runs[0].engine, kChocolateDoom);
    EXPECT_STREQ(runs[2].engine, kDsdaDoom);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_EQ(runs[i].outcome, c.outcomes[i]) << runs[i].engine << ": " << runs[i].why;
        if (i < c.games.size())
            EXPECT_EQ(runs[i].game, c.games[i]) << runs[i].engine;
        EXPECT_EQ(runs[i].Starts(), !runs[i].game.empty())
            << runs[i].engine << " names a game where it starts";
        EXPECT_EQ(runs[i].outcome == O::Plays, runs[i].why.empty())
            << runs[i].engine << " says why where it stops";
    }
    for (const EngineRun& run : runs)
        if (run.outcome != O::Plays)
        {
            EXPECT_NE(run.why.find(c.why), wxString::npos) << run.engine << ": " << run.why;
            break;
        }
}

INSTANTIATE_TEST_SUITE_P(Sources, EngineRules, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RuleCase>& info) { return info.param.what; });

// chex.wad: Chocolate Doom wants chex.deh beside the file; Crispy doesn't
// for Freedoom's data; DSDA-Doom takes the name for Chex Quest's texts.
TEST(EngineRules, ChexWantsItsPatchBesideIt)
{
    TempDir dir;
    const std::string path = dir.Write("chex.wad", BuildWad("IWAD", kFreedoom1));
    std::vector<EngineRun> runs = RunEngines(wxString::FromUTF8(path), Facts(BuildWad("IWAD", kFreedoom1)));
    EXPECT_EQ(runs[0].outcome, O::Refuses);
    EXPECT_NE(runs[0].why.find("chex.deh"), wxString::npos);
    EXPECT_EQ(runs[1].outcome, O::Plays);
    EXPECT_EQ(runs[2].game, "Chex Quest");
    EXPECT_EQ(runs[2].takenFor, "Chex Quest");

    dir.Write("chex.deh", "Patch File for DeHackEd v3.0\n");
    runs = RunEngines(wxString::FromUTF8(path), Facts(BuildWad("IWAD", kFreedoom1)));
    EXPECT_EQ(runs[0].outcome, O::Plays) << runs[0].why;
}

} // namespace
