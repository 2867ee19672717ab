#pragma once

#include <wx/string.h>

#include <filesystem>

// A place where games may be installed: a folder, and what a player calls it.
struct SearchPlace
{
    // Native: the bytes of the environment and of Steam's files on Unix,
    // wide text on Windows, so that any name the system takes stays intact.
    std::filesystem::path folder;
    // In a player's words: "your games folder", "installed by a package",
    // "DOOMWADPATH" (the variable a player set), "Steam library: Ultimate
    // Doom", "GOG: Doom II + Master Levels", ...
    wxString label;
    // The label with the folder beside it, as the window and corvane-identify
    // show the place: "your games folder (~/.local/share/games/doom)", the
    // home as ~ on Unix. Both texts are safe to show as they are: what comes
    // from the system is escaped as ShownPath escapes it.
    wxString shown;
    bool recursive = false; // look in subfolders too

    // Most places don't exist on a given machine; callers skip those quietly.
    bool Exists() const;
};
