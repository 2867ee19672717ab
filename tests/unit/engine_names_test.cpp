// What engines will do with a file, by its name and its lumps: the cases
// the engine tests hold against Debian's real engines, on small files.

#include "diagnosis.h"
#include "engine_names.h"
#include "file_facts.h"
#include "memory_source.h"
#include "wad_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Lumps = std::vector<TestLump>;

FileFacts Facts(const std::string& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    return ReadFileFacts(source);
}

FileFacts Facts(const Lumps& lumps, const char* id = "IWAD")
{
    return Facts(BuildWad(id, lumps));
}

// Games whole enough for an engine to start (engine_rules_test.cpp holds
// what each engine needs).
const Lumps kDoomBase = Join({EngineStartLumps(), DoomTitleMusic()});
const Lumps kDoom2Base = Join({EngineStartLumps(), Doom2TitleMusic()});
const Lumps kFreedoom1 = Join({kDoomBase, Maps(Episodes(4)), Named({"FREEDOOM", "REDTNT2", "CAMO1"})});
const Lumps kFreedoom2 = Join({kDoom2Base, Maps(Numbered(1, 32)), Named({"FREEDOOM", "REDTNT2", "CAMO1"})});
const Lumps kFreeDm = Join({kDoom2Base, Maps(Numbered(1, 32)), Named({"FREEDOOM", "FREEDM"})});
const Lumps kDoom2 = Join({kDoom2Base, Maps(Numbered(1, 32))});
const Lumps kUltimate = Join({kDoomBase, Maps(Episodes(4))});
const Lumps kShareware = Join({kDoomBase, Maps(Episodes(1))});
const Lumps kChex =
    Join({kDoomBase, Maps(Numbered(1, 5)), Maps(Episodes(1)), Maps({"E4M1"}), Named({"W94_1", "POSSH0M0"})});
const Lumps kMod = Maps({"MAP01"});
const Lumps kNoMaps = GameBaseLumps();
const Lumps kHeretic = Join({GameBaseLumps(), Maps(Episodes(3)), Named({"TITLE", "MUS_E1M1", "IMPXA1"})});

struct NameCase
{
    const char* what;
    const char* fileName;
    Lumps lumps;
    const char* game; // what engines run it as
    std::vector<const char*> fail;
    const char* takenFor;
    const char* warning; // the whole sentence, or "" for none
    const char* give;
};

