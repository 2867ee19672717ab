#pragma once

#include <wx/string.h>

#include <cstddef>
#include <filesystem>
#include <vector>

// Libraries kept from one libraryfolders.vdf: far more than any real install
// has, few enough that a hostile file can't make the search long.
constexpr size_t MaxSteamLibraries = 1000;

// The library folders of the Steam installation at steamRoot: the root
// itself first (old files leave the default library out), then the folders
// named by <root>/config/libraryfolders.vdf or, when that names none, by the
// older <root>/steamapps/libraryfolders.vdf; each once (spellings are told
// apart as written, apart from a trailing separator), in file order, at most
// MaxSteamLibraries from the file; a file that names more is added to
// overfull, when given. Missing, broken or hostile files never fail: they
// name what they can, or nothing. Paths are native (the file's bytes on Unix).
std::vector<std::filesystem::path>
SteamLibraryFolders(const std::filesystem::path& steamRoot,
                    std::vector<std::filesystem::path>* overfull = nullptr);

// The folder name under <library>/steamapps/common that the app's manifest
// (<library>/steamapps/appmanifest_<appId>.acf) gives as its installdir;
// empty when there's no manifest or it names no plain folder name.
std::filesystem::path SteamAppInstallDir(const std::filesystem::path& library, const wxString& appId);
