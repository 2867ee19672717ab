#include "assert_guard.h"
#include "dlg_main.h"
#include "expect_message_box.h"
#include "gtk_dialog_watch.h"
#include "gtk_dialogs.h"
#include "interface_resources.h"
#include "window_fixture.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <gtest/gtest-spi.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using MainWindow = WindowTest;

TEST_F(MainWindow, TitleStyleAndPlacement)
{
    WriteHashes();
    dlgMain* frame = Open();
    EXPECT_EQ(frame->GetTitle(), "Corvane - by Greyfen Software");

    const long style = frame->GetWindowStyleFlag();
    for (long flag : {wxCAPTION, wxCLOSE_BOX, wxMINIMIZE_BOX, wxSYSTEM_MENU, wxTAB_TRAVERSAL})
        EXPECT_TRUE(style & flag) << "missing style " << flag;
    EXPECT_FALSE(style & wxRESIZE_BORDER) << "the window must not be resizable";
    EXPECT_FALSE(style & wxMAXIMIZE_BOX) << "the window must not be maximisable";
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(240, 240, 240));

    // Centred on its display, and sized to what the layout needs.
    const wxRect screen = wxDisplay(frame).GetClientArea();
    const wxRect rect = frame->GetRect();
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 1);
    EXPECT_NEAR(rect.y + rect.height / 2, screen.y + screen.height / 2, 1);
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
}

TEST_F(MainWindow, EveryNamedControlHasItsClass)
{
    WriteHashes();
    Open();
    const std::pair<const char*, wxClassInfo*> controls[] = {
        {"wxID_FPWADFILE", wxCLASSINFO(wxFilePickerCtrl)},
        {"wxID_BUFILECHECK", wxCLASSINFO(wxButton)},
        {"wxID_CLGAMENAME", wxCLASSINFO(wxCheckListBox)},
        {"wxID_CLVERSION", wxCLASSINFO(wxCheckListBox)},
        {"wxID_BUABOUT", wxCLASSINFO(wxButton)},
        {"m_splitter1", wxCLASSINFO(wxSplitterWindow)},
        {"m_panel1", wxCLASSINFO(wxPanel)},
        {"m_panel2", wxCLASSINFO(wxPanel)},
        {"m_staticText1", wxCLASSINFO(wxStaticText)},
        {"m_staticText2", wxCLASSINFO(wxStaticText)},
        {"m_staticText3", wxCLASSINFO(wxStaticText)},
        {"m_hyperlink1", wxCLASSINFO(wxHyperlinkCtrl)},
        {"m_hyperlink2", wxCLASSINFO(wxHyperlinkCtrl)},
    };
    for (const auto& [name, classInfo] : controls)
    {
        wxWindow* window = FindByName(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(window->IsKindOf(classInfo))
            << name << " is a " << window->GetClassInfo()->GetClassName();
        EXPECT_EQ(window->GetName(), name);
    }
}

// Every static box of the window, top to bottom.
std::vector<wxString> BoxLabels(wxWindow* frame)
{
    std::vector<std::pair<int, wxString>> boxes;
    std::function<void(wxWindow*)> walk = [&](wxWindow* w)
    {
        if (auto* box = dynamic_cast<wxStaticBox*>(w))
            boxes.emplace_back(box->GetScreenPosition().y, box->GetLabelText());
        for (wxWindow* child : w->GetChildren())
            walk(child);
    };
    walk(frame);
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<wxString> labels;
    for (const auto& box : boxes)
        labels.push_back(box.second);
    return labels;
}

TEST_F(MainWindow, LayoutTexts)
{
    WriteHashes();
    dlgMain* frame = Open();
    EXPECT_EQ(BoxLabels(frame), (std::vector<wxString>{"Select IWAD File", "Result", "Help and Links"}));
    EXPECT_EQ(frame->GetDefaultItem(), nullptr) << "neither button is the default one";

    const std::pair<const char*, const char*> buttons[] = {{"wxID_BUFILECHECK", "Check"},
                                                           {"wxID_BUABOUT", "About"}};
    for (const auto& [name, text] : buttons)
    {
        wxButton* button = Find<wxButton>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLabelText(), text);
        EXPECT_EQ(button->GetLabel(), wxString("&") + text) << "the first letter is the mnemonic";
    }

    const std::pair<const char*, const char*> texts[] = {
        {"m_staticText1", "Game Name"},
        {"m_staticText2", "Version"},
        {"m_staticText3", "Note: Some IWADs from disk/patched versions of the games may report\n"
                          "as not being correct, that doesn't mean the IWAD is bad (it may very well\n"
                          "run with intended sourceport!) it just means I have not got around to\n"
                          "adding support for it yet.\n"},
    };
    for (const auto& [name, text] : texts)
    {
        wxStaticText* label = Find<wxStaticText>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel().utf8_string(), text);
    }

    const std::pair<const char*, const char*> links[] = {{"m_hyperlink2", "Corvane Site"},
                                                         {"m_hyperlink1", "Greyfen Website"}};
    for (const auto& [name, text] : links)
    {
        wxHyperlinkCtrl* link = Find<wxHyperlinkCtrl>(name);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetLabel(), text);
        EXPECT_TRUE(link->GetURL().StartsWith("https://")) << link->GetURL();
    }
    // Links at the left, About at the right edge of its box.
    EXPECT_LT(Find<wxHyperlinkCtrl>("m_hyperlink2")->GetPosition().x,
              Find<wxHyperlinkCtrl>("m_hyperlink1")->GetPosition().x);
    EXPECT_GT(Find<wxButton>("wxID_BUABOUT")->GetScreenRect().GetRight(),
              frame->GetScreenRect().GetRight() - 30);
}

