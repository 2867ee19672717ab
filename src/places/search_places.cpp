#include "search_places.h"

#include "native.h"
#include "shown_text.h"
#include "steam_library.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>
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

// GOG's registry ids, the games' names in its store and where under the
// install path the IWADs sit.
struct GogGame
{
    const char* id;
    const char* name;
    std::vector<const char*> subfolders;
};

const std::vector<GogGame>& GogGames()
{
    static const std::vector<GogGame> games = {
        {"1435827232", "The Ultimate Doom", {""}},
        {"2015545325", "DOOM (1993)", {"DOOM_Data/StreamingAssets"}}, // the Unity port
        {"1435848814", "Doom II + Master Levels", {"doom2", "master/wads"}},
        {"1426071866", "DOOM II", {"DOOM II_Data/StreamingAssets"}},
        // Engines disagree between the root and dosdoom/base.
        {"1413291984",
         "DOOM + DOOM II",
         {"", "dosdoom/base", "dosdoom/base/doom2", "dosdoom/base/plutonia", "dosdoom/base/tnt"}},
        {"1435848742", "Final Doom", {"TNT", "Plutonia"}},
        {"1135892318", "Doom 3: BFG Edition", {"base/wads"}},
        {"1432899949", "Strife: Veteran Edition", {""}},
        {"1290366318", "Heretic: Shadow of the Serpent Riders", {""}},
        {"1247951670", "Hexen: Beyond Heretic", {""}},
        {"1983497091", "Hexen: Deathkings of the Dark Citadel", {""}},
        {"1776058590", "Heretic + Hexen", {"dos/base/heretic", "dos/base/hexen", "dos/base/hexendk"}},
        {"1456611261", "DOOM 64", {""}},
    };
    return games;
}

// Under the launcher's games folder, and the games' names in its store.
struct BethesdaGame
{
    const char* folder;
    const char* name;
};

