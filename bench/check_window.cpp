// The check as the user meets it, on a file that matches nothing: the time
// from pressing Check to the "NOT valid" box (digest, then the file's facts
// and diagnosis), against the digest alone as the check takes it
// (GetDigest(true) in the shown window); and what "Copy details" then costs
// (SHA-1 and CRC-32 of the file, and the clipboard).
//   corvane_check_window FILE [RUNS]
// Runs in a folder with a hashes.ini, as the program does.
#include "app.h"
#include "dlg_main.h"
#include "md5.h"
#include "timing.h"
#include "window_bench.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/wx.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Answers the box without showing it, noting when it came and what it said.
class BoxHook : public wxModalDialogHook
{
public:
    int answer = wxID_OK;
    Clock::time_point shownAt;
    wxString extended;
    int boxes = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        shownAt = Clock::now();
        ++boxes;
        if (wxMessageDialog* box = wxDynamicCast(dialog, wxMessageDialog))
            extended = box->GetExtendedMessage();
        return answer;
    }
    void Exit(wxDialog*) override {}
};

constexpr int kNameWidth = 34;

} // namespace

class BenchApp : public WindowBench
{
private:
    bool Start() override
    {
        if (argc < 2)
        {
            std::fprintf(stderr, "usage: corvane_check_window FILE [RUNS]\n");
            return false;
        }
        m_path = argv[1];
        if (argc > 2)
            m_runs = std::max(1, wxAtoi(argv[2]));
        m_frame = Application::ShowMainWindow();
        return true;
    }

    void Press()
    {
        wxButton* check = wxDynamicCast(m_frame->FindWindow(XRCID("wxID_BUFILECHECK")), wxButton);
        wxCommandEvent click(wxEVT_BUTTON, check->GetId());
        click.SetEventObject(check);
        check->Command(click);
    }

    void Run() override
    {
        XRCCTRL(*m_frame, "wxID_FPWADFILE", wxFilePickerCtrl)->SetPath(m_path);

        BoxHook hook;
        hook.Register();
        std::vector<double> digestOnly, toBox, ratios, copy;
        for (int run = 0; run < m_runs; ++run)
        {
            wxMD5 md5;
            md5.SetFile(wxFileName(m_path));
            Clock::time_point start = Clock::now();
            const wxString digest = md5.GetDigest(true);
            const double alone = Since(start);

            hook.answer = run % 2 == 0 ? wxID_OK : wxID_HELP;
            const int before = hook.boxes;
            start = Clock::now();
            Press();
            const Clock::time_point pressed = start;
            const double box = Seconds(pressed, hook.shownAt);
            const double whole = Since(pressed);
            if (digest.empty() || hook.boxes != before + 1)
            {
                std::fprintf(stderr, "expected one box after the check of an unknown file\n");
                m_status = 1;
                break;
            }
            std::printf("run %d: Check to box %.3f s, digest alone %.3f s, ratio %.3f%s\n", run + 1, box,
                        alone, box / alone,
                        hook.answer == wxID_HELP
                            ? wxString::Format(", Copy details %.3f s", whole - box).utf8_str().data()
                            : "");
            std::fflush(stdout);
            toBox.push_back(box);
            digestOnly.push_back(alone);
            ratios.push_back(box / alone);
            if (hook.answer == wxID_HELP)
                copy.push_back(whole - box);
        }
        hook.Unregister();
        if (m_status == 0)
        {
            PrintSpread(kNameWidth, "Check to box, s", toBox);
            PrintSpread(kNameWidth, "digest alone (GetDigest(true)), s", digestOnly);
            PrintSpread(kNameWidth, "ratio box / digest", ratios);
            if (!copy.empty())
                PrintSpread(kNameWidth, "Copy details to clipboard, s", copy);
            wxString said = hook.extended;
            said.Replace("\n", "\n  ");
            std::printf("the box said:\n  %s\n", said.utf8_str().data());
        }
        std::fflush(stdout);
        m_frame->Close(true);
    }

    wxString m_path;
    int m_runs = 6;
    dlgMain* m_frame = nullptr;
};

wxIMPLEMENT_APP(BenchApp);
