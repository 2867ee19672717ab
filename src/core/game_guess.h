#pragma once

#include "wad_reader.h"

#include <wx/string.h>

#include <string>
#include <vector>

// Which game a WAD's lumps belong to, told from its directory alone.
struct GameGuess
{
    enum Kind
    {
        Unknown, // neither a game Corvane knows nor a mod with maps
        Game,    // a whole game's data
        AddOn,   // official extra data that needs its game (Deathkings, Strife: Veteran Edition)
        Mod      // a mod (PWAD): maps or other data loaded on top of a game
    };

    Kind kind = Unknown;
    // Game / AddOn: the game's name as the bundled hash list spells it.
    // Mod: the game it is made for, where its maps tell (else empty).
    wxString game;
    wxString edition;              // "BFG Edition", "shareware", ...; empty for the plain release
    // The engines' family it belongs to: "Doom", "Heretic", "Hexen" or
    // "Strife"; empty where its lumps can't tell.
    wxString family;
    std::vector<std::string> maps; // map markers in directory order
};

// The maps a Doom engine starts from: Doom's episodes (E1M1) or Doom II's
// numbered maps (MAP01), whichever comes first in the directory, as Chocolate
// Doom decides; None when there is neither.
enum class MapShape
{
    None,
    Episodes,
    Numbered
};
MapShape ShapeOfMaps(const std::vector<std::string>& maps);

// Tests the lump names from the most specific game to the least, as engines
// do: lumps that only one game's data holds name it; Doom's and Doom II's
// editions are told by their maps, as Chocolate Doom and DSDA-Doom tell them.
// The header's IWAD/PWAD word is not consulted: some real IWADs say PWAD.
GameGuess GuessGame(const std::vector<WadLump>& lumps);

// "E1M1–E4M9 (36 maps)", "MAP01, MAP07 (2 maps)": the maps in game order,
// runs joined, at most a few runs before "…".
wxString DescribeMaps(const std::vector<std::string>& maps);
