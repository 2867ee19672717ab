#include "window_fixture.h"

#include "dlg_main.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>

const char* const WindowTest::kHashes = "[Main]\n"
                                        "numsections=2\n"
                                        "section0=Doom\n"
                                        "section1=Heretic\n"
                                        "[Doom]\n"
                                        "num=2\n"
                                        "ver0=1.9\n"
                                        "hash0=1CD63C5DDFF1BF8CE844237F580E9CF3\n"
                                        "ver1=Shareware 1.9\n"
                                        "hash1=F0CEFCA49926D00903CF57551D901ABE\n"
                                        "[Heretic]\n"
                                        "num=1\n"
                                        "ver0=1.3\n"
                                        "hash0=66D686B1ED6D35FF103F15DBD30E0341\n";

void WindowTest::SetUp()
{
    char pattern[] = "/tmp/corvane-gui-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    m_oldCwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(m_dir));
    m_log = std::make_unique<LogRecorder>();
}

void WindowTest::TearDown()
{
    if (m_frame)
        m_frame->Destroy();
    Yield();
    EXPECT_FALSE(m_frame) << "the window outlived its test";
    m_log.reset();
    wxSetWorkingDirectory(m_oldCwd);
    wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE);
}

void WindowTest::WriteFile(const wxString& name, const std::string& bytes)
{
    std::ofstream out(Path(name).fn_str(), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good());
}

wxString WindowTest::Path(const wxString& name) const
{
    return m_dir + "/" + name;
}

dlgMain* WindowTest::Open()
{
    m_frame = new dlgMain(nullptr);
    m_frame->Show();
    Yield();
    return m_frame;
}

wxWindow* WindowTest::FindByName(const char* name) const
{
    return m_frame ? m_frame->FindWindow(XRCID(name)) : nullptr;
}

void WindowTest::Click(const char* buttonName)
{
    wxButton* button = Find<wxButton>(buttonName);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->HandleWindowEvent(click);
}

void WindowTest::Yield()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}
