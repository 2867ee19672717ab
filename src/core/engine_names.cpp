#include "engine_names.h"

#include <wx/filename.h>

#include <cstring>
#include <initializer_list>

const char* const kChocolateDoom = "Chocolate Doom";
const char* const kCrispyDoom = "Crispy Doom";
const char* const kDsdaDoom = "DSDA-Doom";

namespace
{

// The names Debian's engines know, and what each makes them take a file for
// (Chocolate Doom's d_iwad.c, which Crispy Doom shares; DSDA-Doom's
// d_main.c), with the games that go by each. Measured on the engines
// themselves by the engine tests.
struct EngineName
{
    const char* name; // lower case
    const char* game; // what the name makes engines take the file for
    // The maps Chocolate and Crispy then expect: a file of the other shape
    // fails (MAP01 or the title music not found). None: they don't go by it.
    MapShape shape;
    // The name sets a mission of its own (texts, level names) that engines
    // keep wherever the maps fit.
    bool mission;
    // DSDA-Doom takes the name for another family of games.
    bool dsdaFamily;
    // The games, as the hash list names them, to give this name to (Doom's
    // registered and shareware editions are told apart by EngineNameOf).
    std::initializer_list<const char*> games;
};

const EngineName kNames[] = {
    {"doom2.wad", "Doom II", MapShape::Numbered, false, false, {"Doom II"}},
    {"plutonia.wad",
     "Final Doom: The Plutonia Experiment",
     MapShape::Numbered,
     true,
     false,
     {"Final Doom: The Plutonia Experiment"}},
    {"tnt.wad", "Final Doom: TNT Evilution", MapShape::Numbered, true, false, {"Final Doom: TNT Evilution"}},
    {"doom.wad", "Doom", MapShape::Episodes, false, false, {"The Ultimate Doom"}},
    {"doom1.wad", "Doom (shareware)", MapShape::Episodes, false, false, {}},
    {"doom2f.wad", "Doom II (French)", MapShape::Numbered, false, false, {}},
    {"chex.wad", "Chex Quest", MapShape::Episodes, true, false, {"Chex Quest"}},
    {"hacx.wad", "HacX", MapShape::Numbered, true, false, {"HacX"}},
    {"freedoom2.wad", "Freedoom: Phase 2", MapShape::Numbered, false, false, {"Freedoom: Phase 2"}},
    {"freedoom1.wad", "Freedoom: Phase 1", MapShape::Episodes, false, false, {"Freedoom: Phase 1"}},
    {"freedm.wad", "FreeDM", MapShape::Numbered, false, false, {"FreeDM"}},
    {"heretic.wad",
     "Heretic",
     MapShape::None,
     false,
     true,
     {"Heretic", "Heretic: Shadow of the Serpent Riders"}},
    {"hexen.wad", "Hexen", MapShape::None, false, true, {"Hexen"}},
    // Chocolate Strife's: these engines don't go by it.
    {"strife1.wad", "Strife", MapShape::None, false, false, {"Strife"}},
};

const EngineName* FindName(const wxString& fileName)
{
    const wxString name = wxFileName(fileName).GetFullName().Lower();
    for (const EngineName& entry : kNames)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

bool HasMap(const GameGuess& game, const char* map)
{
    for (const std::string& m : game.maps)
        if (m == map)
            return true;
    return false;
}

// What engines run a Doom game as by its lumps alone, as Chocolate Doom names
// it: Freedoom by its own marker, Doom's edition by its maps.
wxString GameByLumps(const FileFacts& facts, MapShape shape)
{
    const GameGuess& game = facts.game;
    if (game.game.StartsWith("Freedoom") || game.game == "FreeDM")
        return game.game;
    if (shape == MapShape::Numbered)
        return "Doom II";
    if (HasMap(game, "E4M1"))
        return "The Ultimate Doom";
    return HasMap(game, "E3M1") ? "Doom (registered)" : "Doom (shareware)";
}

wxString Refusal(const FileFacts& facts, const DigestMatch* known)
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
    const GameGuess& guess = facts.game;
    // Only Doom's family: Heretic's, Hexen's and Strife's data is for other
    // engines (Chocolate Doom refuses it by its sprites).
    if (facts.kind == FileFacts::Wad && !guess.family.empty() && guess.family != "Doom")
        return outlook;

    outlook.refused = Refusal(facts, known);
    const MapShape shape = ShapeOfMaps(guess.maps);
    if (outlook.refused.empty() && shape == MapShape::None)
        outlook.refused = "no map of any game";
    if (!outlook.refused.empty())
    {
        outlook.line = "Engines will refuse it: " + outlook.refused + ".";
        return outlook;
    }

    const wxString own = known ? known->name : guess.game;
    outlook.game = GameByLumps(facts, shape);
    const EngineName* name = FindName(fileName);
    const bool chex = name && std::strcmp(name->name, "chex.wad") == 0;
    std::vector<wxString> parts;
    if (name)
    {
        const wxString give = EngineNameOf(own, facts);
        if (name->shape != MapShape::None && name->shape != shape)
        {
            // They take it for a game whose first map it lacks.
            outlook.takenFor = name->game;
            outlook.fail = {kChocolateDoom, kCrispyDoom};
            if (chex)
                parts = {wxString(kChocolateDoom) + " refuses it without chex.deh",
                         wxString(kCrispyDoom) + " goes by the name and will fail"};
            else
                parts.push_back(Joined(outlook.fail) + " go by the name and will fail");
        }
        else if (name->dsdaFamily)
        {
            outlook.takenFor = name->game;
            outlook.fail = {kDsdaDoom};
            parts.push_back(wxString(kDsdaDoom) + " takes it for " + name->game + " and will fail");
        }
        else if (name->mission && give != name->name)
        {
            outlook.takenFor = name->game;
            outlook.game = name->game;
            if (chex)
            {
                outlook.fail = {kChocolateDoom};
                parts.push_back(wxString(kChocolateDoom) + " refuses it without chex.deh");
                parts.push_back(wxString(kDsdaDoom) + " takes it for " + name->game);
            }
            else
                parts.push_back("engines take it for " + wxString(name->game) +
                                " (its texts and level names)");
        }
        if (!parts.empty())
        {
            outlook.nameToGive = give;
            wxString text = "named " + wxString(name->name) + ": ";
            for (size_t i = 0; i < parts.size(); ++i)
                text += (i ? ", and " : "") + parts[i];
            outlook.nameWarning =
                text + (give.empty() ? wxString("; give it a name engines don't know") : "; name it " + give);
        }
        else if (name->mission)
            outlook.game = name->game; // its own name: engines take it for the game it is
        if (chex && outlook.fail.empty())
            outlook.fail = {kChocolateDoom}; // Chex Quest's own data needs chex.deh there too
    }

    if (!outlook.nameWarning.empty())
        outlook.line = "N" + outlook.nameWarning.Mid(1) + ".";
    else if (chex)
        outlook.line = "Engines will run it as " + outlook.game + "; " + kChocolateDoom +
                       " refuses it without chex.deh beside it.";
    else
        outlook.line = "Engines will run it as " + outlook.game + ".";
    return outlook;
}
