#pragma once

#include "search_place.h"

#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Everything StandardSearchPlaces takes from outside the file system, so that
// tests can give a made-up one.
struct SearchEnvironment
{
    enum class Platform
    {
        Unix,   // Linux and other Unix-likes: '/' paths, ':' between DOOMWADPATH entries
        Windows // '\' paths, ';' between entries, case ignored, the registry
    };

    Platform platform = Platform::Unix;
    // The home folder and the variables as the system gives them: bytes on
    // Unix (whatever the locale), wide text on Windows; std::filesystem::path
    // only holds them.
    std::filesystem::path home;
    // Environment variables by name; an empty value counts as unset.
    std::map<std::string, std::filesystem::path> variables;
    // Windows only: the text of a registry value, e.g. ("HKCU\Software\Valve\Steam", "SteamPath");
    // empty when the key or value is missing. May be left empty.
    std::function<wxString(const wxString& key, const wxString& value)> registry;
    // Whether folders are compared with symbolic links resolved, which asks
    // the file system; FromSystem sets it.
    bool resolveLinks = false;
    // Unix: the folder that the system's own places (/usr/share/games/doom,
    // the XDG data folders' defaults) are under; empty for the root. The
    // tests make up a system there, so that IWADs installed on the machine
    // that runs them don't count; FromSystem takes it from
    // CORVANE_SYSTEM_ROOT, which moves nothing but where those places are
    // looked for.
    std::filesystem::path systemRoot;

    // This machine's: the variables that the places use, the home folder and,
    // on Windows, the registry.
    static SearchEnvironment FromSystem();
};

// Something the caller may want to tell the user about the places, e.g. that
// a Steam file names more libraries than are searched.
struct SearchNote
{
    std::filesystem::path file; // what it is about
    wxString text;              // "names more than 1,000 libraries; ..."
};

// The folders to search, in order: DOOMWADDIR, each DOOMWADPATH entry, then
// on Unix the XDG data folders, the distributions' folders, Flatpak apps'
// folders and the Steam libraries; on Windows the Steam libraries, GOG,
// Bethesda.net, Doom Collector's Edition and the Windows 95 CD releases.
//
// Folders that may not exist are listed too. Each folder comes once: paths
// are compared with separators tidied (and case ignored on Windows) and, with
// env.resolveLinks, with symbolic links resolved, so Steam's ~/.steam/steam
// and ~/.local/share/Steam give one set of places. An environment entry that
// names a file (DOOMWADPATH=/x/doom2.wad, as some engines allow) gives the
// folder holding it. Steam's libraryfolders.vdf and app manifests are read
// from disk; what is worth telling about them goes to notes, when given.
std::vector<SearchPlace> StandardSearchPlaces(const SearchEnvironment& env,
                                              std::vector<SearchNote>* notes = nullptr);
