#pragma once

#include "version_role.h"

#include <wx/string.h>

#include <vector>

// One version of a game: its label and the MD5 digest of its file, as written
// in the hash list (case and length untouched), and the file's size in bytes
// where the list gives it (0 where it doesn't). Its role and note, where the
// list gives them, say what the version means for play.
struct VersionEntry
{
    wxString version;
    wxString hash;
    unsigned long long size = 0;
    VersionRole role{}; // None; the braces: tables may leave it out
    wxString note{};
};

// One game: its name and its versions, in the order of the file's keys. An
// add-on (a group with a "for" key) names the game it is loaded with.
struct GameEntry
{
    wxString name;
    std::vector<VersionEntry> versions;
    wxString forGame{}; // empty for a game of its own (the braces: tables may leave it out)

    bool IsAddOn() const { return !forGame.empty(); }
};
