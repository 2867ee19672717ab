#include "engine_rules.h"

#include <wx/filename.h>

#include <algorithm>
#include <string>

const char* const kChocolateDoom = "Chocolate Doom";
const char* const kCrispyDoom = "Crispy Doom";
const char* const kDsdaDoom = "DSDA-Doom";

namespace
{

// The games a Doom engine can make of a file: its mission (whose texts and
// level names it uses) and its mode (which maps it expects).
enum class Mission
{
    None,
    Doom,
    Doom2,
    Tnt,
    Plutonia,
    Chex,
    Hacx,
    Heretic, // DSDA-Doom: switches to its Heretic engine
    Hexen    // DSDA-Doom: switches to its Hexen engine
};

enum class Mode
{
    Indetermined,
    Shareware,
    Registered,
    Retail,
    Commercial
};

// What a name in an engine's table makes of the file.
struct NamedIwad
{
    const char* name; // lower case
    Mission mission;
    const char* deh; // a DeHackEd file it must find beside the file, or nullptr
};

// Chocolate Doom 3.0.0, src/d_iwad.c: iwads[], the entries of IWAD_MASK_DOOM
// (d_iwad.h); IdentifyIWADByName compares the whole last part of the path,
// case ignored. src/doom/d_main.c, LoadIwadDeh: Chex Quest needs chex.deh.
const NamedIwad kChocolateNames[] = {
    {"doom2.wad", Mission::Doom2, nullptr},     {"plutonia.wad", Mission::Plutonia, nullptr},
    {"tnt.wad", Mission::Tnt, nullptr},         {"doom.wad", Mission::Doom, nullptr},
    {"doom1.wad", Mission::Doom, nullptr},      {"chex.wad", Mission::Chex, "chex.deh"},
    {"hacx.wad", Mission::Hacx, nullptr},       {"freedm.wad", Mission::Doom2, nullptr},
    {"freedoom2.wad", Mission::Doom2, nullptr}, {"freedoom1.wad", Mission::Doom, nullptr},
};

// Crispy Doom 5.12.0, src/d_iwad.c: the same, with doom2f.wad and REKKR's
// rekkrsa.wad.
const NamedIwad kCrispyNames[] = {
    {"doom2.wad", Mission::Doom2, nullptr},     {"plutonia.wad", Mission::Plutonia, nullptr},
    {"tnt.wad", Mission::Tnt, nullptr},         {"doom.wad", Mission::Doom, nullptr},
    {"doom1.wad", Mission::Doom, nullptr},      {"doom2f.wad", Mission::Doom2, nullptr},
    {"chex.wad", Mission::Chex, "chex.deh"},    {"hacx.wad", Mission::Hacx, nullptr},
    {"freedoom2.wad", Mission::Doom2, nullptr}, {"freedoom1.wad", Mission::Doom, nullptr},
    {"freedm.wad", Mission::Doom2, nullptr},    {"rekkrsa.wad", Mission::Doom, nullptr},
};

// DSDA-Doom 0.25.6, prboom2/src/d_main.c, AddIWAD: the endings of the whole
// path, case ignored, tested in this order; the mission ones only where the
// maps make the mode they belong to.
struct NamedEnding
{
    const char* ending;
    Mission mission;
    bool commercial; // a mission of Doom II's maps (else of Doom's)
};
const NamedEnding kDsdaEndings[] = {
    {"heretic.wad", Mission::Heretic, false},  {"hexen.wad", Mission::Hexen, false},
    {"chex.wad", Mission::Chex, false},        {"tnt.wad", Mission::Tnt, true},
    {"plutonia.wad", Mission::Plutonia, true}, {"hacx.wad", Mission::Hacx, true},
};

// Lumps only another game's data holds: Chocolate Doom's src/w_main.c,
// W_CheckCorrectIWAD (unique_lumps[]), which Crispy Doom shares.
const struct
{
    const char* lump;
    const char* game;
} kOtherGames[] = {{"IMPXA1", "Heretic"}, {"ETTNA1", "Hexen"}, {"AGRDA1", "Strife"}};

// The lumps every one of these engines reads before its title screen, by
// name, in the order it reads them: R_InitData in r_data.c (TEXTURE1, PNAMES,
// the flats' and sprites' markers, COLORMAP), HU_Init in hu_stuff.c (the
// font, STCFN033 to STCFN095), ST_loadGraphics in st_stuff.c (the status
// bar), then I_InitGraphics (PLAYPAL). The title picture and its music
// follow from the game.
std::vector<std::string> MakeStartLumps()
{
    std::vector<std::string> lumps = {"TEXTURE1", "PNAMES", "F_START", "F_END",
                                      "S_START",  "S_END",  "COLORMAP"};
    for (int c = '!'; c <= '_'; ++c)
        lumps.push_back(wxString::Format("STCFN%03d", c).ToStdString());
    for (int i = 0; i < 10; ++i)
    {
        lumps.push_back(wxString::Format("STTNUM%d", i).ToStdString());
        lumps.push_back(wxString::Format("STYSNUM%d", i).ToStdString());
    }
    for (int i = 0; i < 6; ++i)
    {
        lumps.push_back(wxString::Format("STKEYS%d", i).ToStdString());
        lumps.push_back(wxString::Format("STGNUM%d", i + 2).ToStdString());
    }
    for (int i = 0; i < 5; ++i)
    {
        for (int j = 0; j < 3; ++j)
            lumps.push_back(wxString::Format("STFST%d%d", i, j).ToStdString());
        for (const char* face : {"STFTR%d0", "STFTL%d0", "STFOUCH%d", "STFEVL%d", "STFKILL%d"})
            lumps.push_back(wxString::Format(face, i).ToStdString());
    }
    lumps.insert(lumps.end(),
                 {"STBAR", "STARMS", "STTPRCNT", "STTMINUS", "STFB0", "STFGOD0", "STFDEAD0", "PLAYPAL"});
    return lumps;
}

const std::vector<std::string>& StartLumps()
{
    static const std::vector<std::string> lumps = MakeStartLumps();
    return lumps;
}

bool EndsWithNoCase(const wxString& text, const wxString& ending)
{
    return text.length() >= ending.length() && text.Right(ending.length()).CmpNoCase(ending) == 0;
}

// The directory as an engine sees it: the entries read, in order.
struct Sight
{
    const std::vector<WadLump>* lumps = nullptr;
    const WadLump* cut = nullptr; // the entry the file's end cuts, where its name survives
    uint64_t fileSize = 0;

