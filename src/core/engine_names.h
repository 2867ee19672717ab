#pragma once

#include "engine_rules.h"
#include "file_facts.h"
#include "match.h"

#include <wx/string.h>

#include <vector>

// What Debian's Doom engines (Chocolate Doom, Crispy Doom, DSDA-Doom) will do
// with a file given as their IWAD, each by its own rules (engine_rules.h),
// said for a player.
struct EngineOutlook
{
    // Each engine's word, in the order RunEngines gives them; empty where the
    // file is no Doom engine's (Heretic's, Hexen's, Strife's data).
    std::vector<EngineRun> each;
    // What engines run it as under its present name: "Doom II", "The Ultimate
    // Doom", "Freedoom: Phase 2", "Final Doom: TNT Evilution"; empty when they
    // refuse it, or when it isn't a Doom engine's game.
    wxString game;
    // Why every engine refuses it: "no map of any game", "an empty file";
    // empty when one of them starts it.
    wxString refused;
    // The engines that won't start it under its present name (they refuse it,
    // or crash), in the order above.
    std::vector<wxString> fail;
    // The engines that start it but stop later, once they need what is
    // missing or cut off.
    std::vector<wxString> later;
    // The game its name makes engines take it for when that isn't its own.
    wxString takenFor;
    // "named doom2.wad: Chocolate Doom and Crispy Doom go by the name and will
    // fail; name it freedoom1.wad"; empty when its name is fine.
    wxString nameWarning;
    wxString nameToGive; // "freedoom1.wad"; empty when no name is known for its game
    // The engines' word in a few words, for a file's one line (the command
    // line's, a table's row): the name's warning where there is one, else
    // which engines won't start it or stop later where another starts it
    // ("DSDA-Doom refuses it", "engines stop later: MAP07 is cut off");
    // empty where they all play it, or none starts it (the rest of the line
    // says why).
    wxString brief;
    // What the diagnosis says of it: the name's warning as a sentence
    // ("Named doom2.wad: ..."), else "Engines will run it as Doom II.",
    // "Engines will refuse it: no map of any game."; empty when there is
    // nothing to say.
    wxString line;

    // Whether the line is worth showing beside a known release, which is
    // what it is whatever engines make of it: its name misleads them, or
    // some engine fails on it where another starts it.
    // A release no engine starts is what it is (add-on data, say): that
    // needs no word here.
    bool ForAKnownRelease() const
    {
        return !nameWarning.empty() || (refused.empty() && (!fail.empty() || !later.empty()));
    }
};

// fileName: the file's path, or its name alone (then a file an engine would
// look for beside it, such as chex.deh, is looked for in the working
// folder); empty where no name is known, judged as a name no engine knows. known: the known release the file
// is, where it is one. The facts must still hold the WAD's maps.
EngineOutlook OutlookOf(const wxString& fileName, const FileFacts& facts, const DigestMatch* known = nullptr);

// The name engines know the game by ("doom2.wad", "freedoom1.wad"), where
// they have one; empty otherwise. facts tell shareware Doom from the rest.
wxString EngineNameOf(const wxString& game, const FileFacts& facts);