const std::vector<NameCase> kNameCases = {
    {"Freedoom1AsDoom2",
     "doom2.wad",
     kFreedoom1,
     "Freedoom: Phase 1",
     {kChocolateDoom, kCrispyDoom},
     "Doom II",
     "named doom2.wad: Chocolate Doom and Crispy Doom go by the name and will fail; name it freedoom1.wad",
     "freedoom1.wad"},
    // Engines compare names without regard to case, and only the last part.
    {"UpperCaseInAFolder",
     "/games/old/DOOM2.WAD",
     kFreedoom1,
     "Freedoom: Phase 1",
     {kChocolateDoom, kCrispyDoom},
     "Doom II",
     "named doom2.wad: Chocolate Doom and Crispy Doom go by the name and will fail; name it freedoom1.wad",
     "freedoom1.wad"},
    {"Freedoom2AsDoom",
     "doom.wad",
     kFreedoom2,
     "Freedoom: Phase 2",
     {kChocolateDoom, kCrispyDoom},
     "Doom",
     "named doom.wad: Chocolate Doom and Crispy Doom go by the name and will fail; name it freedoom2.wad",
     "freedoom2.wad"},
    {"FreeDmAsFreedoom1",
     "freedoom1.wad",
     kFreeDm,
     "FreeDM",
     {kChocolateDoom, kCrispyDoom},
     "Doom",
     "named freedoom1.wad: Chocolate Doom and Crispy Doom go by the name and will fail; name it freedm.wad",
     "freedm.wad"},
    // Crispy skips chex.deh for Freedoom's data.
    {"Freedoom1AsChex",
     "chex.wad",
     kFreedoom1,
     "Freedoom: Phase 1",
     {kChocolateDoom},
     "Chex Quest",
     "named chex.wad: Chocolate Doom refuses it without chex.deh, and Crispy Doom and DSDA-Doom take it for "
     "Chex Quest (its texts and level names); name it freedoom1.wad",
     "freedoom1.wad"},
    {"Freedoom2AsChex",
     "chex.wad",
     kFreedoom2,
     "Freedoom: Phase 2",
     {kChocolateDoom, kCrispyDoom},
     "Chex Quest",
     "named chex.wad: Chocolate Doom refuses it without chex.deh, and Crispy Doom goes by the name and will "
     "fail; "
     "name it freedoom2.wad",
     "freedoom2.wad"},
    {"Freedoom2AsHeretic",
     "heretic.wad",
     kFreedoom2,
     "Freedoom: Phase 2",
     {kDsdaDoom},
     "Heretic",
     "named heretic.wad: DSDA-Doom takes it for Heretic and will fail; name it freedoom2.wad",
     "freedoom2.wad"},
    // Chocolate and Crispy show Freedoom's title, and TNT's texts.
    {"Freedoom2AsTnt",
     "tnt.wad",
     kFreedoom2,
     "Freedoom: Phase 2",
     {},
     "Final Doom: TNT Evilution",
     "named tnt.wad: engines take it for Final Doom: TNT Evilution (its texts and level names); name it "
     "freedoom2.wad",
     "freedoom2.wad"},
    {"UltimateAsDoom2",
     "doom2.wad",
     kUltimate,
     "The Ultimate Doom",
     {kChocolateDoom, kCrispyDoom},
     "Doom II",
     "named doom2.wad: Chocolate Doom and Crispy Doom go by the name and will fail; name it doom.wad",
     "doom.wad"},
    {"SharewareAsDoom2",
     "doom2.wad",
     kShareware,
     "Doom (shareware)",
     {kChocolateDoom, kCrispyDoom},
     "Doom II",
     "named doom2.wad: Chocolate Doom and Crispy Doom go by the name and will fail; name it doom1.wad",
     "doom1.wad"},
    // Chocolate and Crispy want HacX's own DEHACKED lump.
    {"Doom2AsHacx",
     "hacx.wad",
     kDoom2,
     "HacX",
     {kChocolateDoom, kCrispyDoom},
     "HacX",
     "named hacx.wad: Chocolate Doom and Crispy Doom go by the name and will fail, and DSDA-Doom takes it "
     "for "
     "HacX (its texts and level names); name it doom2.wad",
     "doom2.wad"},
    // Names whose ending engines don't read as a WAD.
    {"Backup",
     "freedoom2.wad.bak",
     kFreedoom2,
     "",
     {kChocolateDoom, kCrispyDoom, kDsdaDoom},
     "",
     "named freedoom2.wad.bak: Chocolate Doom, Crispy Doom and DSDA-Doom read it as a single lump and will "
     "fail; "
     "name it freedoom2.wad",
     "freedoom2.wad"},
    // A download not finished: the name its game goes by.
    {"Doom2Downloading",
     "mygame.wad.part",
     kDoom2,
     "",
     {kChocolateDoom, kCrispyDoom, kDsdaDoom},
     "",
     "named mygame.wad.part: Chocolate Doom, Crispy Doom and DSDA-Doom read it as a single lump and will "
     "fail; "
     "name it doom2.wad",
     "doom2.wad"},
    {"Iwad",
     "freedoom2.iwad",
     kFreedoom2,
     "Freedoom: Phase 2",
     {kDsdaDoom},
     "",
     "named freedoom2.iwad: DSDA-Doom reads it as a single lump and will fail; name it freedoom2.wad",
     "freedoom2.wad"},
    // DSDA-Doom reads the ending of the whole name.
    {"EndsAsTnt",
     "mytnt.wad",
     kFreedoom2,
     "Freedoom: Phase 2",
     {},
     "Final Doom: TNT Evilution",
     "named mytnt.wad: DSDA-Doom takes it for Final Doom: TNT Evilution (its texts and level names); name it "
     "freedoom2.wad",
     "freedoom2.wad"},
    // Names that fit: engines tell the rest from the lumps.
    {"Freedoom1AsDoom1", "doom1.wad", kFreedoom1, "Freedoom: Phase 1", {}, "", "", ""},
    {"FreeDmAsDoom2", "doom2.wad", kFreeDm, "FreeDM", {}, "", "", ""},
    {"UnknownName", "mygame.wad", kFreedoom2, "Freedoom: Phase 2", {}, "", "", ""},
    {"Doom2AsTntNeedsNoWarningWithoutItsLumps", "doom2.wad", kDoom2, "Doom II", {}, "", "", ""},
    // Chex Quest's own data: Chocolate and Crispy want chex.deh beside it.
    {"ChexAsChex", "CHEX.WAD", kChex, "Chex Quest", {kChocolateDoom, kCrispyDoom}, "", "", ""},
};