    size_t Count() const { return lumps->size() + (cut ? 1 : 0); }
    const WadLump& At(size_t i) const { return i < lumps->size() ? (*lumps)[i] : *cut; }

    // The last entry of that name, as the engines' hash lookups find it; -1
    // where there is none.
    long Find(const std::string& name) const
    {
        for (size_t i = Count(); i-- > 0;)
            if (At(i).name == name)
                return long(i);
        return -1;
    }
    bool Has(const std::string& name) const { return Find(name) >= 0; }
    // Whether its data lies wholly inside the file (a lump of no bytes always does).
    bool Whole(long i) const
    {
        const WadLump& lump = At(size_t(i));
        return lump.size == 0 || uint64_t(lump.position) + lump.size <= fileSize;
    }
};

// What a game is called, as the hash list names it.
wxString GameName(Mission mission, Mode mode, const wxString& variant)
{
    if (!variant.empty())
        return variant;
    switch (mission)
    {
    case Mission::Doom:
        return mode == Mode::Retail       ? "The Ultimate Doom"
               : mode == Mode::Registered ? "Doom (registered)"
                                          : "Doom (shareware)";
    case Mission::Doom2:
        return "Doom II";
    case Mission::Tnt:
        return "Final Doom: TNT Evilution";
    case Mission::Plutonia:
        return "Final Doom: The Plutonia Experiment";
    case Mission::Chex:
        return "Chex Quest";
    case Mission::Hacx:
        return "HacX";
    case Mission::Heretic:
        return "Heretic";
    case Mission::Hexen:
        return "Hexen";
    case Mission::None:
        break;
    }
    return wxString();
}

EngineRun Refusal(EngineRun run, EngineRun::Outcome outcome, const wxString& why)
{
    run.outcome = outcome;
    run.why = why;
    run.game.clear();
    return run;
}

// The game a name stands for, as a player knows it: Doom's editions are told
// by the maps only later.
wxString NamedGame(Mission mission)
{
    return mission == Mission::Doom ? wxString("Doom") : GameName(mission, Mode::Commercial, wxString());
}

// A started engine's run: it plays, or stops later on what later says.
EngineRun Started(EngineRun run, const wxString& later)
{
    run.outcome = later.empty() ? EngineRun::Plays : EngineRun::FailsLater;
    run.why = later;
    return run;
}

// "it has no TITLEPIC lump", "TITLEPIC is cut off".
wxString MissingOrCut(const Sight& sight, const std::string& lump)
{
    const long at = sight.Find(lump);
    if (at < 0)
        return "it has no " + wxString(lump) + " lump";
    return wxString(lump) + " is cut off";
}

bool IsMapMarker(const std::string& n)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return (n.size() == 4 && n[0] == 'E' && digit(n[1]) && n[2] == 'M' && digit(n[3])) ||
           (n.size() == 5 && n.compare(0, 3, "MAP") == 0 && digit(n[3]) && digit(n[4]));
}

