#include "engine_names.h"

#include <wx/filename.h>

#include <algorithm>

#include <cstring>
#include <initializer_list>

namespace
{

// The names engines know a game by, with the games (as the hash list names
// them) to give each name to. Doom's registered and shareware editions are
// told apart by EngineNameOf.
struct EngineName
{
    const char* name; // lower case
    std::initializer_list<const char*> games;
};

const EngineName kNames[] = {
    {"doom2.wad", {"Doom II"}},
    {"plutonia.wad", {"Final Doom: The Plutonia Experiment"}},
    {"tnt.wad", {"Final Doom: TNT Evilution"}},
    {"doom.wad", {"The Ultimate Doom"}},
    {"chex.wad", {"Chex Quest"}},
    {"hacx.wad", {"HacX"}},
    {"freedoom2.wad", {"Freedoom: Phase 2"}},
    {"freedoom1.wad", {"Freedoom: Phase 1"}},
    {"freedm.wad", {"FreeDM"}},
    {"heretic.wad", {"Heretic", "Heretic: Shadow of the Serpent Riders"}},
    {"hexen.wad", {"Hexen"}},
    {"strife1.wad", {"Strife"}},
};

bool EndsWithWad(const wxString& name)
{
    return name.length() > 4 && name.Right(4).CmpNoCase(".wad") == 0;
}

bool HasMap(const GameGuess& game, const char* map)
{
    for (const std::string& m : game.maps)
        if (m == map)
            return true;
    return false;
}

// What the file is, where that says why no engine starts it better than
// the engines' own errors do: add-on data, a mod, no WAD at all.
wxString NoGame(const FileFacts& facts, const DigestMatch* known)
{
    if (known && !known->forGame.empty())
        return "add-on data, not a game: engines load it together with " + known->forGame + "'s IWAD";
    switch (facts.kind)
    {
    case FileFacts::Unreadable:
        return "it can't be read";
    case FileFacts::Empty:
        return "an empty file";
    case FileFacts::Wad:
        break;
    case FileFacts::Zip:
        return "a ZIP archive, not a WAD";
    default:
        return "not a WAD file";
    }
    switch (facts.wad.status)
    {
    case WadDirectory::Intact:
        break;
    case WadDirectory::BadHeader:
        return "its header is damaged";
    case WadDirectory::DirectoryPastEnd:
    case WadDirectory::LumpsPastEnd:
        return "damaged or cut short";
    }
    if (facts.game.kind == GameGuess::Mod)
        return "a mod, not a game: engines load it on top of its game's IWAD";
    if (facts.game.kind == GameGuess::AddOn)
        return "add-on data, not a game: engines load it together with its game's IWAD";
    if (ShapeOfMaps(facts.game.maps) == MapShape::None)
        return "no map of any game";
    return wxString();
}

// "Chocolate Doom and Crispy Doom", "Chocolate Doom, Crispy Doom and DSDA-Doom".
wxString Joined(const std::vector<wxString>& names)
{
    wxString text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// The parts one after the other, with the separator between them.
wxString JoinedWith(const std::vector<wxString>& parts, const char* separator)
{
    wxString text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? separator : "") + parts[i];
    return text;
}

// Who does a thing, of all the engines: "engines" where all of them do.
wxString Who(const std::vector<wxString>& names, size_t engines)
{
    return names.size() == engines ? wxString("engines") : Joined(names);
}

// The engines of the runs grouped by what key says of each, groups in the
// order of their first engine.
template <typename Key>
std::vector<std::pair<Key, std::vector<wxString>>> Grouped(const std::vector<EngineRun>& runs,
                                                           Key (*key)(const EngineRun&))
{
    std::vector<std::pair<Key, std::vector<wxString>>> groups;
    for (const EngineRun& run : runs)
    {
        const Key k = key(run);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == k; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {k, {}});
        group->second.push_back(run.engine);
    }
    return groups;
}

std::vector<wxString> EnginesWhere(const std::vector<EngineRun>& runs, bool (*which)(const EngineRun&))
{
    std::vector<wxString> names;
    for (const EngineRun& run : runs)
        if (which(run))
            names.push_back(run.engine);
    return names;
}

bool Fails(const EngineRun& run)
{
    return !run.Starts();
}

bool Crashes(const EngineRun& run)
{
    return run.outcome == EngineRun::Crashes;
}

