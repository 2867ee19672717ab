// GetDigest(true) inside a running, shown window against GetDigest(false) on
// the same file: what serving the event loop after every block costs.
//   corvane_md5_window FILE [RUNS]
#include "md5.h"
#include "timing.h"
#include "window_bench.h"

#include <wx/wx.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

double Seconds(wxMD5& md5, const wxFileName& file, bool processEvents, wxString* digest)
{
    md5.SetFile(file);
    const Clock::time_point start = Clock::now();
    *digest = md5.GetDigest(processEvents);
    return Since(start);
}

constexpr int kNameWidth = 28;

} // namespace

class BenchApp : public WindowBench
{
private:
    bool Start() override
    {
        if (argc < 2)
        {
            std::fprintf(stderr, "usage: corvane_md5_window FILE [RUNS]\n");
            return false;
        }
        m_file = wxFileName(argv[1]);
        if (argc > 2)
            m_runs = std::max(1, wxAtoi(argv[2]));

        m_frame = new wxFrame(nullptr, wxID_ANY, "Corvane digest bench", wxDefaultPosition, wxSize(480, 200));
        wxPanel* panel = new wxPanel(m_frame);
        new wxStaticText(panel, wxID_ANY, "Digesting " + m_file.GetFullName(), wxPoint(20, 20));
        new wxButton(panel, wxID_ANY, "Check", wxPoint(20, 60));
        m_frame->Show();
        return true;
    }

    // Once the event loop runs, as a click on Check would.
    void Run() override
    {
        const wxULongLong size = m_file.GetSize();
        const double reads =
            (size.ToDouble() / 16384.0) + 1; // one yield per read, the empty last read included
        std::vector<double> ratios, yieldMicros, withEvents, without;
        wxMD5 md5;
        for (int run = 0; run < m_runs; ++run)
        {
            wxString a, b;
            double events, quiet;
            // Alternate which goes first, so that neither always meets a warmer machine.
            if (run % 2 == 0)
            {
                events = Seconds(md5, m_file, true, &a);
                quiet = Seconds(md5, m_file, false, &b);
            }
            else
            {
                quiet = Seconds(md5, m_file, false, &b);
                events = Seconds(md5, m_file, true, &a);
            }
            if (a.empty() || a != b)
            {
                std::fprintf(stderr, "digests differ or are empty: '%s' '%s'\n", a.utf8_str().data(),
                             b.utf8_str().data());
                m_status = 1;
                break;
            }
            std::printf("run %d: GetDigest(true) %.3f s, GetDigest(false) %.3f s, ratio %.3f\n", run + 1,
                        events, quiet, events / quiet);
            std::fflush(stdout);
            withEvents.push_back(events);
            without.push_back(quiet);
            ratios.push_back(events / quiet);
            yieldMicros.push_back((events - quiet) / reads * 1e6);
        }
        if (m_status == 0)
        {
            PrintSpread(kNameWidth, "GetDigest(true), s", withEvents);
            PrintSpread(kNameWidth, "GetDigest(false), s", without);
            PrintSpread(kNameWidth, "ratio true/false", ratios);
            PrintSpread(kNameWidth, "extra per block read", yieldMicros, " us");
            std::printf("digest per block read       %.1f us (median run, events off)\n",
                        without[without.size() / 2] / reads * 1e6);

            // The yield alone, with nothing to digest in between.
            const int calls = 20000;
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < calls; ++i)
                wxYield();
            std::printf("wxYield alone               %.1f us a call\n", Since(start) / calls * 1e6);
        }
        std::fflush(stdout);
        m_frame->Close(true);
    }

    wxFileName m_file;
    int m_runs = 5;
    wxFrame* m_frame = nullptr;
};

wxIMPLEMENT_APP(BenchApp);