// Which map a lump belongs to: the marker before the run of map lumps it is
// in; empty where it is no map's.
wxString MapOf(const Sight& sight, long at)
{
    static const char* const kMapLumps[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                            "SEGS",   "SSECTORS", "NODES",    "SECTORS",
                                            "REJECT", "BLOCKMAP", "BEHAVIOR"};
    const auto mapLump = [](const std::string& name) {
        return std::any_of(std::begin(kMapLumps), std::end(kMapLumps),
                           [&](const char* m) { return name == m; });
    };
    long i = at;
    while (i >= 0 && mapLump(sight.At(size_t(i)).name))
        --i;
    return i >= 0 && i < at && IsMapMarker(sight.At(size_t(i)).name) ? wxString(sight.At(size_t(i)).name)
                                                                     : wxString();
}

// The maps a game of that mode plays through (E1M1-E4M9, MAP01-MAP30).
std::vector<std::string> MapsOf(Mode mode)
{
    std::vector<std::string> maps;
    if (mode == Mode::Commercial)
    {
        for (int i = 1; i <= 30; ++i)
            maps.push_back(wxString::Format("MAP%02d", i).ToStdString());
        return maps;
    }
    const int episodes = mode == Mode::Retail ? 4 : mode == Mode::Registered ? 3 : 1;
    for (int e = 1; e <= episodes; ++e)
        for (int m = 1; m <= 9; ++m)
            maps.push_back(wxString::Format("E%dM%d", e, m).ToStdString());
    return maps;
}

// What a started engine meets later: a map it plays through that is missing
// or cut off, a demo of the title loop that is missing (where the engine
// stops on it) or cut off, any other lump cut off. Empty when nothing.
wxString LaterTrouble(const Sight& sight, Mode mode, const std::vector<std::string>& demos,
                      bool missingDemoStops)
{
    for (const std::string& demo : demos)
    {
        const long at = sight.Find(demo);
        if (at < 0 && missingDemoStops)
            return "it has no " + wxString(demo) + " lump: the title screen's demos stop there";
        if (at >= 0 && !sight.Whole(at))
            return wxString(demo) + " is cut off: the title screen's demos stop there";
    }
    // A new game starts on the first map; after it, a map missing between
    // two that are there is reached by playing on (a game may end early, as
    // HacX and Chex Quest do).
    const std::vector<std::string> maps = MapsOf(mode);
    size_t last = 0;
    for (size_t i = 0; i < maps.size(); ++i)
        if (sight.Has(maps[i]))
            last = i;
    for (size_t i = 0; i <= last && i < maps.size(); ++i)
        if (!sight.Has(maps[i]))
            return "it has no " + wxString(maps[i]) + ": the game stops when it gets there";
    // A map's lumps are read by their place after its marker; any other by
    // its name, which finds the last of that name.
    for (size_t i = 0; i < sight.Count(); ++i)
    {
        if (sight.Whole(long(i)))
            continue;
        const wxString map = MapOf(sight, long(i));
        if (!map.empty())
            return map + " is cut off: the game stops when it gets there";
        if (sight.Find(sight.At(i).name) == long(i))
            return wxString(sight.At(i).name) + " is cut off: it stops when it needs it";
    }
    return wxString();
}