class EngineNames : public testing::TestWithParam<NameCase>
{
};

TEST_P(EngineNames, WhatEachEngineDoesUnderTheName)
{
    const NameCase& c = GetParam();
    const EngineOutlook o = OutlookOf(wxString::FromUTF8(c.fileName), Facts(c.lumps));
    EXPECT_EQ(o.refused == "", *c.game != 0) << o.refused;
    EXPECT_EQ(o.game, c.game);
    std::vector<std::string> fail(o.fail.size());
    for (size_t i = 0; i < fail.size(); ++i)
        fail[i] = o.fail[i].utf8_string();
    EXPECT_EQ(fail, std::vector<std::string>(c.fail.begin(), c.fail.end()));
    EXPECT_EQ(o.takenFor, c.takenFor);
    EXPECT_EQ(o.nameWarning, c.warning);
    EXPECT_EQ(o.nameToGive, c.give);
    if (*c.warning)
        EXPECT_EQ(o.brief, c.warning);
    // The line says the warning where there is one, else what engines run.
    if (*c.warning)
        EXPECT_EQ(o.line, "N" + wxString(c.warning + 1) + ".");
    else if (c.fail.empty())
        EXPECT_EQ(o.line, "Engines will run it as " + wxString(c.game) + ".");
    else
        EXPECT_NE(o.line.find(" will run it as " + wxString(c.game)), wxString::npos) << o.line;
}

INSTANTIATE_TEST_SUITE_P(Outlook, EngineNames, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.what; });

TEST(EngineOutlook, RefusalsWhateverTheName)
{
    // Cut to half: not a lump of the directory is left.
    std::string damaged = BuildWad("IWAD", kFreedoom2);
    damaged.resize(damaged.size() / 2);
    const std::string zip = BuildZip({{"doom2.wad", BuildWad("IWAD", kDoom2)}}).bytes;
    const struct
    {
        std::string bytes;
        const char* refused;
    } cases[] = {
        {BuildWad("PWAD", kMod), "a mod, not a game: engines load it on top of its game's IWAD"},
        {BuildWad("IWAD", kNoMaps), "no map of any game"},
        {BuildWad("IWAD", Maps({"MAP01"})), "a mod, not a game: engines load it on top of its game's IWAD"},
        {damaged, "damaged or cut short"},
        {zip, "a ZIP archive, not a WAD"},
        {"plain text\n", "not a WAD file"},
    };
    for (const auto& c : cases)
        for (const char* name : {"doom2.wad", "mygame.wad"})
        {
            MemorySource source(c.bytes.data(), c.bytes.size());
            const EngineOutlook o = OutlookOf(name, ReadFileFacts(source));
            EXPECT_EQ(o.refused, c.refused) << name;
            EXPECT_EQ(o.line, "Engines will refuse it: " + wxString(c.refused) + ".");
            EXPECT_EQ(o.game, "");
            EXPECT_EQ(o.nameWarning, "") << "a refused file needs no name";
            EXPECT_EQ(o.fail.size(), 3u);
        }
}

