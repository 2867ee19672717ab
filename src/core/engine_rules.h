#pragma once

#include "file_facts.h"

#include <wx/string.h>

#include <vector>

// What one engine does with a file given to it as its IWAD (-iwad FILE),
// under the name it has.
struct EngineRun
{
    enum Outcome
    {
        Plays,      // starts, and nothing it will need is missing or cut off
        FailsLater, // starts, but stops with an error once it needs what is missing or cut off
        Refuses,    // stops with an error before the title screen
        Crashes     // ends on a fault of its own before the title screen
    };

    const char* engine = "";  // "Chocolate Doom"
    const char* version = ""; // the release whose rules these are: "3.0.0"
    Outcome outcome = Refuses;
    // What it runs the file as, where it starts it: "Doom II", "Freedoom:
    // Phase 2", "Final Doom: TNT Evilution".
    wxString game;
    // The game its name makes it take the file for, where the name decides
    // (its texts and level names, or which of its engines): "Final Doom: TNT
    // Evilution", "Doom II", "Heretic"; empty where the lumps alone decide.
    wxString takenFor;
    // Refuses and Crashes: why, in a player's words ("its name doesn't end
    // in .wad, so it reads the file as one lump"). FailsLater: what stops it
    // ("MAP07 is cut off").
    wxString why;

    bool Starts() const { return outcome == Plays || outcome == FailsLater; }
};

// "plays", "fails later", "refuses", "crashes".
const char* OutcomeWord(EngineRun::Outcome outcome);

// What Chocolate Doom 3.0.0, Crispy Doom 5.12.0 and DSDA-Doom 0.25.6 (the
// releases Debian 12 ships) do with the file, by the rules of their own
// sources, in that order. path: the name the engine is given; Chocolate and
// Crispy go by its last part, DSDA-Doom by how the whole path ends. The
// facts must hold the WAD's directory.
std::vector<EngineRun> RunEngines(const wxString& path, const FileFacts& facts);

// The engines as a player knows them, in the order RunEngines gives them.
extern const char* const kChocolateDoom;
extern const char* const kCrispyDoom;
extern const char* const kDsdaDoom;
