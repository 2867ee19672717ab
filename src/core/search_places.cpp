#include "search_places.h"

#include "steam_library.h"

#include <wx/filefn.h>
#include <wx/platinfo.h>
#include <wx/utils.h>

#ifdef __WINDOWS__
#include <wx/log.h>
#include <wx/msw/registry.h>
#endif

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace
{

using Platform = SearchEnvironment::Platform;

// The IWAD folders of each Steam game, under steamapps/common, as the
// engines that know the game look for them. The 2024 re-release moved
// Doom II and Final Doom into Ultimate Doom's base (spelled both doom2 and
// DOOM2 by those who reported it); the Master Levels sit in different
// places depending on whom one asks, so every variant is listed.
struct SteamGame
{
    const char* appId;
    const char* folder; // when the app's manifest doesn't say; null: only the manifest tells
    std::vector<const char*> subfolders;
};

const std::vector<SteamGame>& SteamGames()
{
    static const std::vector<SteamGame> games = {
        {"2280",
         "Ultimate Doom",
         {"base", "base/doom2", "base/DOOM2", "base/tnt", "base/plutonia", "base/master", "base/master/wads",
          "rerelease", "rerelease/DOOM_Data/StreamingAssets"}},
        {"2300",
         "Doom 2",
         {"base", "finaldoombase", "masterbase", "masterbase/doom2", "masterbase/master/wads",
          "rerelease/DOOM II_Data/StreamingAssets"}},
        {"2290", "Final Doom", {"base"}},
        {"9160", "Master Levels of Doom", {"doom2", "master/wads"}},
        {"208200", "DOOM 3 BFG Edition", {"base/wads"}},
        {"2390", "Heretic Shadow of the Serpent Riders", {"base"}},
        {"2360", "Hexen", {"base"}},
        {"2370", "Hexen Deathkings of the Dark Citadel", {"base"}},
        {"317040", "Strife", {""}},
        {"3286930", "Heretic + Hexen", {"dos/base/heretic", "dos/base/hexen", "dos/base/hexendk"}},
        // Its classic WADs are console builds; identifying them is still useful.
        {"782330", "DOOMEternal", {"base/classicwads"}},
        {"1148590", nullptr, {""}}, // Doom 64
    };
    return games;
}

// GOG's registry ids and where under the install path the IWADs sit.
struct GogGame
{
    const char* id;
    std::vector<const char*> subfolders;
};

const std::vector<GogGame>& GogGames()
{
    static const std::vector<GogGame> games = {
        {"1435827232", {""}},                          // The Ultimate Doom
        {"2015545325", {"DOOM_Data/StreamingAssets"}}, // DOOM (1993), Unity port
        {"1435848814", {"doom2", "master/wads"}},      // Doom II + Master Levels
        {"1426071866", {"DOOM II_Data/StreamingAssets"}},
        // DOOM + DOOM II: engines disagree between the root and dosdoom/base.
        {"1413291984",
         {"", "dosdoom/base", "dosdoom/base/doom2", "dosdoom/base/plutonia", "dosdoom/base/tnt"}},
        {"1435848742", {"TNT", "Plutonia"}}, // Final Doom
        {"1135892318", {"base/wads"}},       // Doom 3: BFG Edition
        {"1432899949", {""}},                // Strife: Veteran Edition
        {"1290366318", {""}},                // Heretic: Shadow of the Serpent Riders
        {"1247951670", {""}},                // Hexen
        {"1983497091", {""}},                // Hexen: Deathkings
        {"1776058590", {"dos/base/heretic", "dos/base/hexen", "dos/base/hexendk"}}, // Heretic + Hexen
        {"1456611261", {""}},                                                       // Doom 64
    };
    return games;
}

const char* const BethesdaGames[] = {
    "DOOM_Classic_2019/base",
    "DOOM_Classic_2019/rerelease/DOOM_Data/StreamingAssets",
    "DOOM_II_Classic_2019/base",
    "DOOM_II_Classic_2019/rerelease/DOOM II_Data/StreamingAssets",
    "DOOM 3 BFG Edition/base/wads",
    "Heretic Shadow of the Serpent Riders/base",
    "Hexen/base",
    "Hexen Deathkings of the Dark Citadel/base",
};

const char* const Windows95Releases[] = {
    "Ultimate Doom for Windows 95",
    "Doom II for Windows 95",
    "Final Doom for Windows 95",
    "Doom Shareware for Windows 95",
};

// The variables the places use; FromSystem reads just these.
const char* const VariableNames[] = {"DOOMWADDIR", "DOOMWADPATH", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                     "ProgramFiles(x86)"};

Platform HostPlatform()
{
    return (wxPlatformInfo::Get().GetOperatingSystemId() & wxOS_WINDOWS) ? Platform::Windows : Platform::Unix;
}

// fn_str() is a narrow buffer on Unix and a wide pointer on Windows.
[[maybe_unused]] inline const char* Raw(const wxScopedCharBuffer& buffer)
{
    return buffer.data();
}

[[maybe_unused]] inline const wchar_t* Raw(const wchar_t* text)
{
    return text;
}

[[maybe_unused]] inline wxString FromNative(const char* text)
{
    return wxString(text, *wxConvFileName);
}

[[maybe_unused]] inline wxString FromNative(const wchar_t* text)
{
    return wxString(text);
}

// The path with symbolic links (and . and ..) resolved as far as it exists;
// the path itself when that can't be done.
wxString ResolveLinks(const wxString& path)
{
    const auto native = path.fn_str();
    const auto* raw = Raw(native);
    if (!raw || !*raw)
        return path;
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::path(raw), error);
    if (error || resolved.empty())
        return path;
    const wxString text = FromNative(resolved.c_str());
    return text.empty() ? path : text;
}

