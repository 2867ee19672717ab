#pragma once

#include "game_entry.h"

#include <wx/string.h>

#include <vector>

// A version of a game whose stored digest equals a file's digest.
struct DigestMatch
{
    wxString name;
    wxString version;
};

// Every version whose hash equals the digest (case ignored), in table order:
// games from first to last, each game's versions from first to last. An empty
// digest matches nothing, not even an empty hash.
std::vector<DigestMatch> FindMatches(const std::vector<GameEntry>& games, const wxString& digest);
