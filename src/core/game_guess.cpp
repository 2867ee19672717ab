#include "game_guess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unordered_set>

namespace
{

using LumpSet = std::unordered_set<std::string>;

// Specific: lumps that only this game's data has, so they name it alone.
// Generic: lumps that a mod may carry too (MAP01, DMENUPIC, TITLE, ...): the
// file must also hold a whole game's base data to count as the game.
enum class Proof
{
    Specific,
    Generic
};

struct Rule
{
    const char* game;
    const char* edition;
    Proof proof;
    GameGuess::Kind kind;
    std::initializer_list<const char*> lumps;
    // Lumps whose presence rules it out: Freedoom carries both TNT's and
    // Plutonia's marker lumps, so that each proves its game only alone.
    std::initializer_list<const char*> absent = {};
};

const char* const kDoom = "Doom";
const char* const kUltimate = "The Ultimate Doom";
const char* const kDoom2 = "Doom II";
const char* const kTnt = "Final Doom: TNT Evilution";
const char* const kPlutonia = "Final Doom: The Plutonia Experiment";

const GameGuess::Kind kGame = GameGuess::Game;
const GameGuess::Kind kAddOn = GameGuess::AddOn;

// Most specific first: the first rule whose lumps are all present wins.
// freedoom2.wad also has TNT's and Plutonia's marker lumps, so Freedoom comes
// before them; Doom II's rule (MAP01) must come last.
const Rule kRules[] = {
    {"Rise of the Wool Ball",
     "",
     Proof::Specific,
     kGame,
     {"E3M6", "B3DED", "WORLDMAP", "NUCLSKYM", "PLANETLE", "MEOWZEKI", "ZEKIINTR", "NOWAYBAC"}},
    {"Delaweare", "", Proof::Specific, kGame, {"TITLEMAP", "ROVEA0", "GRLURD01", "SQOUI01"}},
    {"Harmony", "", Proof::Specific, kGame, {"MAP01", "0HAWK01", "0CARA3", "0NOSE1"}},
    {"HacX", "2.0", Proof::Specific, kGame, {"MAP01", "HACX-E"}},
    {"HacX", "", Proof::Specific, kGame, {"MAP01", "HACX-R"}},
    {"Action Doom 2: Urban Brawl", "", Proof::Specific, kGame, {"MAP01", "AD2LIB"}},
    {"Chex Quest 3", "", Proof::Specific, kGame, {"E1M1", "CYCLA1", "FLMBA1", "MAPINFO"}},
    {"Chex Quest", "", Proof::Specific, kGame, {"E1M1", "E4M1", "W94_1", "POSSH0M0"}},
    {"Strife", "Veteran Edition data (SVE.WAD)", Proof::Specific, kAddOn, {"MAP35", "I_RELB", "FXAA_F"}},
    {"Strife", "", Proof::Generic, kGame, {"MAP01", "MAP33", "ENDSTRF"}},
    {"Strife", "teaser", Proof::Generic, kGame, {"MAP33", "ENDSTRF"}},
    {"Hexen", "", Proof::Generic, kGame, {"TITLE", "MAP01", "MAP40", "WINNOWR"}},
    {"Hexen: Deathkings of the Dark Citadel", "", Proof::Specific, kAddOn, {"TITLE", "MAP60", "CLUS1MSG"}},
    {"Hexen", "demo", Proof::Generic, kGame, {"TITLE", "MAP01", "WINNOWR"}},
    {"Blasphemer", "", Proof::Specific, kGame, {"E1M1", "E2M1", "TITLE", "BLASPHEM"}},
    {"Heretic: Shadow of the Serpent Riders",
     "",
     Proof::Generic,
     kGame,
     {"E1M1", "E2M1", "TITLE", "MUS_E1M1", "EXTENDED"}},
    {"Heretic", "registered", Proof::Generic, kGame, {"E1M1", "E2M1", "TITLE", "MUS_E1M1"}},
    {"Heretic", "shareware", Proof::Generic, kGame, {"E1M1", "TITLE", "MUS_E1M1"}},
    {"FreeDM", "", Proof::Specific, kGame, {"MAP01", "FREEDM"}},
    {"Freedoom: Phase 2", "", Proof::Specific, kGame, {"MAP01", "FREEDOOM"}},
    {"Freedoom: Phase 1", "", Proof::Specific, kGame, {"E1M1", "E2M1", "E3M1", "FREEDOOM"}},
    {"Freedoom: Phase 1", "demo", Proof::Specific, kGame, {"E1M1", "FREEDOOM"}},
    {"REKKR", "", Proof::Specific, kGame, {"REKCREDS"}},
    // Doom's editions by their maps, as engines tell them: E4M1 is The
    // Ultimate Doom, E3M1 registered Doom, E1M1 alone shareware.
    {kUltimate,
     "BFG Edition",
     Proof::Generic,
     kGame,
     {"E1M1", "E4M1", "DMENUPIC", "M_ACPT", "M_CAN", "M_EXITO", "M_CHG"}},
    {kUltimate, "2024 Re-release", Proof::Generic, kGame, {"E1M1", "E4M1", "DMENUPIC", "GAMECONF"}},
    {kUltimate, "Unity", Proof::Generic, kGame, {"E1M1", "E4M1", "DMENUPIC"}},
    {kUltimate, "Xbox", Proof::Generic, kGame, {"E1M1", "E4M1", "E1M10", "SEWERS"}},
    {kUltimate, "", Proof::Generic, kGame, {"E1M1", "E4M1"}},
    {kDoom, "registered", Proof::Generic, kGame, {"E1M1", "E3M1"}},
    {kDoom, "shareware", Proof::Generic, kGame, {"E1M1"}},
    {kTnt, "Unity", Proof::Generic, kGame, {"MAP01", "REDTNT2", "DMAPINFO"}, {"CAMO1"}},
    {kTnt, "2024 Re-release", Proof::Generic, kGame, {"MAP01", "REDTNT2", "GAMECONF"}, {"CAMO1"}},
    {kTnt, "", Proof::Generic, kGame, {"MAP01", "REDTNT2"}, {"CAMO1"}},
    {kPlutonia, "Unity", Proof::Generic, kGame, {"MAP01", "CAMO1", "DMAPINFO"}, {"REDTNT2"}},
    {kPlutonia, "2024 Re-release", Proof::Generic, kGame, {"MAP01", "CAMO1", "GAMECONF"}, {"REDTNT2"}},
    {kPlutonia, "", Proof::Generic, kGame, {"MAP01", "CAMO1"}, {"REDTNT2"}},
    {kDoom2,
     "BFG Edition",
     Proof::Generic,
     kGame,
     {"MAP01", "DMENUPIC", "M_ACPT", "M_CAN", "M_EXITO", "M_CHG"}},
    {kDoom2, "2024 Re-release", Proof::Generic, kGame, {"MAP01", "DMENUPIC", "GAMECONF"}},
    {kDoom2, "Unity", Proof::Generic, kGame, {"MAP01", "DMENUPIC"}},
    {kDoom2, "Xbox", Proof::Generic, kGame, {"MAP01", "MAP33", "CWILV32"}},
    {kDoom2, "French", Proof::Generic, kGame, {"MAP01", "WIOBJ"}},
    {kDoom2, "", Proof::Generic, kGame, {"MAP01"}},
};

// Lump names are bytes; anything beyond ASCII is shown as Latin-1, whose
// bytes are their code points. Not through the toolkit's Latin-1 converter,
// which is made on first use, unguarded, and this runs on several threads;
// nor through wxUniChar(char), which converts by the locale and asserts on a
// byte past ASCII.
wxString LumpText(const std::string& name)
{
    wxString text;
    text.reserve(name.size());
    for (unsigned char c : name)
        text += wxUniChar(static_cast<unsigned int>(c));
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ExMy (E1M10 on Xbox) and MAPxx, as engines name their maps.
bool IsEpisodeMap(const std::string& n)
{
    return (n.size() == 4 || n.size() == 5) && n[0] == 'E' && IsDigit(n[1]) && n[2] == 'M' && IsDigit(n[3]) &&
           (n.size() == 4 || IsDigit(n[4]));
}

bool IsNumberedMap(const std::string& n)
{
    return n.size() == 5 && n.compare(0, 3, "MAP") == 0 && IsDigit(n[3]) && IsDigit(n[4]);
}

std::vector<std::string> FindMaps(const std::vector<WadLump>& lumps)
{
    std::vector<std::string> maps;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < lumps.size(); ++i)
    {
        const std::string& name = lumps[i].name;
        // Any other name is a map only when a map's first lump follows it.
        const bool followedByMap =
            i + 1 < lumps.size() && (lumps[i + 1].name == "THINGS" || lumps[i + 1].name == "TEXTMAP");
        if ((IsEpisodeMap(name) || IsNumberedMap(name) || (followedByMap && !name.empty())) &&
            seen.insert(name).second)
            maps.push_back(name);
    }
    return maps;
}

size_t CountNumberedMaps(const std::vector<std::string>& maps)
{
    return std::count_if(maps.begin(), maps.end(), IsNumberedMap);
}

size_t CountEpisodeMaps(const std::vector<std::string>& maps, char episode)
{
    return std::count_if(maps.begin(), maps.end(),
                         [episode](const std::string& m) { return IsEpisodeMap(m) && m[1] == episode; });
}

// A game's own palette, colour map and title screen: what an add-on of maps,
// graphics or sounds leaves to the game it is loaded on.
bool HasGameBase(const LumpSet& names)
{
    return names.count("PLAYPAL") && names.count("COLORMAP") &&
           (names.count("TITLEPIC") || names.count("TITLE"));
}

// A Doom II-like game: its maps are numbered.
bool IsNumberedGame(const char* game)
{
    return std::strcmp(game, kDoom2) == 0 || std::strcmp(game, kTnt) == 0 ||
           std::strcmp(game, kPlutonia) == 0;
}

// Counts as engines use them, so that a mod holding MAP01 or E1M1 with its
// own palette and title isn't taken for the game: Doom II has 30 maps or
// more (DSDA-Doom's count), Doom at least a whole first episode.
bool HasGameMaps(const Rule& rule, const std::vector<std::string>& maps)
{
    if (IsNumberedGame(rule.game))
        return CountNumberedMaps(maps) >= 30;
    if (std::strcmp(rule.game, kDoom) == 0 || std::strcmp(rule.game, kUltimate) == 0)
        return CountEpisodeMaps(maps, '1') >= 9;
    return true;
}

// The family each engine checks for before it loads a game (Chocolate Doom's
// check for the wrong program): one sprite each game's data has.
const char* FamilyByLumps(const LumpSet& names)
{
    static const struct
    {
        const char* lump;
        const char* family;
    } kSprites[] = {{"POSSA1", "Doom"}, {"IMPXA1", "Heretic"}, {"ETTNA1", "Hexen"}, {"AGRDA1", "Strife"}};
    for (const auto& sprite : kSprites)
        if (names.count(sprite.lump))
            return sprite.family;
    return nullptr;
}

const char* FamilyOfGame(const char* game)
{
    if (std::strncmp(game, "Heretic", 7) == 0 || std::strcmp(game, "Blasphemer") == 0)
        return "Heretic";
    if (std::strncmp(game, "Hexen", 5) == 0)
        return "Hexen";
    if (std::strcmp(game, "Strife") == 0)
        return "Strife";
    return "Doom";
}

// Maps in Hexen's format (a BEHAVIOR lump after the map's own), which Hexen
// uses and ZDoom's mods for Doom II too: the shape of their names can't tell
// the two apart.
bool HasHexenFormatMaps(const std::vector<WadLump>& lumps)
{
    return std::any_of(lumps.begin(), lumps.end(),
                       [](const WadLump& lump) { return lump.name == "BEHAVIOR"; });
}

// The game a mod is made for: its family's own lumps first, as engines check
// them; then the game its lumps' rule names (not TNT or Plutonia, whose lumps
// Freedoom holds too: their mods are Doom II's); then its map names' shape.
wxString ModTarget(const Rule* rule, const char* family, const std::vector<WadLump>& lumps,
                   const std::vector<std::string>& maps)
{
    const bool numbered = std::any_of(maps.begin(), maps.end(), IsNumberedMap);
    const bool episodes = std::any_of(maps.begin(), maps.end(), IsEpisodeMap);
    if (family && std::strcmp(family, "Doom") != 0)
        return family;
    const bool maybeHexen = !family && HasHexenFormatMaps(lumps);
    if (rule)
    {
        if (std::strcmp(rule->game, kUltimate) == 0)
            return kDoom;
        if (IsNumberedGame(rule->game))
            return maybeHexen ? wxString() : wxString(kDoom2);
        return rule->game;
    }
    if (numbered && !episodes && !maybeHexen)
        return kDoom2;
    if (episodes && !numbered)
        return kDoom;
    return wxString();
}

struct MapKey
{
    int group; // 0 episode maps, 1 numbered maps, 2 others
    int episode;
    int number;
};

MapKey KeyOf(const std::string& name)
{
    if (IsEpisodeMap(name))
        return {0, name[1] - '0', std::atoi(name.c_str() + 3)};
    if (IsNumberedMap(name))
        return {1, 0, std::atoi(name.c_str() + 3)};
    return {2, 0, 0};
}

// Whether b follows a in a game's map order: E1M9 is followed by E2M1.
bool Follows(const MapKey& a, const MapKey& b)
{
    if (a.group != b.group || a.group == 2)
        return false;
    if (a.group == 1)
        return b.number == a.number + 1;
    return (b.episode == a.episode && b.number == a.number + 1) ||
           (b.episode == a.episode + 1 && b.number == 1 && a.number >= 9);
}

} // namespace