class PlaceList
{
public:
    explicit PlaceList(const SearchEnvironment& env)
        : m_env(env), m_windows(env.platform == Platform::Windows), m_resolveLinks(env.resolveLinks)
    {
    }

    bool Windows() const { return m_windows; }

    wxString Variable(const wxString& name) const
    {
        const auto found = m_env.variables.find(name);
        return found == m_env.variables.end() ? wxString() : found->second;
    }

    wxString Registry(const wxString& key, const wxString& value) const
    {
        return m_env.registry ? m_env.registry(key, value) : wxString();
    }

    // The value under HKLM\SOFTWARE in the 32-bit view (where most of these
    // installers write) and in the native one; each distinct value once.
    std::vector<wxString> MachineRegistry(const wxString& key, const wxString& value) const
    {
        std::vector<wxString> found;
        for (const char* view : {"HKLM\\SOFTWARE\\WOW6432Node\\", "HKLM\\SOFTWARE\\"})
        {
            const wxString text = Registry(view + key, value);
            if (!text.empty() && (found.empty() || found.front() != text))
                found.push_back(text);
        }
        return found;
    }

    // Separators made the platform's, doubled ones and a trailing one
    // dropped (a root and a UNC path's leading pair kept).
    wxString Tidy(const wxString& path) const
    {
        const wxUniChar separator = m_windows ? '\\' : '/';
        wxString out;
        out.reserve(path.length());
        for (size_t i = 0; i < path.length(); ++i)
        {
            const wxUniChar c = path[i];
            const bool isSeparator = c == '/' || (m_windows && c == '\\');
            if (!isSeparator)
                out += c;
            else if (out.empty() || out.Last() != separator || (m_windows && out.length() == 1))
                out += separator;
        }
        while (out.length() > 1 && out.Last() == separator && !IsRoot(out))
            out.RemoveLast();
        return out;
    }

    bool IsRoot(const wxString& tidy) const
    {
        if (tidy.length() == 1)
            return tidy[0] == '/' || tidy[0] == '\\';
        return m_windows && ((tidy.length() == 3 && tidy[1] == ':') || tidy == "\\\\");
    }

    // relative uses '/'; nothing joined to an empty base.
    wxString Join(const wxString& base, const wxString& relative) const
    {
        if (base.empty())
            return wxString();
        return relative.empty() ? Tidy(base) : Tidy(base + "/" + relative);
    }

    wxString RelativeForDisplay(const wxString& relative) const
    {
        wxString text = relative;
        if (m_windows)
            text.Replace("/", "\\");
        return text;
    }

