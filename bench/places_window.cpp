// "Places looked in…" at a collector's scale: the dialog of the places a
// search of a home with LIBRARIES Steam libraries looked in (one game's
// folder there in each, the others not), from its making to its first paint,
// against the same for a home of one library; and its size on the screen.
//   corvane_places_window LIBRARIES [RUNS]
#include "dlg_places.h"
#include "search_places.h"
#include "timing.h"
#include "window_bench.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/wx.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Places
{
    std::vector<wxString> looked, missing;
};

// The places of a made-up home, as the game-files window shows them.
Places PlacesOfHome(const fs::path& home, int libraries)
{
    const fs::path root = home / ".steam/steam";
    fs::create_directories(root / "config");
    std::ofstream vdf(root / "config/libraryfolders.vdf");
    vdf << "\"libraryfolders\"\n{\n";
    for (int n = 1; n < libraries; ++n)
    {
        const fs::path library = home / ("library " + std::to_string(n));
        fs::create_directories(library / "steamapps/common/Ultimate Doom/base");
        vdf << "\t\"" << n << "\"\n\t{\n\t\t\"path\"\t\t\"" << library.string() << "\"\n\t}\n";
    }
    vdf << "}\n";
    vdf.close();
    fs::create_directories(root / "steamapps/common/Ultimate Doom/base");

    SearchEnvironment env;
    env.home = home;
    Places places;
    for (const SearchPlace& place : StandardSearchPlaces(env))
        (place.Exists() ? places.looked : places.missing).push_back(place.shown);
    return places;
}

} // namespace

class BenchApp : public WindowBench
{
private:
    bool Start() override
    {
        if (argc < 2 || wxAtoi(argv[1]) < 1)
        {
            std::fprintf(stderr, "usage: corvane_places_window LIBRARIES [RUNS]\n");
            return false;
        }
        m_libraries = wxAtoi(argv[1]);
        if (argc > 2)
            m_runs = std::max(1, wxAtoi(argv[2]));
        char pattern[] = "/tmp/corvane-places-XXXXXX";
        if (!mkdtemp(pattern))
            return false;
        m_dir = pattern;
        m_frame =
            new wxFrame(nullptr, wxID_ANY, "Game files - Corvane", wxDefaultPosition, wxSize(1020, 600));
        m_frame->Show();
        return true;
    }

    // From the dialog's making to its first paint, in seconds; its size.
    double Open(const Places& places, wxSize& size)
    {
        const Clock::time_point start = Clock::now();
        dlgPlaces dialog(m_frame, places.looked, places.missing);
        bool painted = false;
        dialog.Bind(wxEVT_PAINT,
                    [&](wxPaintEvent& event)
                    {
                        painted = true;
                        event.Skip();
                    });
        dialog.Show();
        while (!painted)
            wxYield();
        const double seconds = Since(start);
        size = dialog.GetSize();
        dialog.Hide();
        return seconds;
    }

    void Run() override
    {
        const Places one = PlacesOfHome(m_dir / "one", 1);
        const Places many = PlacesOfHome(m_dir / "many", m_libraries);
        std::vector<double> peer, times;
        wxSize size;
        for (int run = 0; run < m_runs; ++run)
        {
            peer.push_back(Open(one, size));
            times.push_back(Open(many, size));
        }
        const wxRect area = wxDisplay(m_frame).GetClientArea();
        std::printf(
            "places looked %zu missing %zu  open %.3f s  one library (%zu places) %.3f s  ratio %.1f  "
            "size %dx%d  screen %dx%d\n",
            many.looked.size(), many.missing.size(), Median(times), one.looked.size() + one.missing.size(),
            Median(peer), Median(times) / Median(peer), size.x, size.y, area.width, area.height);
        fs::remove_all(m_dir);
        m_frame->Destroy();
    }

    int m_libraries = 1;
    int m_runs = 5;
    fs::path m_dir;
    wxFrame* m_frame = nullptr;
};

wxIMPLEMENT_APP(BenchApp);