// Chocolate Doom 3.0.0 and Crispy Doom 5.12.0, which share most of their
// start: src/w_wad.c (W_AddFile), src/d_iwad.c, src/doom/d_main.c
// (D_DoomMain, D_IdentifyVersion, LoadIwadDeh, D_DoAdvanceDemo).
EngineRun RunVanilla(EngineRun run, bool crispy, const wxString& path, const FileFacts& facts)
{
    const wxString base = wxFileName(path).GetFullName();
    // W_AddFile: a file whose path doesn't end in "wad" is one lump named
    // after it, and no game's data.
    if (!EndsWithNoCase(path, "wad"))
        return Refusal(run, EngineRun::Refuses,
                       "its name doesn't end in \"wad\", so it reads the file as a single lump, not a WAD");
    if (facts.kind != FileFacts::Wad)
        return Refusal(run, EngineRun::Refuses, "it isn't a WAD (no IWAD or PWAD at its start)");
    const WadDirectory& wad = facts.wad;
    if (wad.fileSize < 12)
        return Refusal(run, EngineRun::Refuses, "it is cut short inside its header");
    // Vanilla's limit on a PWAD's lumps, which Crispy Doom lifts.
    if (!crispy && !wad.iwadHeader && wad.lumpCount > 4046)
        return Refusal(
            run, EngineRun::Refuses,
            wxString::Format("its header says PWAD and it has %d lumps, over the 4,046 a PWAD may have",
                             int(wad.lumpCount)));
    // The directory's size is taken as it is: a negative count is a negative
    // allocation.
    if (wad.lumpCount < 0)
        return Refusal(run, EngineRun::Crashes, "its header gives a negative number of lumps");
    if (wad.directoryOffset < 0)
        return Refusal(run, EngineRun::Refuses, "its header places the directory before the file's start");

    // The directory is read as far as the file goes; what lies past the end
    // names no lump.
    Sight sight{&wad.lumps, wad.hasCutEntry ? &wad.cutEntry : nullptr, wad.fileSize};

    for (const auto& other : kOtherGames)
        if (sight.Has(other.lump))
            return Refusal(run, EngineRun::Refuses,
                           wxString("it holds ") + other.game + "'s data, not Doom's");

    Mission mission = Mission::None;
    const NamedIwad* named = nullptr;
    if (crispy)
    {
        for (const NamedIwad& n : kCrispyNames)
            if (base.CmpNoCase(n.name) == 0)
                named = &n;
    }
    else
    {
        for (const NamedIwad& n : kChocolateNames)
            if (base.CmpNoCase(n.name) == 0)
                named = &n;
    }
    // D_IdentifyVersion: a name it doesn't know leaves the game to
    // whichever of MAP01 and E1M1 comes first.
    Mission byMaps = Mission::None;
    for (size_t i = 0; i < sight.Count() && byMaps == Mission::None; ++i)
    {
        if (sight.At(i).name == "MAP01")
            byMaps = Mission::Doom2;
        else if (sight.At(i).name == "E1M1")
            byMaps = Mission::Doom;
    }
    if (named)
    {
        mission = named->mission;
        if (mission != byMaps)
            run.takenFor = NamedGame(mission);
    }
    else if (byMaps == Mission::None)
        return Refusal(run, EngineRun::Refuses, "it has neither MAP01 nor E1M1, so it knows no game in it");
    else
        mission = byMaps;
    Mode mode = Mode::Commercial;
    if (mission == Mission::Doom || mission == Mission::Chex)
        // The index must be above 0: a map that is the very first lump isn't counted.
        mode = sight.Find("E4M1") > 0   ? Mode::Retail
               : sight.Find("E3M1") > 0 ? Mode::Registered
                                        : Mode::Shareware;

    wxString variant;
    const bool freedoom = sight.Has("FREEDOOM");
    const bool bfg = !freedoom && sight.Has("DMENUPIC");
    if (freedoom)
        variant = sight.Has("FREEDM")        ? "FreeDM"
                  : mode == Mode::Commercial ? "Freedoom: Phase 2"
                                             : "Freedoom: Phase 1";
    run.game = GameName(mission, mode, variant);

    // LoadIwadDeh: HacX's own DEHACKED lump, Chex Quest's chex.deh; Crispy
    // skips both for Freedoom's data, and asks French Doom II (told by its
    // menus) for french.deh.
    if (mission == Mission::Hacx && !(crispy && freedoom) && !sight.Has("DEHACKED"))
        return Refusal(run, EngineRun::Refuses,
                       "named hacx.wad, it needs HacX's DEHACKED lump, which this file hasn't");
    if (named && named->deh && !(crispy && freedoom))
    {
        const wxFileName beside(wxFileName(path).GetPath(), named->deh);
        if (!beside.FileExists())
            return Refusal(run, EngineRun::Refuses,
                           wxString::Format("named %s, it needs %s beside it", named->name, named->deh));
    }
    if (crispy && mission == Mission::Doom2 && !sight.Has("M_RDTHIS") && !sight.Has("M_EPISOD") &&
        !sight.Has("M_EPI1") && !sight.Has("M_EPI2") && !sight.Has("M_EPI3") && !sight.Has("WIOSTF") &&
        sight.Has("WIOBJ"))
    {
        const wxFileName beside(wxFileName(path).GetPath(), "french.deh");
        if (!beside.FileExists())
            return Refusal(run, EngineRun::Refuses, "as French Doom II, it needs french.deh beside it");
    }

    std::vector<std::string> start;
    // Crispy looks for NERVE.WAD and the Master Levels beside Doom II by
    // their maps before anything else (src/doom/d_pwad.c, CheckNerveLoaded
    // and CheckMasterlevelsLoaded: W_GetNumForName, which stops on a missing
    // one).
    if (crispy && mission == Mission::Doom2)
        start = {"MAP01", "MAP09", "MAP21"};
    start.insert(start.end(), StartLumps().begin(), StartLumps().end());
    // The title screen: D_DoAdvanceDemo's TITLEPIC (the BFG Edition's
    // Doom II has none: Chocolate shows INTERPIC, Crispy DMENUPIC) and its
    // music, looked up by name even with the music off.
    std::string title = "TITLEPIC";
    if (bfg && !sight.Has(title))
        title = crispy ? "DMENUPIC" : "INTERPIC";
    start.push_back(title);
    // S_ChangeMusic: Doom's title music for the OPL device they play music
    // on by default is D_INTROA; Crispy takes it only where D_INTRO is there
    // too, and D_INTRO where D_INTROA isn't.
    if (mode == Mode::Commercial)
        start.push_back("D_DM2TTL");
    else if (!crispy)
        start.push_back("D_INTROA");
    else
    {
        start.push_back("D_INTRO");
        if (sight.Has("D_INTROA"))
            start.push_back("D_INTROA");
    }
    for (const std::string& lump : start)
    {
        // Crispy merges every lump whose name begins with PNAMES, and
        // without one it reads patches that aren't there.
        if (crispy && lump == "PNAMES")
        {
            bool any = false;
            for (size_t i = 0; i < sight.Count() && !any; ++i)
                any = sight.At(i).name.compare(0, 6, "PNAMES") == 0;
            if (!any)
                return Refusal(run, EngineRun::Crashes, "it has no PNAMES lump");
        }
        const long at = sight.Find(lump);
        if (at < 0 || !sight.Whole(at))
            return Refusal(run, EngineRun::Refuses, MissingOrCut(sight, lump) + ", which it needs to start");
    }

    // The title loop: DEMO1 to DEMO3, and DEMO4 for the Ultimate Doom and
    // Final Doom's executables (InitGameVersion), each looked up when its turn
    // comes (G_DoPlayDemo: W_CacheLumpName, which stops on a missing one).
    std::vector<std::string> demos = {"DEMO1", "DEMO2", "DEMO3"};
    if (mode == Mode::Retail || mission == Mission::Tnt || mission == Mission::Plutonia)
        demos.push_back("DEMO4");
    return Started(run, LaterTrouble(sight, mode, demos, true));
}