    bool IsAbsolute(const wxString& path) const
    {
        if (!m_windows)
            return path.StartsWith("/");
        return path.StartsWith("\\") || path.StartsWith("/") ||
               (path.length() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
    }

    // The folder holding an entry that names an existing file; else the entry.
    wxString FolderOf(const wxString& entry) const
    {
        if (!wxFileExists(entry))
            return entry;
        const wxString tidy = Tidy(entry);
        const size_t cut = tidy.find_last_of(m_windows ? "\\:" : "/");
        if (cut == wxString::npos)
            return ".";
        if (cut == 0 || (m_windows && tidy[cut] == ':') || (m_windows && cut == 2 && tidy[1] == ':'))
            return tidy.substr(0, cut + 1);
        return tidy.substr(0, cut);
    }

    std::vector<wxString> SplitList(const wxString& list) const
    {
        std::vector<wxString> entries;
        const wxUniChar delimiter = m_windows ? ';' : ':';
        wxString entry;
        for (const wxUniChar c : list)
        {
            if (c == delimiter)
            {
                if (!entry.empty())
                    entries.push_back(entry);
                entry.clear();
            }
            else
                entry += c;
        }
        if (!entry.empty())
            entries.push_back(entry);
        return entries;
    }

    // How two spellings of one folder are told to be the same.
    wxString Key(const wxString& path) const
    {
        wxString key = Tidy(path);
        if (m_resolveLinks)
            key = Tidy(ResolveLinks(key));
        if (m_windows)
            key.MakeLower();
        return key;
    }

    // False when an earlier place was the same folder.
    bool Add(const wxString& folder, const wxString& why)
    {
        if (folder.empty())
            return false;
        const wxString tidy = Tidy(folder);
        if (!m_keys.insert(Key(tidy)).second)
            return false;
        SearchPlace place;
        place.folder = tidy;
        place.why = why;
        m_places.push_back(place);
        return true;
    }

    // Each subfolder ('/'-separated, "" for the folder itself) of a game's folder.
    void AddGame(const wxString& folder, const std::vector<const char*>& subfolders, const wxString& why)
    {
        for (const char* subfolder : subfolders)
        {
            const wxString relative(subfolder);
            Add(Join(folder, relative), relative.empty() ? why : why + ": " + RelativeForDisplay(relative));
        }
    }

    void AddSteamRoot(const wxString& root)
    {
        if (root.empty() || !m_steamRoots.insert(Key(root)).second)
            return;
        for (const wxString& library : SteamLibraryFolders(Tidy(root)))
        {
            if (!m_steamLibraries.insert(Key(library)).second)
                continue;
            const wxString common = Join(library, "steamapps/common");
            for (const SteamGame& game : SteamGames())
            {
                wxString folder = SteamAppInstallDir(library, game.appId);
                if (folder.empty() && game.folder)
                    folder = game.folder;
                if (folder.empty())
                    continue;
                for (const char* subfolder : game.subfolders)
                {
                    const wxString relative = *subfolder ? folder + "/" + subfolder : folder;
                    Add(Join(common, relative),
                        "Steam library " + Tidy(library) + ": " + RelativeForDisplay(relative));
                }
            }
        }
    }

    std::vector<SearchPlace> Take() { return std::move(m_places); }

private:
    const SearchEnvironment& m_env;
    const bool m_windows;
    const bool m_resolveLinks;
    std::vector<SearchPlace> m_places;
    std::set<wxString> m_keys;
    std::set<wxString> m_steamRoots;
    std::set<wxString> m_steamLibraries;
};

void AddUnixPlaces(PlaceList& list, const SearchEnvironment& env)
{
    const wxString home = list.Tidy(env.home);
    const bool hasHome = !home.empty();

    // XDG: relative paths are invalid and ignored, as freedesktop.org says.
    wxString dataHome = list.Variable("XDG_DATA_HOME");
    if (!list.IsAbsolute(dataHome))
        dataHome = hasHome ? list.Join(home, ".local/share") : wxString();
    if (!dataHome.empty())
    {
        list.Add(list.Join(dataHome, "games/doom"), "XDG data home");
        list.Add(list.Join(dataHome, "doom"), "XDG data home");
    }
    std::vector<wxString> dataDirs;
    for (const wxString& dir : list.SplitList(list.Variable("XDG_DATA_DIRS")))
    {
        if (list.IsAbsolute(dir))
            dataDirs.push_back(dir);
    }
    if (dataDirs.empty())
        dataDirs = {"/usr/local/share", "/usr/share"};
    // Chocolate Doom's order: all of one suffix before the next.
    for (const char* suffix : {"games/doom", "doom", "games/doom3bfg/base/wads"})
    {
        for (const wxString& dir : dataDirs)
            list.Add(list.Join(dir, suffix), "XDG data dir");
    }

    // Where distributions install IWADs whatever XDG_DATA_DIRS says
    // (Debian's game-data-packager uses the first).
    list.Add("/usr/share/games/doom", "game-data-packager");
    for (const char* dir : {"/usr/local/share/games/doom", "/usr/share/doom", "/usr/local/share/doom",
                            "/usr/share/games/doom3bfg/base/wads"})
        list.Add(dir, "system data folder");

    if (hasHome)
    {
        // GZDoom's own folder, where its users are told to put IWADs.
        list.Add(list.Join(home, ".config/gzdoom"), "GZDoom config");

        // Flatpak apps see ~/.var/app/<id>/data as their XDG data home.
        list.Add(list.Join(home, ".var/app/io.github.fabiangreffrath.Doom/data/games/doom"),
                 "Flatpak io.github.fabiangreffrath.Doom");
        list.Add(list.Join(home, ".var/app/io.github.fabiangreffrath.Doom/data/wads"),
                 "Flatpak io.github.fabiangreffrath.Doom");
        list.Add(list.Join(home, ".var/app/org.zdoom.GZDoom/.config/gzdoom"), "Flatpak org.zdoom.GZDoom");
        list.Add(list.Join(home, ".var/app/com.doomretro.DOOM-Retro/.config/doomretro"),
                 "Flatpak com.doomretro.DOOM-Retro");

        // The real folder first, so the symbolic links to it add nothing.
        for (const char* root : {".local/share/Steam", ".steam/steam", ".steam/root",
                                 ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                                 ".var/app/com.valvesoftware.Steam/.steam/steam"})
            list.AddSteamRoot(list.Join(home, root));
    }
}

// The folder of a Windows 95 CD release, from an UninstallString of the form
// "<dir>\uninstl.exe /S <dir>".
wxString Windows95Folder(const wxString& uninstall)
{
    const wxString marker = "\\uninstl.exe /s ";
    const size_t at = uninstall.Lower().find(marker);
    if (at == wxString::npos)
        return wxString();
    wxString folder = uninstall.substr(at + marker.length());
    folder.Trim(true).Trim(false);
    return folder;
}

void AddWindowsPlaces(PlaceList& list)
{
    list.AddSteamRoot(list.Registry("HKCU\\Software\\Valve\\Steam", "SteamPath"));
    for (const wxString& root : list.MachineRegistry("Valve\\Steam", "InstallPath"))
        list.AddSteamRoot(root);
    const wxString programFiles = list.Variable("ProgramFiles(x86)");
    list.AddSteamRoot(
        list.Join(programFiles.empty() ? wxString("C:\\Program Files (x86)") : programFiles, "Steam"));

    // Steam's uninstall entries name a game's folder even in a library that
    // the files above don't list.
    for (const SteamGame& game : SteamGames())
    {
        const wxString key =
            wxString("Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App ") + game.appId;
        for (const wxString& folder : list.MachineRegistry(key, "InstallLocation"))
            list.AddGame(folder, game.subfolders, wxString("Steam app ") + game.appId);
    }

    // Galaxy installs write the same keys.
    for (const GogGame& game : GogGames())
    {
        for (const wxString& folder : list.MachineRegistry(wxString("GOG.com\\Games\\") + game.id, "path"))
            list.AddGame(folder, game.subfolders, wxString("GOG ") + game.id);
    }

    for (const wxString& folder : list.MachineRegistry("Bethesda Softworks\\Bethesda.net", "installLocation"))
    {
        for (const char* game : BethesdaGames)
            list.Add(list.Join(folder, wxString("games/") + game),
                     "Bethesda.net: " + list.RelativeForDisplay(wxString("games/") + game));
    }

    for (const wxString& folder :
         list.MachineRegistry("Activision\\DOOM Collector's Edition\\v1.0", "INSTALLPATH"))
        list.AddGame(folder, {"Ultimate Doom", "Doom2", "Final Doom"}, "Doom Collector's Edition");

    for (const char* release : Windows95Releases)
    {
        const wxString key = wxString("Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + release;
        for (const wxString& uninstall : list.MachineRegistry(key, "UninstallString"))
            list.Add(Windows95Folder(uninstall), release);
    }
}

} // namespace

bool SearchPlace::Exists() const
{
    return wxDirExists(folder);
}

SearchEnvironment SearchEnvironment::FromSystem()
{
    SearchEnvironment env;
    env.platform = HostPlatform();
    env.home = wxGetHomeDir();
    env.resolveLinks = true;
    for (const char* name : VariableNames)
    {
        wxString value;
        if (wxGetEnv(name, &value) && !value.empty())
            env.variables[name] = value;
    }
#ifdef __WINDOWS__
    env.registry = [](const wxString& key, const wxString& value) -> wxString
    {
        wxLogNull quiet;
        const wxRegKey regKey(key);
        wxString text;
        if (!regKey.Exists() || !regKey.HasValue(value) || !regKey.QueryValue(value, text))
            return wxString();
        return text;
    };
#endif
    return env;
}

std::vector<SearchPlace> StandardSearchPlaces(const SearchEnvironment& env)
{
    PlaceList list(env);

    list.Add(list.FolderOf(list.Variable("DOOMWADDIR")), "DOOMWADDIR");
    for (const wxString& entry : list.SplitList(list.Variable("DOOMWADPATH")))
        list.Add(list.FolderOf(entry), "DOOMWADPATH");

    if (list.Windows())
        AddWindowsPlaces(list);
    else
        AddUnixPlaces(list, env);
    return list.Take();
}
