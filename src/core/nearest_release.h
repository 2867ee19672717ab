#pragma once

#include "game_entry.h"

#include <wx/string.h>

#include <vector>

// A known release picked by its size, from the sizes the hash list gives.
struct NearestRelease
{
    bool found = false;
    wxString game;
    wxString versions; // the labels of every version of that game with this size, joined by " / "
    unsigned long long size = 0;
};

// The release of the named game (case ignored) whose size is closest to the
// given size; ties go to the smaller size, then to list order.
NearestRelease FindNearestRelease(const std::vector<GameEntry>& games, const wxString& game,
                                  unsigned long long size);

// Which games a search by size looks at.
enum class ReleasesOf
{
    AnyGame,
    AddOns // games whose group names, with "for", the game they are loaded with
};

// The first release, in list order, whose size is exactly this.
NearestRelease FindReleaseOfSize(const std::vector<GameEntry>& games, unsigned long long size,
                                 ReleasesOf among = ReleasesOf::AnyGame);