// DSDA-Doom 0.25.6: prboom2/src/d_main.c (CheckIWAD, AddIWAD), w_wad.c
// (W_AddFile), w_mmap.c (lumps are read from the file mapped into memory).
EngineRun RunDsda(EngineRun run, const wxString& path, const FileFacts& facts)
{
    if (facts.size < 12)
        return Refusal(run, EngineRun::Refuses, "it is too short to hold a WAD's header");
    // CheckIWAD reads the directory whatever the file is called, and stops
    // unless all of it is there.
    const WadDirectory& wad = facts.wad;
    if (facts.kind != FileFacts::Wad)
        return Refusal(run, EngineRun::Refuses, "it isn't a WAD (no IWAD or PWAD at its start)");
    // The directory's size taken as it is: an allocation that fails, or
    // faults, by the state of its memory.
    if (wad.lumpCount < 0)
        return Refusal(run, EngineRun::Refuses, "its header gives a negative number of lumps");
    if (wad.directoryOffset < 0 || wad.status == WadDirectory::DirectoryPastEnd ||
        wad.status == WadDirectory::BadHeader)
        return Refusal(run, EngineRun::Refuses, "its directory is cut off, and it reads all of it first");
    // W_AddFile: a WAD's path ends in ".wad" (or ".gwa"); any other file is one lump.
    if (path.length() <= 4 || !(EndsWithNoCase(path, ".wad") || EndsWithNoCase(path, ".gwa")))
        return Refusal(run, EngineRun::Refuses,
                       "its name doesn't end in .wad, so it reads the file as a single lump");

    Sight sight{&wad.lumps, nullptr, wad.fileSize};
    // The mode from how many maps of each kind there are.
    int ultimate = 0, registered = 0, shareware = 0, commercial = 0;
    bool hacx = false, bfg = false;
    for (const WadLump& lump : wad.lumps)
    {
        const std::string& n = lump.name;
        if (n.size() == 4 && n[0] == 'E' && n[2] == 'M')
        {
            if (n[1] == '4')
                ++ultimate;
            else if (n[1] == '3' || n[1] == '2')
                ++registered;
            else if (n[1] == '1')
                ++shareware;
        }
        else if (n.size() == 5 && n.compare(0, 3, "MAP") == 0)
            ++commercial;
        bfg = bfg || n == "DMENUPIC";
        hacx = hacx || n.compare(0, 4, "HACX") == 0;
    }
    Mode mode = Mode::Indetermined;
    if (commercial >= 30 || (commercial >= 20 && hacx))
        mode = Mode::Commercial;
    else if (ultimate >= 9)
        mode = Mode::Retail;
    else if (registered >= 18)
        mode = Mode::Registered;
    else if (shareware >= 9)
        mode = Mode::Shareware;

    Mission mission = mode == Mode::Commercial     ? Mission::Doom2
                      : mode == Mode::Indetermined ? Mission::None
                                                   : Mission::Doom;
    for (const NamedEnding& e : kDsdaEndings)
    {
        if (!EndsWithNoCase(path, e.ending))
            continue;
        if (e.mission == Mission::Heretic || e.mission == Mission::Hexen)
        {
            run.takenFor = NamedGame(e.mission);
            return Refusal(
                run, EngineRun::Refuses,
                wxString::Format("its name ends in %s, so it starts its %s engine, and this is Doom's data",
                                 e.ending, NamedGame(e.mission)));
        }
        if (mission != Mission::None && e.commercial == (mode == Mode::Commercial))
        {
            mission = e.mission;
            run.takenFor = NamedGame(mission);
            break;
        }
    }
    if (mission == Mission::None)
        return Refusal(run, EngineRun::Refuses, "it hasn't the full set of maps of any game it knows");
    // It shows Freedoom's data under Doom's titles; the data is Freedoom's all the same.
    wxString variant;
    if (sight.Has("FREEDOOM") && (mission == Mission::Doom || mission == Mission::Doom2))
        variant = sight.Has("FREEDM")        ? "FreeDM"
                  : mission == Mission::Doom ? "Freedoom: Phase 1"
                                             : "Freedoom: Phase 2";
    run.game = GameName(mission, mode, variant);

    // Its own dsda-doom.wad, loaded after the IWAD, brings the sprites' and
    // flats' markers (SS_START, FF_START), so those may be missing.
    // But a start marker without its end marks all that follows, up to
    // dsda-doom.wad's own end marker, and takes its lumps away (w_wad.c,
    // W_CoalesceMarkedResource).
    std::vector<std::string> start;
    for (const std::string& lump : StartLumps())
        if ((lump != "S_START" && lump != "F_START" && lump != "S_END" && lump != "F_END") ||
            (lump == "S_END" && sight.Has("S_START")) || (lump == "F_END" && sight.Has("F_START")))
            start.push_back(lump);
    start.push_back(bfg ? "DMENUPIC" : "TITLEPIC");
    start.push_back(mode == Mode::Commercial ? "D_DM2TTL" : "D_INTRO");
    for (const std::string& lump : start)
    {
        const long at = sight.Find(lump);
        if (at < 0)
            return Refusal(run, EngineRun::Refuses, MissingOrCut(sight, lump) + ", which it needs to start");
        // Read from the mapped file: past its end is a fault, not an error.
        if (!sight.Whole(at))
            return Refusal(run, EngineRun::Crashes,
                           wxString(lump) + " is cut off, and it reads it past the file's end");
    }
    // A demo it can't load is skipped (G_DoPlayDemo).
    return Started(run, LaterTrouble(sight, mode, {}, false));
}