TEST_F(MainWindow, SplitterAndLists)
{
    WriteHashes();
    Open();
    wxSplitterWindow* splitter = Find<wxSplitterWindow>("m_splitter1");
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetSashPosition(), 250);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetMinimumPaneSize(), 1);
    EXPECT_DOUBLE_EQ(splitter->GetSashGravity(), 1.0);
    EXPECT_TRUE(splitter->HasFlag(wxSP_3D));
    EXPECT_EQ(splitter->GetWindow1(), FindByName("m_panel2"));
    EXPECT_EQ(splitter->GetWindow2(), FindByName("m_panel1"));

    wxCheckListBox* names = Find<wxCheckListBox>("wxID_CLGAMENAME");
    wxCheckListBox* versions = Find<wxCheckListBox>("wxID_CLVERSION");
    ASSERT_TRUE(names && versions);
    EXPECT_TRUE(names->HasFlag(wxLB_SORT));
    EXPECT_TRUE(versions->HasFlag(wxLB_SORT));
    EXPECT_TRUE(versions->HasFlag(wxLB_ALWAYS_SB));
    EXPECT_GE(versions->GetSize().x, 100);
    EXPECT_GE(versions->GetSize().y, 300);
    // The game list fills its pane, the version list its pane's width.
    EXPECT_GT(names->GetSize().x, 200);
}