GameGuess GuessGame(const std::vector<WadLump>& lumps)
{
    GameGuess guess;
    guess.maps = FindMaps(lumps);
    LumpSet names;
    for (const WadLump& lump : lumps)
        names.insert(lump.name);
    const char* family = FamilyByLumps(names);

    const Rule* nearest = nullptr;
    for (const Rule& rule : kRules)
    {
        const auto present = [&names](const char* lump) { return names.count(lump) > 0; };
        if (!std::all_of(rule.lumps.begin(), rule.lumps.end(), present) ||
            std::any_of(rule.absent.begin(), rule.absent.end(), present))
            continue;
        if (rule.proof == Proof::Specific || (HasGameBase(names) && HasGameMaps(rule, guess.maps)))
        {
            guess.kind = rule.kind;
            guess.game = rule.game;
            guess.edition = rule.edition;
            guess.family = FamilyOfGame(rule.game);
            return guess;
        }
        // Lumps of a game without the game's base data: a mod for it,
        // unless a later, less specific rule finds the whole game.
        if (!nearest)
            nearest = &rule;
    }
    if (nearest || !guess.maps.empty())
    {
        guess.kind = GameGuess::Mod;
        guess.game = ModTarget(nearest, family, lumps, guess.maps);
    }
    if (family)
        guess.family = family;
    else if (!guess.game.empty())
        guess.family = FamilyOfGame(guess.game.utf8_str());
    return guess;
}