EngineRun Named(const char* engine, const char* version)
{
    EngineRun run;
    run.engine = engine;
    run.version = version;
    return run;
}

} // namespace

const char* OutcomeWord(EngineRun::Outcome outcome)
{
    switch (outcome)
    {
    case EngineRun::Plays:
        return "plays";
    case EngineRun::FailsLater:
        return "fails later";
    case EngineRun::Refuses:
        return "refuses";
    case EngineRun::Crashes:
        return "crashes";
    }
    return "";
}

std::vector<EngineRun> RunEngines(const wxString& path, const FileFacts& facts)
{
    std::vector<EngineRun> runs = {Named(kChocolateDoom, "3.0.0"), Named(kCrispyDoom, "5.12.0"),
                                   Named(kDsdaDoom, "0.25.6")};
    if (facts.kind == FileFacts::Unreadable)
    {
        for (EngineRun& run : runs)
            run = Refusal(run, EngineRun::Refuses, "it can't be read");
        return runs;
    }
    if (facts.kind == FileFacts::Empty)
    {
        for (EngineRun& run : runs)
            run = Refusal(run, EngineRun::Refuses, "an empty file");
        return runs;
    }
    runs[0] = RunVanilla(runs[0], false, path, facts);
    runs[1] = RunVanilla(runs[1], true, path, facts);
    runs[2] = RunDsda(runs[2], path, facts);
    return runs;
}