TEST_F(MainWindow, FilePickerOpensTheIwadDialog)
{
    WriteHashes();
    Open();
    wxFilePickerCtrl* picker = Find<wxFilePickerCtrl>("wxID_FPWADFILE");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->GetPath().empty());
    for (long flag : {wxFLP_CHANGE_DIR, wxFLP_FILE_MUST_EXIST, wxFLP_OPEN, wxFLP_USE_TEXTCTRL})
        EXPECT_TRUE(picker->HasFlag(flag)) << "missing picker style " << flag;
    ASSERT_NE(picker->GetTextCtrl(), nullptr);

    // Its button opens the system's chooser with the layout's title and
    // filter (names match it in any case: a store installs DOOM2.WAD), on the
    // path in the field or else in the working directory. Cancel changes
    // nothing.
    struct Seen
    {
        bool fileWanted = false;
        int ticks = 0;
        std::string title, filter, folder, file;
        GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_SAVE;
        std::vector<std::string> listed;
    };
    const auto look = +[](gpointer data) -> gboolean
    {
        GtkWidget* dialog = Shown(GTK_TYPE_FILE_CHOOSER_DIALOG);
        if (!dialog)
            return G_SOURCE_CONTINUE;
        Seen& seen = *static_cast<Seen*>(data);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // The chooser goes to its folder, and selects the file, once it has
        // read the folder.
        gchar* folder = gtk_file_chooser_get_current_folder(chooser);
        gchar* file = gtk_file_chooser_get_filename(chooser);
        const bool ready = folder && (file || !seen.fileWanted);
        g_free(folder);
        g_free(file);
        if (!ready && ++seen.ticks < 250)
            return G_SOURCE_CONTINUE;
        seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
        seen.action = gtk_file_chooser_get_action(chooser);
        GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
        seen.filter = filter ? gtk_file_filter_get_name(filter) : "";
        for (const char* name : {"doom2.wad", "DOOM2.WAD", "Doom.Wad", "doom2.wad.txt", "readme.txt"})
        {
            GtkFileFilterInfo info{};
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = name;
            if (filter && gtk_file_filter_filter(filter, &info))
                seen.listed.push_back(name);
        }
        for (auto [text, got] : {std::pair{&seen.folder, gtk_file_chooser_get_current_folder(chooser)},
                                 std::pair{&seen.file, gtk_file_chooser_get_filename(chooser)}})
        {
            *text = got ? got : "";
            g_free(got);
        }
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    };
    wxWindow* button = picker->GetPickerCtrl();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(wxMkdir(Path("wads")));
    WriteFile("wads/DOOM2.WAD", "x");
    for (const wxString& path : {wxString(), Path("wads/DOOM2.WAD")})
    {
        SCOPED_TRACE(path.utf8_string());
        picker->SetPath(path);
        GtkDialogWatch::Expected driven;
        Seen seen;
        seen.fileWanted = !path.empty();
        const guint timer = g_timeout_add(20, look, &seen);
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->HandleWindowEvent(click); // returns once the chooser has closed
        if (seen.title.empty())
            g_source_remove(timer);
        EXPECT_EQ(seen.title, "Select IWAD File");
        EXPECT_EQ(seen.action, GTK_FILE_CHOOSER_ACTION_OPEN);
        EXPECT_EQ(seen.filter, "Files (*.wad)");
        EXPECT_EQ(seen.listed, (std::vector<std::string>{"doom2.wad", "DOOM2.WAD", "Doom.Wad"}));
        EXPECT_EQ(seen.folder, (path.empty() ? m_dir : Path("wads")).utf8_string());
        if (!path.empty())
        {
            EXPECT_EQ(seen.file, path.utf8_string()) << "the file isn't selected";
        }
        EXPECT_EQ(picker->GetPath(), path);
    }
}

// The line under the lists wraps to the window's width in a few lines at
// most: a note of 3,100 characters is cut with "…" at the third and given
// whole in its tooltip, drawn over nothing, and the window, grown by those
// lines, is its own size again once a check has no note.
TEST_F(MainWindow, ALongNoteKeepsTheLayout)
{
    wxString note;
    for (int word = 0; note.size() < 3100; ++word)
        note += wxString::Format("word%d ", word);
    note.Trim();
    // The digests of "a" and "b".
    WriteHashes("[Main]\nnumsections=1\nsection0=Doom II\n[Doom II]\nnum=3\n"
                "ver0=1.666\nhash0=0cc175b9c0f1b6a831c399e269772661\nrole0=outdated\nnote0=" +
                note.utf8_string() +
                "\nver1=1.9\nhash1=92eb5ffee6ae2fec3ad71c777531578f\n"
                "ver2=1.8\nhash2=4a8a08f09d37b73795649038408b5f33\nrole2=outdated\nnote2=Patch it.\n");
    WriteFile("long.wad", "a");
    WriteFile("none.wad", "b");
    WriteFile("short.wad", "c");
    dlgMain* frame = Open();
    wxStaticText* line = Find<wxStaticText>("wxID_STNOTE");
    wxFilePickerCtrl* picker = Find<wxFilePickerCtrl>("wxID_FPWADFILE");
    ASSERT_TRUE(line && picker);
    const auto check = [&](const char* file)
    {
        picker->SetPath(Path(file));
        Click("wxID_BUFILECHECK");
        Yield();
    };
    const wxSize before = frame->GetSize();
    const int lineHeight = line->GetCharHeight();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        check("long.wad");
        ASSERT_TRUE(line->IsShown());
        const wxString shown = line->GetLabelText();
        EXPECT_LE(wxSplit(shown, '\n', '\0').size(), 3u) << shown;
        EXPECT_TRUE(shown.EndsWith(L"\u2026")) << shown;
        EXPECT_TRUE(shown.StartsWith("Doom II 1.666: word0 word1 ")) << shown;
        EXPECT_EQ(line->GetToolTipText(), "Doom II 1.666: " + note);
        EXPECT_EQ(atk_object_get_name(gtk_widget_get_accessible(line->GetHandle())),
                  ("Doom II 1.666: " + note).utf8_string())
            << "a screen reader isn't given the whole note";
        EXPECT_EQ(frame->GetSize().GetWidth(), before.GetWidth());
        EXPECT_GT(frame->GetSize().GetHeight(), before.GetHeight());
        EXPECT_LE(frame->GetSize().GetHeight(), before.GetHeight() + 4 * lineHeight);
        // The line sits below the lists and above the rest, all in the window.
        const wxRect rect = line->GetScreenRect();
        EXPECT_LE(rect.GetBottom() - rect.GetTop(), 4 * lineHeight);
        for (const char* name :
             {"m_splitter1", "m_staticText3", "m_hyperlink1", "m_hyperlink2", "wxID_BUABOUT"})
        {
            wxWindow* other = FindByName(name);
            ASSERT_NE(other, nullptr) << name;
            EXPECT_FALSE(rect.Intersects(other->GetScreenRect())) << name << " is under the note";
            EXPECT_LE(other->GetScreenRect().GetBottom(),
                      frame->ClientToScreen(wxPoint(0, frame->GetClientSize().GetHeight())).y)
                << name << " is out of the window";
        }

        // A short note: one line, whole, without a tooltip; the window only
        // as tall as it needs.
        check("short.wad");
        ASSERT_TRUE(line->IsShown());
        EXPECT_EQ(line->GetLabelText(), "Doom II 1.8: Patch it.");
        EXPECT_EQ(line->GetToolTipText(), "");
        EXPECT_EQ(frame->GetSize().GetWidth(), before.GetWidth());
        EXPECT_LE(frame->GetSize().GetHeight(), before.GetHeight() + 2 * lineHeight);

        check("none.wad");
        EXPECT_FALSE(line->IsShown());
        EXPECT_EQ(frame->GetSize(), before) << "the window kept the note's room";
    }
    EXPECT_TRUE(m_log->Errors().empty());
}