MapShape ShapeOfMaps(const std::vector<std::string>& maps)
{
    for (const std::string& map : maps)
    {
        if (map == "E1M1")
            return MapShape::Episodes;
        if (map == "MAP01")
            return MapShape::Numbered;
    }
    return MapShape::None;
}

wxString DescribeMaps(const std::vector<std::string>& maps)
{
    if (maps.empty())
        return wxString();
    std::vector<std::string> sorted = maps;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b)
                     {
                         const MapKey ka = KeyOf(a), kb = KeyOf(b);
                         if (ka.group != kb.group)
                             return ka.group < kb.group;
                         if (ka.group == 2)
                             return false; // others keep directory order
                         return ka.episode != kb.episode ? ka.episode < kb.episode : ka.number < kb.number;
                     });

    const size_t kMaxRuns = 4;
    wxString text;
    size_t runs = 0;
    for (size_t i = 0; i < sorted.size();)
    {
        size_t end = i + 1;
        while (end < sorted.size() && Follows(KeyOf(sorted[end - 1]), KeyOf(sorted[end])))
            ++end;
        if (runs == kMaxRuns)
        {
            text += L", \u2026";
            break;
        }
        if (runs > 0)
            text += ", ";
        text += LumpText(sorted[i]);
        if (end - i == 2)
            text += ", " + LumpText(sorted[i + 1]);
        else if (end - i > 2)
            text += L"\u2013" + LumpText(sorted[end - 1]);
        ++runs;
        i = end;
    }
    text += wxString::Format(maps.size() == 1 ? " (%lu map)" : " (%lu maps)",
                             static_cast<unsigned long>(maps.size()));
    return text;
}