// Damage some engines play through: the words say which do what.
TEST(EngineOutlook, DamageSomeEnginesTolerate)
{
    // The flats' end marker last, as the real files have it: one byte less
    // still names it; sixteen take its entry.
    const Lumps flatsLast = Join({kFreedoom2, {{"F_END", ""}}});
    std::string cut = BuildWad("IWAD", flatsLast);
    cut.resize(cut.size() - 1);
    EngineOutlook o = OutlookOf("/g/freedoom2.wad", Facts(cut));
    EXPECT_EQ(o.refused, "");
    EXPECT_EQ(o.fail, std::vector<wxString>{kDsdaDoom});
    EXPECT_EQ(o.line,
              "Chocolate Doom and Crispy Doom will run it as Freedoom: Phase 2; DSDA-Doom will refuse it: "
              "its directory is cut off, and it reads all of it first.");
    EXPECT_TRUE(o.ForAKnownRelease());
    EXPECT_EQ(o.brief, "DSDA-Doom refuses it") << "for the file's one line";

    // A map's lump past the end: the engines start, and stop on that map.
    std::string bytes = BuildWad("IWAD", kFreedoom2);
    // The directory's entry of MAP07's THINGS: its place moved past the end.
    const FileFacts facts = Facts(bytes);
    size_t things = 0;
    for (size_t i = 0; i < facts.wad.lumps.size(); ++i)
        if (facts.wad.lumps[i].name == "MAP07")
            things = i + 1;
    std::string far;
    Put32(far, uint32_t(bytes.size() + 100000));
    bytes.replace(size_t(facts.wad.directoryOffset) + 16 * things, 4, far);
    o = OutlookOf("/g/freedoom2.wad", Facts(bytes));
    EXPECT_TRUE(o.fail.empty());
    EXPECT_EQ(o.later.size(), 3u);
    EXPECT_EQ(o.line.utf8_string(),
              "Engines will start it as Freedoom: Phase 2 but stop later: MAP07 is cut off: the game stops "
              "when it gets there.");
    EXPECT_EQ(o.brief, "engines stop later: MAP07 is cut off");

    // A negative count of lumps.
    bytes = BuildWad("IWAD", kFreedoom2);
    std::string count;
    Put32(count, uint32_t(-1));
    bytes.replace(4, 4, count);
    o = OutlookOf("/g/freedoom2.wad", Facts(bytes));
    EXPECT_EQ(o.line,
              "Engines will refuse it: its header is damaged. Chocolate Doom and Crispy Doom crash on it.");
    EXPECT_EQ(o.brief, "") << "the rest of the line says it is damaged";
}

TEST(EngineOutlook, KnownReleaseIsJudgedAsItsOwnGame)
{
    // A known add-on is loaded with its game, never as an IWAD.
    DigestMatch nerve;
    nerve.name = "No Rest for the Living";
    nerve.forGame = "Doom II";
    EXPECT_EQ(OutlookOf("nerve.wad", Facts(Maps(Numbered(1, 9)), "PWAD"), &nerve).refused,
              "add-on data, not a game: engines load it together with Doom II's IWAD");
    // Its own game gives the name to use, whatever the lumps' guess says.
    DigestMatch freedoom;
    freedoom.name = "Freedoom: Phase 2";
    const EngineOutlook o = OutlookOf("doom.wad", Facts(kDoom2), &freedoom);
    EXPECT_EQ(o.nameToGive, "freedoom2.wad");
    EXPECT_TRUE(o.ForAKnownRelease());
    EXPECT_FALSE(OutlookOf("freedoom2.wad", Facts(kFreedoom2), &freedoom).ForAKnownRelease());
}

TEST(EngineOutlook, AWadWithoutMapsNamesItsFamily)
{
    const FileFacts facts = Facts(Named({"PLAYPAL", "IMPXA1"}));
    EXPECT_EQ(facts.game.family, "Heretic");
    EXPECT_EQ(Diagnose(facts, {}).lines.front(),
              "A WAD (IWAD, 2 lumps) with Heretic's lumps but no maps: no game on its own.");
}

TEST(EngineOutlook, OtherFamiliesAreLeftToTheirEngines)
{
    const EngineOutlook o = OutlookOf("doom2.wad", Facts(kHeretic));
    EXPECT_EQ(o.game, "");
    EXPECT_EQ(o.refused, "");
    EXPECT_TRUE(o.fail.empty());
    EXPECT_EQ(o.line, "");
}

TEST(EngineOutlook, TheDiagnosisSaysItBeforeTheMaps)
{
    const FileFacts facts = Facts(kUltimate);
    const EngineOutlook o = OutlookOf("doom2.wad", facts);
    const Diagnosis d = Diagnose(facts, {}, nullptr, &o);
    ASSERT_GE(d.lines.size(), 3u);
    EXPECT_EQ(d.lines.front(), "The Ultimate Doom game data (IWAD, " +
                                   wxString::Format("%zu", facts.wad.lumps.size()) + " lumps).");
    EXPECT_EQ(d.lines[d.lines.size() - 2], o.line);
    EXPECT_EQ(d.lines.back(), wxString(L"Maps: E1M1\u2013E4M9 (36 maps)."));
    EXPECT_NE(d.summary.find(", named doom2.wad: "), wxString::npos) << d.summary;
}

} // namespace
