#pragma once

#include "file_result.h"
#include "game_entry.h"

#include <string>
#include <vector>

// Which of the player's copies of a game to give a demo or a netgame. A store
// install holds the classic and the re-release copy under one name, and a
// shelf may hold a 1.666 beside a 1.9: where a game is found in copies that
// differ, the copy whose role is reference is the one they expect. Copies are
// told apart by their digests, not by the versions they match: one file may
// be two versions that share a digest, and it is still one copy.
class ReferenceCopies
{
public:
    // Known releases count; any other result is passed over.
    void Add(const FileResult& result);

    // One line a game found in two copies that differ, games in the order first
    // found: "Doom II: for demos and netgames use /games/base/DOOM2.WAD (1.9)",
    // or, where no copy is the reference one, which version is (from the
    // list's games) and what a copy's note advises: "Doom II: none of these
    // copies is the one for demos and netgames (1.9); 1.666: Servers and demos
    // expect 1.9...". Paths and texts shown safe.
    std::vector<std::string> Lines(const std::vector<GameEntry>& games) const;

private:
    struct Game
    {
        wxString name;
        std::vector<wxString> digests; // of the copies that differ, as found
        std::string referencePath;     // shown; empty while no reference copy is found
        wxString referenceVersion;
        wxString advisedVersion; // the first copy with a note to read, and its note
        wxString advice;
    };

    std::vector<Game> m_games;
};
