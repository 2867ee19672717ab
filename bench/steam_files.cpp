// Steam's files at their size limit (1 MiB), made to cost the most, against
// honest files of the same size:
//   corvane_steam_files CASE RUNS
//     libraries         a libraryfolders.vdf naming 70,000 libraries
//     honest-libraries  one naming 3 libraries with long lists of apps
//     brackets          "[ " over and over in both libraryfolders.vdf and in
//                       the manifests of the apps the search looks for
//     honest-brackets   those files honest: libraries, apps, depots
// Makes a home holding the case's Steam folder in a temporary folder, then
// times, RUNS times each:
//   read    ReadKeyValuesFile of its config/libraryfolders.vdf
//   search  StandardSearchPlaces for the home, as --search makes them
// and prints the medians, the places and notes found, and the peak memory of
// the process; each case runs in a process of its own.
#include "keyvalues.h"
#include "search_places.h"
#include "steam_library.h"
#include "timing.h"

#include <wx/init.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The apps whose manifests the search reads.
const char* const AppIds[] = {"2280", "2300", "2290",   "9160",    "208200", "2390",
                              "2360", "2370", "317040", "3286930", "782330", "1148590"};

// The process's peak resident memory, KiB.
long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The text made exactly KeyValues::MaxBytes long by a comment at its end.
std::string Padded(std::string text)
{
    if (text.size() + 4 <= KeyValues::MaxBytes)
        text += "//" + std::string(KeyValues::MaxBytes - text.size() - 3, '.') + "\n";
    return text;
}

std::string HostileLibraries()
{
    std::string text = "libraryfolders {\n";
    for (int n = 1; n <= 70000; ++n)
        text += std::to_string(n) + " /" + std::to_string(n) + "\n";
    return Padded(text + "}\n");
}

// Steam's layout: a few libraries, each with the apps installed in it.
std::string HonestLibraries(const fs::path& root)
{
    const std::string paths[] = {root.string(), "/mnt/games/SteamLibrary", "/media/usb/SteamLibrary"};
    std::string text = "\"libraryfolders\"\n{\n";
    int app = 10;
    for (int library = 0; library < 3; ++library)
    {
        text += "\t\"" + std::to_string(library) + "\"\n\t{\n\t\t\"path\"\t\t\"" + paths[library] +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"4223370087516357658\"\n"
                "\t\t\"totalsize\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n";
        for (; text.size() < (library + 1) * (KeyValues::MaxBytes - 200) / 3; app += 10)
            text += "\t\t\t\"" + std::to_string(app) + "\"\t\t\"" + std::to_string(app * 7919) + "\"\n";
        text += "\t\t}\n\t}\n";
    }
    return Padded(text + "}\n");
}

std::string HonestManifest(const char* appId)
{
    std::string text = "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::string(appId) +
                       "\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"A game\"\n\t\"StateFlags\"\t\t\"4\"\n"
                       "\t\"installdir\"\t\t\"A game\"\n\t\"InstalledDepots\"\n\t{\n";
    for (long depot = 1; text.size() < KeyValues::MaxBytes - 200; ++depot)
        text += "\t\t\"" + std::to_string(depot) + "\"\n\t\t{\n\t\t\t\"manifest\"\t\t\"" +
                std::to_string(depot * 104729) + "\"\n\t\t\t\"size\"\t\t\"" + std::to_string(depot * 31) +
                "\"\n\t\t}\n";
    return Padded(text + "\t}\n}\n");
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc == 3 ? argv[1] : "";
    const int runs = argc == 3 ? std::atoi(argv[2]) : 0;
    if (runs < 1 || (kind != "libraries" && kind != "honest-libraries" && kind != "brackets" &&
                     kind != "honest-brackets"))
    {
        std::fprintf(stderr, "usage: %s libraries|honest-libraries|brackets|honest-brackets RUNS\n", argv[0]);
        return 2;
    }
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;

    const fs::path home = fs::temp_directory_path() / ("corvane-bench-steam-" + std::to_string(getpid()));
    const fs::path root = home / ".local/share/Steam";
    const fs::path config = root / "config/libraryfolders.vdf";
    std::string brackets;
    for (size_t i = 0; i < KeyValues::MaxBytes / 2; ++i)
        brackets += "[ ";
    if (kind == "libraries")
        Write(config, HostileLibraries());
    else if (kind == "honest-libraries")
        Write(config, HonestLibraries(root));
    else
    {
        const bool honest = kind == "honest-brackets";
        Write(config, honest ? HonestLibraries(root) : brackets);
        Write(root / "steamapps/libraryfolders.vdf", honest ? HonestLibraries(root) : brackets);
        for (const char* app : AppIds)
            Write(root / ("steamapps/appmanifest_" + std::string(app) + ".acf"),
                  honest ? HonestManifest(app) : brackets);
    }

    SearchEnvironment env;
    env.platform = SearchEnvironment::Platform::Unix;
    env.home = home;
    env.resolveLinks = true;
    std::vector<double> reads, searches;
    size_t places = 0, notes = 0;
    for (int run = 0; run < runs; ++run)
    {
        Clock::time_point start = Clock::now();
        const KeyValues read = ReadKeyValuesFile(config);
        reads.push_back(Since(start));
        if (read.problem == "can't be opened" || read.problem.StartsWith("larger"))
        {
            std::fprintf(stderr, "%s: %s\n", config.c_str(), read.problem.utf8_string().c_str());
            return 1;
        }
        std::vector<SearchNote> found;
        start = Clock::now();
        places = StandardSearchPlaces(env, &found).size();
        searches.push_back(Since(start));
        notes = found.size();
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);

    std::printf("%s: read %.4f s  search %.4f s  places %zu  notes %zu  peak %ld KiB\n", kind.c_str(),
                Median(reads), Median(searches), places, notes, PeakKiB());
    return 0;
}
