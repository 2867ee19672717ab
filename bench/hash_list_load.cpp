// A long hash list read, and the window that lists it appearing.
//   corvane_hash_list_load write FILE        writes 10,000 games of 10 versions each
//   corvane_hash_list_load read FILE [RUNS]  ReadHashListFile against the toolkit's
//                                             INI reader alone, on the same file, in
//                                             one process (checks both give the same)
//   corvane_hash_list_load read-once FILE plain|toolkit
//                                             one read in a fresh process, as at
//                                             start-up
//   corvane_hash_list_load window            the program's start-up in a folder with
//                                             hashes.ini: from the process start to the
//                                             window's first paint
//   corvane_hash_list_load window-parts plain|toolkit [before|one-by-one]
//                                             the same start-up step by step, the list
//                                             read by ReadHashListFile or by the
//                                             toolkit's reader alone (as before), the
//                                             lists filled as the program fills them,
//                                             or as it did before: the texts in the
//                                             list's order into the shown view, or by
//                                             the toolkit's sorted insert of one text
//                                             after another
// Each read-once and window run is a process of its own, so that it starts as
// the program does; the window's times are from the process start, with the
// processor time the process had used by then (on a busy machine the wall
// time grows, that much less). After the first paint, until the program's
// first idle time, a 10 ms timer tells how late events are handled meanwhile.
#include "app.h"
#include "hash_list.h"
#include "interface_resources.h"
#include "native/sorted_fill.h"
#include "native/sorted_fill_gtk.h"
#include "timing.h"

#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

namespace
{

// Taken while the program is loaded, before main().
const Clock::time_point g_processStart = Clock::now();

// Processor time of the whole process so far, in seconds.
double ProcessorTime()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr int kNameWidth = 36;

// Games "Game 00000"..., each with labels of its own ("Release 17.3"), so
// that the version list holds 100,000 texts; digests and sizes vary.
int Write(const char* path)
{
    const int games = 10000;
    const int versions = 10;
    std::string text =
        "; written by corvane_hash_list_load\n[Main]\nnumsections=" + std::to_string(games) + "\n";
    char line[128];
    for (int n = 0; n < games; ++n)
    {
        std::snprintf(line, sizeof(line), "section%d=Game %05d\n", n, n);
        text += line;
    }
    unsigned long long seed = 88172645463325252ull;
    auto next = [&seed]()
    {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int n = 0; n < games; ++n)
    {
        std::snprintf(line, sizeof(line), "\n[Game %05d]\nnum=%d\n", n, versions);
        text += line;
        for (int m = 0; m < versions; ++m)
        {
            const unsigned long long a = next(), b = next();
            std::snprintf(line, sizeof(line), "ver%d=Release %d.%d\nhash%d=%016llx%016llx\nsize%d=%llu\n", m,
                          n, m, m, a, b, m, 4000000 + next() % 16000000);
            text += line;
        }
    }
    FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0)
    {
        std::perror(path);
        return 1;
    }
    return 0;
}

bool SameTable(const HashList& a, const HashList& b)
{
    if (a.result != b.result || a.games.size() != b.games.size() || a.names != b.names ||
        a.labels != b.labels)
        return false;
    for (size_t n = 0; n < a.games.size(); ++n)
    {
        const GameEntry& x = a.games[n];
        const GameEntry& y = b.games[n];
        if (x.name != y.name || x.versions.size() != y.versions.size())
            return false;
        for (size_t m = 0; m < x.versions.size(); ++m)
            if (x.versions[m].version != y.versions[m].version || x.versions[m].hash != y.versions[m].hash ||
                x.versions[m].size != y.versions[m].size)
                return false;
    }
    return true;
}

