#pragma once

#include "game_entry.h"

#include <wx/string.h>

#include <vector>

// A version of a game whose stored digest equals a file's digest.
struct DigestMatch
{
    wxString name;
    wxString version;
    wxString forGame; // the game an add-on is loaded with; empty for a game of its own
};

// Every version whose hash equals the digest (case ignored), in table order:
// games from first to last, each game's versions from first to last. An empty
// digest matches nothing, not even an empty hash.
std::vector<DigestMatch> FindMatches(const std::vector<GameEntry>& games, const wxString& digest);

// "Doom II 1.9"; an add-on says what it needs: "No Rest for the Living BFG
// Edition (add-on for Doom II)".
wxString DescribeMatch(const DigestMatch& match);
