// The game-files window filling its table from a folder (the walk, the pool
// of threads, the rows), from the moment it is asked to the last row; and,
// while it works, how late a timer of the main window set to 10 ms intervals
// fires: the main window must stay responsive; and the process's memory
// before, at the end of the fill, and once the window is closed.
//   corvane_game_files_window FOLDER RUNS
// Runs in a folder with a hashes.ini, as the program does. Prints one line a
// run: "fill SECONDS rows N timer_median_ms M timer_max_ms X ticks T
// rss_before_mib B rss_filled_mib F rss_closed_mib C".
#include "app.h"
#include "dlg_game_files.h"
#include "dlg_main.h"
#include "process_memory.h"
#include "timing.h"
#include "window_bench.h"

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

// Notes how late each tick comes after the one before it plus the interval.
class LateTimer : public wxTimer
{
public:
    std::vector<double> lateMs;

    void Begin()
    {
        lateMs.clear();
        m_last = Clock::now();
        Start(10);
    }
    void Notify() override
    {
        const Clock::time_point now = Clock::now();
        lateMs.push_back(
            std::max(0.0, std::chrono::duration<double, std::milli>(now - m_last).count() - 10.0));
        m_last = now;
    }

private:
    Clock::time_point m_last;
};

} // namespace

class BenchApp : public WindowBench
{
private:
    bool Start() override
    {
        if (argc < 3)
        {
            std::fprintf(stderr, "usage: corvane_game_files_window FOLDER RUNS\n");
            return false;
        }
        m_folder = argv[1];
        m_runs = std::max(1, wxAtoi(argv[2]));
        m_frame = Application::ShowMainWindow();
        return true;
    }

    void Run() override
    {
        LateTimer timer;
        for (int run = 0; run < m_runs; ++run)
        {
            const long before = StatusKiB("VmRSS");
            dlgGameFiles* window = m_frame->GameFiles();
            Settle(20);
            timer.Begin();
            const Clock::time_point start = Clock::now();
            window->AddFolder(m_folder);
            while (window->IsWorking())
                wxEventLoopBase::GetActive()->Dispatch();
            const double fill = Since(start);
            timer.Stop();
            std::vector<double> late = timer.lateMs;
            std::sort(late.begin(), late.end());
            const int rows = int(window->RowCount());
            const long filled = StatusKiB("VmRSS");
            window->Destroy();
            Settle(20);
            std::printf("fill %.6f rows %d timer_median_ms %.2f timer_max_ms %.2f ticks %zu rss_before_mib %.1f "
                        "rss_filled_mib %.1f rss_closed_mib %.1f\n",
                        fill, rows, late.empty() ? 0.0 : late[late.size() / 2], late.empty() ? 0.0 : late.back(),
                        late.size(), before / 1024.0, filled / 1024.0, StatusKiB("VmRSS") / 1024.0);
            std::fflush(stdout);
        }
        m_frame->Close(true);
    }

    wxString m_folder;
    int m_runs = 1;
    dlgMain* m_frame = nullptr;
};

wxIMPLEMENT_APP(BenchApp);