TEST_F(MainWindow, AboutBox)
{
    WriteHashes();
    Open();
    const wxString text = "Corvane 2.2 by Greyfen Software\n"
                          "==============================\n"
                          "\n"
                          "Credits\n"
                          "---------\n"
                          "Id Software - For all the (Doom) games they've released\n"
                          "All the people who gave me md5 hashes\n"
                          "Greyfen Software - The service of web hosting\n"
                          "wxWidgets - Crossplatform development only comes in 1 flavour";
    // wxMessageBox adds the information icon to a style without one.
    wxTEST_DIALOG(Click("wxID_BUABOUT"),
                  ExpectMessageBox(text, "About Corvane", wxOK | wxCENTRE | wxICON_INFORMATION));
    EXPECT_TRUE(m_frame && m_frame->IsShown()) << "the window stays after the box";
    EXPECT_TRUE(m_log->Errors().empty());
}

TEST_F(MainWindow, IconIs32By32)
{
    WriteHashes();
    dlgMain* frame = Open();
    const wxIconBundle& icons = frame->GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 1u);
    const wxIcon icon = icons.GetIconByIndex(0);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_EQ(icon.GetHeight(), 32);
}

// The harness itself: a dialog that no test expects fails that test at once.
dlgMain* g_frameForHarnessTest = nullptr;

TEST_F(MainWindow, UnexpectedDialogFailsTheTestWithoutWaiting)
{
    WriteHashes();
    g_frameForHarnessTest = Open();
    EXPECT_NONFATAL_FAILURE(
        {
            wxCommandEvent click(wxEVT_BUTTON, XRCID("wxID_BUABOUT"));
            g_frameForHarnessTest->HandleWindowEvent(click);
        },
        "unexpected dialog: About Corvane");
}

TEST_F(MainWindow, UnexpectedChooserFailsTheTestWithoutWaiting)
{
    WriteHashes();
    g_frameForHarnessTest = Open();
    EXPECT_NONFATAL_FAILURE(
        {
            wxWindow* button =
                XRCCTRL(*g_frameForHarnessTest, "wxID_FPWADFILE", wxFilePickerCtrl)->GetPickerCtrl();
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->HandleWindowEvent(click); // returns once the chooser is cancelled
        },
        "unexpected dialog: Select IWAD File");
}

TEST_F(MainWindow, AssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            try
            {
                wxFAIL_MSG("deliberate");
            }
            catch (const ToolkitAssertion&)
            {
            }
        },
        "deliberate");
}

} // namespace