const BethesdaGame BethesdaGames[] = {
    {"DOOM_Classic_2019/base", "DOOM"},
    {"DOOM_Classic_2019/rerelease/DOOM_Data/StreamingAssets", "DOOM"},
    {"DOOM_II_Classic_2019/base", "DOOM II"},
    {"DOOM_II_Classic_2019/rerelease/DOOM II_Data/StreamingAssets", "DOOM II"},
    {"DOOM 3 BFG Edition/base/wads", "DOOM 3: BFG Edition"},
    {"Heretic Shadow of the Serpent Riders/base", "Heretic: Shadow of the Serpent Riders"},
    {"Hexen/base", "Hexen: Beyond Heretic"},
    {"Hexen Deathkings of the Dark Citadel/base", "Hexen: Deathkings of the Dark Citadel"},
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

// Native text, as file names are: bytes on Unix, wide on Windows.
using Text = std::filesystem::path::string_type;
using Char = Text::value_type;

// Text of the tables and of the registry as a native name (UTF-8 on Unix).
Text Native(const wxString& text)
{
    return TextPath(text).native();
}

// A native name as it is shown, escaped as ShownText escapes it: names of
// bytes (Unix) with each byte that isn't UTF-8 as \xNN, as corvane-identify
// shows paths; names of wide text (Windows) are text already.
// [[maybe_unused]]: each system uses one of the two.
[[maybe_unused]] wxString ShownName(const std::string& bytes)
{
    return wxString::FromUTF8(ShownText(bytes));
}

[[maybe_unused]] wxString ShownName(const std::wstring& text)
{
    return ShownText(wxString(text));
}

// Windows compares names with case ignored.
[[maybe_unused]] std::wstring Lower(const std::wstring& text)
{
    return wxString(text).Lower().ToStdWstring();
}

// On a Unix host Windows places are only ever made up (by tests): ASCII is
// enough there.
[[maybe_unused]] std::string Lower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The path with symbolic links (and . and ..) resolved as far as it exists;
// the path itself when that can't be done.
Text ResolveLinks(const Text& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    if (error || resolved.empty())
        return path;
    return resolved.native();
}

// A folder or a relative path as the list takes it: native already (from the
// environment or Steam's files), or text of the tables or of the registry.
struct PathText
{
    PathText(const Text& native) : text(native) {}
    PathText(const std::filesystem::path& native) : text(native.native()) {}
    PathText(const wxString& shown) : text(Native(shown)) {}
    PathText(const char* utf8) : text(Native(wxString::FromUTF8(utf8))) {}

    Text text;
};

class PlaceList
{
public:
    explicit PlaceList(const SearchEnvironment& env)
        : m_env(env), m_windows(env.platform == Platform::Windows), m_resolveLinks(env.resolveLinks),
          m_home(m_windows ? Text() : Tidy(env.home)), m_systemRoot(Tidy(env.systemRoot))
    {
    }

    bool Windows() const { return m_windows; }

    Text Variable(const char* name) const
    {
        const auto found = m_env.variables.find(name);
        return found == m_env.variables.end() ? Text() : found->second.native();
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
    Text Tidy(const PathText& path) const
    {
        const Char separator = m_windows ? '\\' : '/';
        Text out;
        out.reserve(path.text.length());
        for (const Char c : path.text)
        {
            const bool isSeparator = c == '/' || (m_windows && c == '\\');
            if (!isSeparator)
                out += c;
            else if (out.empty() || out.back() != separator || (m_windows && out.length() == 1))
                out += separator;
        }
        while (out.length() > 1 && out.back() == separator && !IsRoot(out))
            out.pop_back();
        return out;
    }

    bool IsRoot(const Text& tidy) const
    {
        if (tidy.length() == 1)
            return tidy[0] == '/' || tidy[0] == '\\';
        return m_windows && ((tidy.length() == 3 && tidy[1] == ':') || tidy == Text(2, '\\'));
    }

    // relative uses '/'; nothing joined to an empty base.
    Text Join(const PathText& base, const PathText& relative) const
    {
        if (base.text.empty())
            return Text();
        if (relative.text.empty())
            return Tidy(base);
        return Tidy(base.text + Char('/') + relative.text);
    }

    // One of the system's own folders, under the system root.
    Text System(const char* path) const
    {
        return m_systemRoot.empty() ? Tidy(path) : Join(m_systemRoot, path);
    }

    // A path as it is shown, escaped, with the platform's separators (a
    // made-up Windows' on a Unix host too, whose ShownPath would double them).
    wxString Shown(const PathText& path) const
    {
        Text text = path.text;
        if (!m_windows)
            return ShownName(text);
        for (Char& c : text)
            c = c == '/' ? Char('\\') : c;
        wxString shown;
        size_t start = 0;
        for (size_t end; (end = text.find(Char('\\'), start)) != Text::npos; start = end + 1)
            shown += ShownName(text.substr(start, end - start)) + "\\";
        return shown + ShownName(text.substr(start));
    }

    // A folder beside its label: the home as ~, as a Unix player writes it.
    wxString ShownFolder(const Text& tidy) const
    {
        const size_t length = m_home.length();
        const bool inHome = length > 1 && tidy.compare(0, length, m_home) == 0 &&
                            (tidy.length() == length || tidy[length] == '/');
        return inHome ? "~" + Shown(tidy.substr(length)) : Shown(tidy);
    }

    bool IsAbsolute(const Text& path) const
    {
        if (path.empty())
            return false;
        if (!m_windows)
            return path[0] == '/';
        return path[0] == '\\' || path[0] == '/' ||
               (path.length() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
    }

    // The folder holding an entry that names an existing file; else the entry.
    Text FolderOf(const Text& entry) const
    {
        std::error_code error;
        if (entry.empty() || !std::filesystem::is_regular_file(std::filesystem::path(entry), error))
            return entry;
        const Text tidy = Tidy(entry);
        const size_t cut = m_windows ? tidy.find_last_of(Text{'\\', ':'}) : tidy.find_last_of(Char('/'));
        if (cut == Text::npos)
            return Text(1, '.');
        if (cut == 0 || (m_windows && tidy[cut] == ':') || (m_windows && cut == 2 && tidy[1] == ':'))
            return tidy.substr(0, cut + 1);
        return tidy.substr(0, cut);
    }

    std::vector<Text> SplitList(const Text& list) const
    {
        std::vector<Text> entries;
        const Char delimiter = m_windows ? ';' : ':';
        Text entry;
        for (const Char c : list)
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
    Text Key(const Text& path) const
    {
        Text key = Tidy(path);
        if (m_resolveLinks)
            key = Tidy(ResolveLinks(key));
        if (m_windows)
            key = Lower(key);
        return key;
    }

    // The label is shown as it is: what it holds from the system is escaped.
    // False when an earlier place was the same folder.
    bool Add(const PathText& folder, const wxString& label)
    {
        if (folder.text.empty())
            return false;
        Text tidy = Tidy(folder);
        if (!m_keys.insert(Key(tidy)).second)
            return false;
        SearchPlace place;
        place.shown = label + " (" + ShownFolder(tidy) + ")";
        place.folder = std::move(tidy);
        place.label = label;
        m_places.push_back(std::move(place));
        return true;
    }

    // Each subfolder ('/'-separated, "" for the folder itself) of a game's folder.
    void AddGame(const PathText& folder, const std::vector<const char*>& subfolders, const wxString& label)
    {
        for (const char* subfolder : subfolders)
            Add(Join(folder, subfolder), label);
    }

    void AddSteamRoot(const PathText& root)
    {
        if (root.text.empty() || !m_steamRoots.insert(Key(root.text)).second)
            return;
        for (const std::filesystem::path& library : SteamLibraryFolders(Tidy(root), &m_overfull))
        {
            if (!m_steamLibraries.insert(Key(library.native())).second)
                continue;
            const Text common = Join(library, "steamapps/common");
            for (const SteamGame& game : SteamGames())
            {
                Text folder = SteamAppInstallDir(library, game.appId).native();
                if (folder.empty() && game.folder)
                    folder = PathText(game.folder).text;
                if (folder.empty())
                    continue;
                // Steam's own name for the game's folder, as its library shows it.
                const wxString label = "Steam library: " + Shown(folder);
                for (const char* subfolder : game.subfolders)
                    Add(Join(common, *subfolder ? folder + Char('/') + PathText(subfolder).text : folder),
                        label);
            }
        }
    }

    // The Steam files that named more libraries than are searched.
    const std::vector<std::filesystem::path>& Overfull() const { return m_overfull; }

    std::vector<SearchPlace> Take() { return std::move(m_places); }

private:
    const SearchEnvironment& m_env;
    const bool m_windows;
    const bool m_resolveLinks;
    const Text m_home;       // Unix: shown as ~
    const Text m_systemRoot; // empty: the root
    std::vector<SearchPlace> m_places;
    std::unordered_set<Text> m_keys;
    std::unordered_set<Text> m_steamRoots;
    std::unordered_set<Text> m_steamLibraries;
    std::vector<std::filesystem::path> m_overfull;
};

// The words for the places a player may know by another name.
const char* const GamesFolder = "your games folder";
const char* const ByPackage = "installed by a package";
const char* const ForAllUsers = "installed for all users";

void AddUnixPlaces(PlaceList& list, const SearchEnvironment& env)
{
    const Text home = list.Tidy(env.home);
    const bool hasHome = !home.empty();

    // XDG: relative paths are invalid and ignored, as freedesktop.org says.
    Text dataHome = list.Variable("XDG_DATA_HOME");
    if (!list.IsAbsolute(dataHome))
        dataHome = hasHome ? list.Join(home, ".local/share") : Text();
    if (!dataHome.empty())
    {
        list.Add(list.Join(dataHome, "games/doom"), GamesFolder);
        list.Add(list.Join(dataHome, "doom"), GamesFolder);
    }
    std::vector<Text> dataDirs;
    for (const Text& dir : list.SplitList(list.Variable("XDG_DATA_DIRS")))
    {
        if (list.IsAbsolute(dir))
            dataDirs.push_back(dir);
    }
    if (dataDirs.empty())
        dataDirs = {list.System("/usr/local/share"), list.System("/usr/share")};
    // What is under /usr/share came with the system's packages; the other
    // data folders (/usr/local/share) hold what was put there for everyone.
    const Text packages = list.Key(list.System("/usr/share"));
    // Chocolate Doom's order: all of one suffix before the next.
    for (const char* suffix : {"games/doom", "doom", "games/doom3bfg/base/wads"})
    {
        for (const Text& dir : dataDirs)
            list.Add(list.Join(dir, suffix), list.Key(dir) == packages ? ByPackage : ForAllUsers);
    }

    // Where distributions install IWADs whatever XDG_DATA_DIRS says
    // (Debian's game-data-packager and its freedoom packages use the first).
    for (const char* dir : {"/usr/share/games/doom", "/usr/local/share/games/doom", "/usr/share/doom",
                            "/usr/local/share/doom", "/usr/share/games/doom3bfg/base/wads"})
        list.Add(list.System(dir), wxString(dir).StartsWith("/usr/local/") ? ForAllUsers : ByPackage);

    if (hasHome)
    {
        // GZDoom's own folder, where its users are told to put IWADs.
        list.Add(list.Join(home, ".config/gzdoom"), "GZDoom's folder");

        // Flatpak apps see ~/.var/app/<id>/data as their XDG data home.
        list.Add(list.Join(home, ".var/app/io.github.fabiangreffrath.Doom/data/games/doom"),
                 "Crispy Doom (Flatpak)");
        list.Add(list.Join(home, ".var/app/io.github.fabiangreffrath.Doom/data/wads"),
                 "Crispy Doom (Flatpak)");
        list.Add(list.Join(home, ".var/app/org.zdoom.GZDoom/.config/gzdoom"), "GZDoom (Flatpak)");
        list.Add(list.Join(home, ".var/app/com.doomretro.DOOM-Retro/.config/doomretro"),
                 "DOOM Retro (Flatpak)");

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

// The last name of a folder the registry gives: Steam's own name for a
// game's folder, as its library shows it.
wxString LastName(wxString folder)
{
    folder.Replace("/", "\\");
    while (folder.EndsWith("\\"))
        folder.RemoveLast();
    return folder.AfterLast('\\');
}

void AddWindowsPlaces(PlaceList& list)
{
    list.AddSteamRoot(list.Registry("HKCU\\Software\\Valve\\Steam", "SteamPath"));
    for (const wxString& root : list.MachineRegistry("Valve\\Steam", "InstallPath"))
        list.AddSteamRoot(root);
    const Text programFiles = list.Variable("ProgramFiles(x86)");
    list.AddSteamRoot(
        list.Join(programFiles.empty() ? Native("C:\\Program Files (x86)") : programFiles, "Steam"));

    // Steam's uninstall entries name a game's folder even in a library that
    // the files above don't list.
    for (const SteamGame& game : SteamGames())
    {
        const wxString key =
            wxString("Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App ") + game.appId;
        for (const wxString& folder : list.MachineRegistry(key, "InstallLocation"))
            list.AddGame(folder, game.subfolders, "Steam library: " + ShownText(LastName(folder)));
    }

    // Galaxy installs write the same keys.
    for (const GogGame& game : GogGames())
    {
        for (const wxString& folder : list.MachineRegistry(wxString("GOG.com\\Games\\") + game.id, "path"))
            list.AddGame(folder, game.subfolders, wxString("GOG: ") + game.name);
    }

    for (const wxString& folder : list.MachineRegistry("Bethesda Softworks\\Bethesda.net", "installLocation"))
    {
        for (const BethesdaGame& game : BethesdaGames)
            list.Add(list.Join(folder, wxString("games/") + game.folder),
                     wxString("Bethesda.net: ") + game.name);
    }

    for (const wxString& folder :
         list.MachineRegistry("Activision\\DOOM Collector's Edition\\v1.0", "INSTALLPATH"))
        list.AddGame(folder, {"Ultimate Doom", "Doom2", "Final Doom"},
                     "CD release: Doom Collector's Edition");

    for (const char* release : Windows95Releases)
    {
        const wxString key = wxString("Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + release;
        for (const wxString& uninstall : list.MachineRegistry(key, "UninstallString"))
            list.Add(Windows95Folder(uninstall), wxString("CD release: ") + release);
    }
}

} // namespace

SearchEnvironment SearchEnvironment::FromSystem()
{
    SearchEnvironment env;
    // Known when building: asking the toolkit starts some fifty processes
    // (uname, lsb_release) on Linux.
    env.platform = WindowsHost() ? Platform::Windows : Platform::Unix;
    env.home = HomeFolder();
    env.resolveLinks = true;
    env.systemRoot = EnvironmentVariable("CORVANE_SYSTEM_ROOT");
    for (const char* name : VariableNames)
    {
        std::filesystem::path value = EnvironmentVariable(name);
        if (!value.empty())
            env.variables[name] = std::move(value);
    }
    if (env.platform == Platform::Windows)
        env.registry = RegistryText;
    return env;
}

std::vector<SearchPlace> StandardSearchPlaces(const SearchEnvironment& env, std::vector<SearchNote>* notes)
{
    PlaceList list(env);

    // The variables' names are what a player set.
    list.Add(list.FolderOf(list.Variable("DOOMWADDIR")), "DOOMWADDIR");
    for (const Text& entry : list.SplitList(list.Variable("DOOMWADPATH")))
        list.Add(list.FolderOf(entry), "DOOMWADPATH");

    if (list.Windows())
        AddWindowsPlaces(list);
    else
        AddUnixPlaces(list, env);
    if (notes)
    {
        for (const std::filesystem::path& file : list.Overfull())
            notes->push_back(
                {file, wxString::Format("names more than %zu libraries; the first %zu are searched",
                                        MaxSteamLibraries, MaxSteamLibraries)});
    }
    return list.Take();
}