// Reads in one process, each reader in turn; the first read of a process
// also pays for its fresh memory, which ReadOnce shows.
int Read(const char* path, int runs)
{
    // wxBase alone: no display needed.
    wxApp::SetInstance(new wxAppConsole);
    wxInitializer toolkit;
    std::vector<double> ours, toolkitOnly, ratios;
    size_t games = 0, names = 0, labels = 0;
    for (int run = 0; run < runs; ++run)
    {
        Clock::time_point start = Clock::now();
        const HashList list = ReadHashListFile(path);
        const double fast = Since(start);

        start = Clock::now();
        wxFileInputStream stream(path);
        const HashList reference = ReadHashListByToolkit(stream);
        const double slow = Since(start);
        if (!SameTable(list, reference))
        {
            std::fprintf(stderr, "the two readers give different lists\n");
            return 1;
        }
        games = list.games.size();
        names = list.names.size();
        labels = list.labels.size();
        ours.push_back(fast);
        toolkitOnly.push_back(slow);
        ratios.push_back(fast / slow);
    }
    std::printf("list: %zu games, %zu names, %zu labels, the same from both readers\n", games, names, labels);
    PrintSpread(kNameWidth, "ReadHashListFile, s", ours);
    PrintSpread(kNameWidth, "toolkit's INI reader alone, s", toolkitOnly);
    PrintSpread(kNameWidth, "ratio", ratios);
    return 0;
}

// One read in a fresh process, as at start-up.
int ReadOnce(const char* path, const std::string& reader)
{
    wxApp::SetInstance(new wxAppConsole);
    wxInitializer toolkit;
    const Clock::time_point start = Clock::now();
    size_t labels = 0;
    if (reader == "plain")
        labels = ReadHashListFile(path).labels.size();
    else
    {
        wxFileInputStream stream(path);
        labels = ReadHashListByToolkit(stream).labels.size();
    }
    std::printf("read %.3f s (%zu labels)\n", Since(start), labels);
    return 0;
}

enum class Start
{
    Program,      // Application::OnInit, as the program starts
    PartsPlain,   // its steps one by one, the list read by ReadHashListFile
    PartsToolkit, // the same, read by the toolkit's reader alone
};

enum class Fill
{
    Program,  // AppendSorted
    Before,   // the texts in the list's order, appended to the shown list
    OneByOne, // the toolkit's sorted insert alone, one text after another
};

const char* const kFillNames[] = {"as the program", "as before", "one by one"};

Start g_start = Start::Program;
Fill g_fill = Fill::Program;

void FillList(wxCheckListBox* list, const wxArrayString& texts)
{
    switch (g_fill)
    {
    case Fill::Program:
        AppendSorted(list, texts);
        break;
    case Fill::Before:
        list->Append(InInsertOrder(list, texts));
        break;
    case Fill::OneByOne:
        list->Append(texts);
        break;
    }
}

// The window appears at its first paint; the toolkit then goes on measuring
// the rows of the lists in its idle time, and the program's first idle time
// comes once that is done.
class BenchApp : public Application
{
public:
    bool OnInit() override
    {
        m_onInit = Clock::now();
        if (g_start == Start::Program)
        {
            if (!Application::OnInit())
                return false;
        }
        else
            ShowInParts();
        m_shown = Clock::now();
        if (wxWindow* frame = GetTopWindow())
            BindPaint(frame);
        Bind(wxEVT_IDLE, &BenchApp::OnIdle, this);
        return true;
    }

private:
    // What Application::OnInit and dlgMain's constructor do, timed step by
    // step: resources and layout, the read, each list filled, then Show.
    void ShowInParts()
    {
        wxInitAllImageHandlers();
        wxXmlResource::Get()->InitAllHandlers();
        RegisterInterfaceResources();
        wxFrame* frame = wxXmlResource::Get()->LoadFrame(nullptr, "dlgmain");
        frame->SetIcon(wxXmlResource::Get()->LoadIcon("mainicon"));
        SetTopWindow(frame);
        m_steps.push_back(Clock::now());
        HashList list;
        if (g_start == Start::PartsPlain)
            list = ReadHashListFile("hashes.ini");
        else
        {
            wxFileInputStream stream("hashes.ini");
            list = ReadHashListByToolkit(stream);
        }
        m_steps.push_back(Clock::now());
        wxCheckListBox* names = XRCCTRL(*frame, "wxID_CLGAMENAME", wxCheckListBox);
        wxCheckListBox* labels = XRCCTRL(*frame, "wxID_CLVERSION", wxCheckListBox);
        FillList(names, list.names);
        m_steps.push_back(Clock::now());
        FillList(labels, list.labels);
        m_steps.push_back(Clock::now());
        frame->Show();
        m_labels = list.labels.size();
    }

    void BindPaint(wxWindow* window)
    {
        window->Bind(wxEVT_PAINT, &BenchApp::OnPaint, this);
        for (wxWindow* child : window->GetChildren())
            BindPaint(child);
    }

