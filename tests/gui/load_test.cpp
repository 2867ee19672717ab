#include "dlg_main.h"
#include "expect_message_box.h"
#include "window_fixture.h"

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/filefn.h>
#include <wx/log.h>

namespace
{

using HashListLoad = WindowTest;

std::vector<wxString> Items(wxCheckListBox* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

TEST_F(HashListLoad, FillsBothListsSortedEachTextOnce)
{
    // Names and labels out of order, repeated, and differing only in case;
    // one version with no label, one game whose group is missing.
    WriteHashes("[Main]\n"
                "numsections=5\n"
                "section0=Heretic\n"
                "section1=Doom\n"
                "section2=DOOM\n"
                "section3=Chex Quest\n"
                "section4=Strife\n"
                "[Heretic]\n"
                "num=2\n"
                "ver0=Shareware 1.2\n"
                "hash0=AE779722390EC32FA37B0D361F7D82F8\n"
                "ver1=1.3\n"
                "hash1=66D686B1ED6D35FF103F15DBD30E0341\n"
                "[doom]\n"
                "num=3\n"
                "ver0=1.9\n"
                "hash0=1CD63C5DDFF1BF8CE844237F580E9CF3\n"
                "ver1=SHAREWARE 1.2\n"
                "hash1=30E3C2D0350B67BFBF47271970B74B2F\n"
                "hash2=00000000000000000000000000000000\n"
                "[Chex Quest]\n"
                "num=1\n"
                "ver0=1.9\n"
                "hash0=25485721882B050AFA96A56E5758DD52\n");
    Open();
    wxCheckListBox* names = Find<wxCheckListBox>("wxID_CLGAMENAME");
    wxCheckListBox* versions = Find<wxCheckListBox>("wxID_CLVERSION");
    ASSERT_TRUE(names && versions);
    EXPECT_EQ(Items(names), (std::vector<wxString>{"Chex Quest", "Doom", "Heretic", "Strife"}));
    EXPECT_EQ(Items(versions), (std::vector<wxString>{"", "1.3", "1.9", "Shareware 1.2"}));
    for (unsigned i = 0; i < names->GetCount(); ++i)
        EXPECT_FALSE(names->IsChecked(i));
    EXPECT_TRUE(m_log->Records().empty()) << m_log->Records().front().message;
    EXPECT_TRUE(m_frame && m_frame->IsShown());
}

struct FailingStart
{
    const char* what;
    const char* file; // nullptr: no hashes.ini at all
    std::vector<std::string> loaderErrors;
    bool folder = false; // hashes.ini is a folder
};

class FailingStartTest : public WindowTest, public testing::WithParamInterface<FailingStart>
{
};

TEST_P(FailingStartTest, LogsOnceShowsEmptyListsThenCloses)
{
    const FailingStart& c = GetParam();
    if (c.file)
        WriteHashes(c.file);
    if (c.folder)
    {
        ASSERT_TRUE(wxMkdir(Path("hashes.ini")));
    }
    m_frame = new dlgMain(nullptr);
    m_frame->Show();
    // Built and shown with empty lists, its close already requested.
    EXPECT_EQ(Find<wxCheckListBox>("wxID_CLGAMENAME")->GetCount(), 0u);
    EXPECT_EQ(Find<wxCheckListBox>("wxID_CLVERSION")->GetCount(), 0u);

    std::vector<std::string> loader;
    for (const LogRecorder::Record& r : m_log->Records())
        if (r.func == "LoadHashes")
        {
            EXPECT_EQ(r.level, wxLOG_Error);
            EXPECT_NE(r.file.find("src/dlg_main"), std::string::npos) << r.file;
            loader.push_back(r.message);
        }
    EXPECT_EQ(loader, c.loaderErrors);
    // Besides the loader's message, only the one about the file: why it
    // couldn't be opened.
    EXPECT_EQ(m_log->Errors().size(), loader.size() + (c.file ? 0 : 1));
    if (!c.file)
    {
        EXPECT_EQ(m_log->Errors().front().rfind("can't open file 'hashes.ini' (", 0), 0u)
            << m_log->Errors().front();
    }

    Yield();
    EXPECT_FALSE(m_frame) << "the window closes at the next idle time";
}

INSTANTIATE_TEST_SUITE_P(
    HashListLoad, FailingStartTest,
    testing::Values(
        FailingStart{"NoFile", nullptr, {"Error: Section [Main] does not exist!"}},
        FailingStart{"FolderNamedLikeTheList", nullptr, {"Error: Section [Main] does not exist!"}, true},
        FailingStart{"EmptyFile", "", {"Error: Section [Main] does not exist!"}},
        FailingStart{"NoMainGroup", "[Doom]\nnum=1\n", {"Error: Section [Main] does not exist!"}},
        FailingStart{
            "NoCount", "[Main]\nsection0=Doom\n", {"Error: No game sections exist or numsections is 0"}},
        FailingStart{"CountNotANumber",
                     "[Main]\nnumsections=2x\n",
                     {"Error: No game sections exist or numsections is 0"}}),
    [](const testing::TestParamInfo<FailingStart>& info) { return std::string(info.param.what); });

TEST_F(HashListLoad, CountOutOfBoundsIsRefusedNamingTheValue)
{
    WriteHashes("[Main]\nnumsections=-3\nsection0=Doom\n");
    Open();
    ASSERT_EQ(m_log->Errors().size(), 1u);
    EXPECT_NE(m_log->Errors()[0].find("-3"), std::string::npos) << m_log->Errors()[0];
    EXPECT_FALSE(m_frame);
}

// As the program runs: the toolkit's log box shows the message at the first
// idle time, and once it is closed the window is gone.
TEST_F(HashListLoad, FailingStartShowsTheLogBoxThenEnds)
{
    WriteHashes("[Doom]\nnum=1\n");
    wxLog::SetActiveTarget(new wxLogGui);
    m_frame = new dlgMain(nullptr);
    m_frame->Show();
    const wxString caption = wxTheApp->GetAppDisplayName() + " Error";
    wxTEST_DIALOG(Yield(),
                  ExpectMessageBox("Error: Section [Main] does not exist!", caption, wxOK | wxICON_ERROR));
    EXPECT_FALSE(m_frame) << "the window closes once the log box is gone";
    delete wxLog::SetActiveTarget(m_log.get());
}

} // namespace
