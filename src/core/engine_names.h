#pragma once

#include "file_facts.h"
#include "match.h"

#include <wx/string.h>

#include <vector>

// What Debian's Doom engines (Chocolate Doom, Crispy Doom, DSDA-Doom) will do
// with a file given as their IWAD. Chocolate and Crispy take the game from the
// file's name when they know it and read the lumps only for a name they
// don't; DSDA reads the mode from the lumps and the mission from the name.
struct EngineOutlook
{
    // What engines run it as under its present name: "Doom II", "The Ultimate
    // Doom", "Freedoom: Phase 2", "Final Doom: TNT Evilution"; empty when they
    // refuse it, or when it isn't a Doom engine's game.
    wxString game;
    // Why every engine refuses it: "no map of any game", "cut short"; empty
    // when they take it.
    wxString refused;
    // The engines that fail on it under its present name, in the order above.
    std::vector<wxString> fail;
    // The game its name makes engines take it for when that isn't its own.
    wxString takenFor;
    // "named doom2.wad: Chocolate Doom and Crispy Doom go by the name and will
    // fail; name it freedoom1.wad"; empty when its name is fine.
    wxString nameWarning;
    wxString nameToGive; // "freedoom1.wad"; empty when no name is known for its game
    // What the diagnosis says of it: the name's warning as a sentence
    // ("Named doom2.wad: ..."), else "Engines will run it as Doom II.",
    // "Engines will refuse it: no map of any game."; empty when there is
    // nothing to say.
    wxString line;

    // Whether the line is worth showing beside a known release, which is
    // what it is whatever engines make of it: its name misleads them, or
    // some engine fails on it.
    bool ForAKnownRelease() const { return !nameWarning.empty() || !fail.empty(); }
};

// The engines as a player knows them.
extern const char* const kChocolateDoom;
extern const char* const kCrispyDoom;
extern const char* const kDsdaDoom;

// fileName: the file's own name (a path's last part is taken); engines
// compare it without regard to case. known: the known release the file is,
// where it is one. The facts must still hold the WAD's maps.
EngineOutlook OutlookOf(const wxString& fileName, const FileFacts& facts, const DigestMatch* known = nullptr);

// The name engines know the game by ("doom2.wad", "freedoom1.wad"), where
// they have one; empty otherwise. facts tell shareware Doom from the rest.
wxString EngineNameOf(const wxString& game, const FileFacts& facts);