    void OnPaint(wxPaintEvent& event)
    {
        event.Skip();
        if (m_painted == Clock::time_point())
        {
            m_painted = Clock::now();
            m_paintedProcessor = ProcessorTime();
            m_tick = m_painted;
            m_ticker.Bind(wxEVT_TIMER, &BenchApp::OnTick, this);
            m_ticker.Start(kTick);
        }
    }

    // How late the timer comes, beyond its period.
    void OnTick(wxTimerEvent&)
    {
        const Clock::time_point now = Clock::now();
        m_late = std::max(m_late, Seconds(m_tick, now) - kTick / 1000.0);
        m_tick = now;
        ++m_ticks;
    }

    void OnIdle(wxIdleEvent& event)
    {
        if (m_painted == Clock::time_point())
        {
            event.RequestMore();
            return;
        }
        const Clock::time_point settled = Clock::now();
        Unbind(wxEVT_IDLE, &BenchApp::OnIdle, this);
        m_ticker.Stop();
        char after[160];
        std::snprintf(after, sizeof(after),
                      "; then first idle time after %.3f s, a 10 ms timer late by %.3f s at most (%d ticks)",
                      Seconds(m_painted, settled), std::max(0.0, m_late), m_ticks);

        if (g_start == Start::Program)
            std::printf(
                "window appears %.3f s from the start (processor %.3f s): toolkit start %.3f, window built "
                "with its lists %.3f, shown to first paint %.3f%s\n",
                Seconds(g_processStart, m_painted), m_paintedProcessor, Seconds(g_processStart, m_onInit),
                Seconds(m_onInit, m_shown), Seconds(m_shown, m_painted), after);
        else
            std::printf(
                "window appears %.3f s from the start (processor %.3f s): toolkit start %.3f, resources "
                "and layout %.3f, read %.3f, fill names %.3f, fill %zu labels %.3f (%s), shown to first "
                "paint %.3f%s\n",
                Seconds(g_processStart, m_painted), m_paintedProcessor, Seconds(g_processStart, m_onInit),
                Seconds(m_onInit, m_steps[0]), Seconds(m_steps[0], m_steps[1]),
                Seconds(m_steps[1], m_steps[2]), m_labels, Seconds(m_steps[2], m_steps[3]),
                kFillNames[int(g_fill)], Seconds(m_steps[3], m_painted), after);
        std::fflush(stdout);
        // Tearing down 110,000 list rows is not part of the start-up.
        std::_Exit(0);
    }

    Clock::time_point m_onInit;
    Clock::time_point m_shown;
    Clock::time_point m_painted;
    double m_paintedProcessor = 0;
    std::vector<Clock::time_point> m_steps;
    size_t m_labels = 0;
    static constexpr int kTick = 10; // ms
    wxTimer m_ticker;
    Clock::time_point m_tick;
    double m_late = 0;
    int m_ticks = 0;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string reader = argc > 2 ? argv[2] : "";
    if (mode == "write" && argc == 3)
        return Write(argv[2]);
    if (mode == "read" && argc >= 3)
        return Read(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
    if (mode == "read-once" && argc == 4 &&
        (std::string(argv[3]) == "plain" || std::string(argv[3]) == "toolkit"))
        return ReadOnce(argv[2], argv[3]);
    const bool program = mode == "window" && argc == 2;
    const std::string fill = argc == 4 ? argv[3] : "";
    const bool parts = mode == "window-parts" && (reader == "plain" || reader == "toolkit") &&
                       (argc == 3 || (argc == 4 && (fill == "before" || fill == "one-by-one")));
    if (program || parts)
    {
        g_start = program ? Start::Program : reader == "plain" ? Start::PartsPlain : Start::PartsToolkit;
        g_fill = fill == "before" ? Fill::Before : fill == "one-by-one" ? Fill::OneByOne : Fill::Program;
        int one = 1;
        char* name[] = {argv[0], nullptr};
        return wxEntry(one, name);
    }
    std::fprintf(stderr,
                 "usage: corvane_hash_list_load write FILE | read FILE [RUNS] | "
                 "read-once FILE plain|toolkit | window | window-parts plain|toolkit [before|one-by-one]\n");
    return 2;
}