bool StopsLater(const EngineRun& run)
{
    return run.outcome == EngineRun::FailsLater;
}

// The same folder, another name.
wxString Renamed(const wxString& path, const wxString& name)
{
    wxFileName renamed(path);
    renamed.SetFullName(name);
    return renamed.GetFullPath();
}

// A name that ends in .wad as engines want it: "doom2" -> "doom2.wad",
// "freedoom2.wad.part" -> "freedoom2.wad", "doom2.wad." -> "doom2.wad".
wxString WadNameFor(const wxString& name)
{
    wxString lower = name.Lower();
    const size_t wad = lower.rfind(".wad");
    if (wad != wxString::npos && wad > 0)
        return name.Left(wad) + ".wad";
    wxString stem = name;
    while (stem.EndsWith("."))
        stem.RemoveLast();
    const size_t dot = stem.rfind('.');
    if (dot != wxString::npos && dot > 0)
        stem = stem.Left(dot);
    return stem.empty() ? wxString() : stem + ".wad";
}

// What a run comes to, as the words after the engines' names: "will run it
// as Doom II", "will refuse it: its directory is cut off".
wxString Doing(const EngineRun& run)
{
    switch (run.outcome)
    {
    case EngineRun::Plays:
        return " will run it as " + run.game;
    case EngineRun::FailsLater:
        return " will start it as " + run.game + " but stop later: " + run.why;
    case EngineRun::Refuses:
        return " will refuse it: " + run.why;
    case EngineRun::Crashes:
        break;
    }
    return " will crash on it: " + run.why;
}

// What each group of engines does, as one part of a sentence: "Chocolate
// Doom and Crispy Doom will run it as Doom II", "DSDA-Doom will refuse it:
// its directory is cut off"; "engines ..." where all do the same.
std::vector<wxString> Parts(const std::vector<EngineRun>& runs)
{
    std::vector<wxString> parts;
    for (const auto& [doing, names] : Grouped(runs, Doing))
        parts.push_back(Who(names, runs.size()) + doing);
    return parts;
}

wxString Sentence(const std::vector<wxString>& parts)
{
    const wxString text = JoinedWith(parts, "; ");
    return text.empty() ? text : text.Left(1).Upper() + text.Mid(1) + ".";
}

// Why a name makes an engine fail, in a few words: "reads it as a single
// lump and will fail", "goes by the name and will fail"; "" after the
// engine's name, singular.
wxString NameFailure(const EngineRun& run)
{
    if (run.why.StartsWith("its name doesn't end"))
        return "reads it as a single lump and will fail";
    if (run.why.Contains("chex.deh"))
        return "refuses it without chex.deh";
    if (!run.takenFor.empty() && std::strcmp(run.engine, kDsdaDoom) == 0)
        return "takes it for " + run.takenFor + " and will fail";
    if (run.outcome == EngineRun::Crashes)
        return "goes by the name and will crash";
    return "goes by the name and will fail";
}

// The same words for several engines: "go by the name and will fail".
wxString Plural(const wxString& words)
{
    const size_t space = words.find(' ');
    const wxString verb = words.Left(space);
    const wxString plural = verb == "goes" ? "go" : verb.EndsWith("s") ? verb.Left(verb.length() - 1) : verb;
    return plural + words.Mid(space);
}

// "Chocolate Doom refuses it without chex.deh, and Crispy Doom goes by the
// name and will fail".
wxString Failures(const std::vector<EngineRun>& failing)
{
    std::vector<wxString> parts;
    for (const auto& [words, names] : Grouped(failing, NameFailure))
        parts.push_back(Joined(names) + " " + (names.size() == 1 ? words : Plural(words)));
    return JoinedWith(parts, ", and ");
}

// "DSDA-Doom refuses it", "Chocolate Doom and Crispy Doom crash on it",
// "engines stop later: MAP07 is cut off"; empty where every engine plays it.
wxString Brief(const std::vector<EngineRun>& runs)
{
    std::vector<wxString> parts;
    for (EngineRun::Outcome outcome : {EngineRun::Crashes, EngineRun::Refuses, EngineRun::FailsLater})
    {
        std::vector<wxString> names;
        wxString why;
        for (const EngineRun& run : runs)
            if (run.outcome == outcome)
            {
                names.push_back(run.engine);
                why = why.empty() ? run.why.BeforeFirst(':') : why;
            }
        if (names.empty())
            continue;
        const bool one = names.size() == 1;
        const wxString who = Who(names, runs.size());
        if (outcome == EngineRun::Crashes)
            parts.push_back(who + (one ? " crashes on it" : " crash on it"));
        else if (outcome == EngineRun::Refuses)
            parts.push_back(who + (one ? " refuses it" : " refuse it"));
        else
            parts.push_back(who + (one ? " stops later: " : " stop later: ") + why);
    }
    return JoinedWith(parts, ", ");
}

} // namespace

wxString EngineNameOf(const wxString& game, const FileFacts& facts)
{
    if (game == "Doom")
        return HasMap(facts.game, "E3M1") || HasMap(facts.game, "E4M1") ? "doom.wad" : "doom1.wad";
    for (const EngineName& entry : kNames)
        for (const char* named : entry.games)
            if (game == named)
                return entry.name;
    return wxString();
}

EngineOutlook OutlookOf(const wxString& fileName, const FileFacts& facts, const DigestMatch* known)
{
    EngineOutlook outlook;
    // Only Doom's family: Heretic's, Hexen's and Strife's data is for other
    // engines (Chocolate Doom refuses it by its sprites).
    if (facts.kind == FileFacts::Wad && !facts.game.family.empty() && facts.game.family != "Doom")
        return outlook;

    // No name known: judged under one no engine has in its tables.
    const wxString path = fileName.empty() ? wxString("unnamed.wad") : fileName;
    outlook.each = RunEngines(path, facts);
    outlook.fail = EnginesWhere(outlook.each, Fails);
    outlook.later = EnginesWhere(outlook.each, StopsLater);
    const wxString own = known ? known->name : facts.game.game;
    const wxString base = wxFileName(path).GetFullName();

    if (outlook.fail.size() == outlook.each.size())
    {
        outlook.refused = NoGame(facts, known);
        if (outlook.refused.empty())
            outlook.refused = outlook.each.front().why;
        outlook.line = "Engines will refuse it: " + outlook.refused + ".";
        const std::vector<wxString> crash = EnginesWhere(outlook.each, Crashes);
        if (!crash.empty())
            outlook.line += " " + Joined(crash) + (crash.size() == 1 ? " crashes" : " crash") + " on it.";
    }
    else
    {
        for (const EngineRun& run : outlook.each)
            if (run.Starts())
            {
                outlook.game = run.game;
                break;
            }
        for (const EngineRun& run : outlook.each)
            if (!run.takenFor.empty() && run.takenFor != own)
            {
                outlook.takenFor = run.takenFor;
                break;
            }
    }

    // Where another name does better: the name engines know the game by, or
    // for a name that doesn't end in .wad, the same name so ended.
    wxString give = EngineNameOf(own, facts);
    if (give.empty() || give.CmpNoCase(base) == 0)
        give = EndsWithWad(base) ? wxString() : WadNameFor(base);
    std::vector<wxString> parts;
    if (!fileName.empty() && !give.empty() && give.CmpNoCase(base) != 0)
    {
        const std::vector<EngineRun> renamed = RunEngines(Renamed(path, give), facts);
        std::vector<EngineRun> failing;
        for (size_t i = 0; i < renamed.size(); ++i)
            if (!outlook.each[i].Starts() && renamed[i].Starts())
                failing.push_back(outlook.each[i]);
        if (!failing.empty())
            parts.push_back(Failures(failing));
        // The name sets another game's texts and level names where the maps fit.
        if (!outlook.takenFor.empty())
        {
            std::vector<wxString> names;
            for (const EngineRun& run : outlook.each)
                if (run.Starts() && run.takenFor == outlook.takenFor)
                    names.push_back(run.engine);
            if (!names.empty())
                parts.push_back(Who(names, outlook.each.size()) + (names.size() == 1 ? " takes" : " take") +
                                " it for " + outlook.takenFor + " (its texts and level names)");
        }
    }
    if (!parts.empty())
    {
        outlook.nameToGive = give;
        outlook.nameWarning =
            "named " + base.Lower() + ": " + JoinedWith(parts, ", and ") + "; name it " + give;
        outlook.line = "N" + outlook.nameWarning.Mid(1) + ".";
    }
    else if (outlook.line.empty())
        outlook.line = Sentence(Parts(outlook.each));
    outlook.brief =
        outlook.nameWarning.empty() && outlook.refused.empty() ? Brief(outlook.each) : outlook.nameWarning;
    return outlook;
}
