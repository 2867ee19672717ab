// The dialog of the places a search looked in, at a collector's scale: the
// places of a thousand Steam libraries open on the screen with OK in sight,
// those not on this computer under one closed line that opens on a click, and
// still on the screen; Escape closes it; the texts come in the order given.

#include "dlg_places.h"
#include "window_fixture.h"

#include <wx/button.h>
#include <wx/collpane.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace
{

// The places of Steam libraries as the game-files window shows them, "label
// (folder)": those of one game in each library, or of all the others.
std::vector<wxString> SteamPlaces(size_t libraries, bool firstGame)
{
    const char* const games[] = {"Ultimate Doom/base",
                                 "Ultimate Doom/base/doom2",
                                 "Ultimate Doom/rerelease",
                                 "Doom 2/base",
                                 "Doom 2/masterbase",
                                 "Final Doom/base",
                                 "Heretic/base",
                                 "Hexen/base",
                                 "Strife"};
    std::vector<wxString> places;
    for (size_t n = 0; n < libraries; ++n)
    {
        const wxString library = wxString::Format("/media/collector/disk %zu/SteamLibrary", n);
        for (size_t g = firstGame ? 0 : 1; g < (firstGame ? 1 : std::size(games)); ++g)
            places.push_back("Steam library: " + wxString(games[g]).BeforeFirst('/') + " (" + library +
                             "/steamapps/common/" + games[g] + ")");
    }
    return places;
}

std::vector<wxString> Texts(const wxListBox* list)
{
    std::vector<wxString> texts;
    for (unsigned n = 0; list && n < list->GetCount(); ++n)
        texts.push_back(list->GetString(n));
    return texts;
}

// The line of the places not on this computer, as the pane shows it (the
// toolkit's GetLabel gives nothing on GTK).
wxString Line(const wxCollapsiblePane* pane)
{
    return wxString::FromUTF8(gtk_expander_get_label(GTK_EXPANDER(pane->GetHandle())));
}

wxString Heading(const dlgPlaces& dialog)
{
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            return text->GetLabel();
    return wxString();
}

class Places : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_parent = new wxFrame(nullptr, wxID_ANY, "Game files - Corvane");
        m_parent->Show();
        Yield();
    }

    void TearDown() override
    {
        if (m_parent)
            m_parent->Destroy();
        WindowTest::TearDown();
    }

    // The dialog on the screen, its OK button in sight, every edge within the
    // screen's work area.
    static void ExpectOnScreen(const dlgPlaces& dialog)
    {
        const wxRect area = wxDisplay(&dialog).GetClientArea();
        const wxRect rect = dialog.GetScreenRect();
        EXPECT_TRUE(area.Contains(rect))
            << "the dialog at " << rect.x << "," << rect.y << " is " << rect.width << "x" << rect.height
            << " on a screen of " << area.width << "x" << area.height;
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->IsShownOnScreen());
        EXPECT_TRUE(rect.Contains(ok->GetScreenRect())) << "OK is off the dialog";
    }

    // A real click near the top left corner of the window.
    static void ClickInto(wxWindow* window)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(window->GetScreenRect().GetLeftTop() + wxPoint(8, 8));
        Yield();
        sim.MouseClick();
        Yield();
    }

    wxWeakRef<wxFrame> m_parent;
};

TEST_F(Places, AThousandSteamLibrariesFitTheScreen)
{
    // A thousand libraries and the Steam root: in each one game's folder is
    // there, some thirty thousand others are not.
    const std::vector<wxString> looked = SteamPlaces(1001, true);
    const std::vector<wxString> missing = SteamPlaces(1001, false);
    dlgPlaces dialog(m_parent, looked, missing);
    dialog.Show();
    Yield();

    ExpectOnScreen(dialog);
    EXPECT_EQ(Heading(dialog), "Places where games are installed, looked in:");
    EXPECT_EQ(Texts(dialog.Looked()), looked);
    ASSERT_NE(dialog.MissingPane(), nullptr);
    EXPECT_TRUE(dialog.MissingPane()->IsCollapsed());
    EXPECT_EQ(Line(dialog.MissingPane()), "Not on this computer: 8,008 places");
    EXPECT_EQ(Texts(dialog.Missing()), missing);
    EXPECT_GE(dialog.Looked()->GetSize().y, 3 * dialog.GetCharHeight()) << "the list has room for rows";

    // Opened by a click on its line, the missing places show, and the dialog
    // still keeps to the screen.
    ClickInto(dialog.MissingPane());
    EXPECT_TRUE(dialog.MissingPane()->IsExpanded());
    EXPECT_TRUE(dialog.Missing()->IsShownOnScreen());
    EXPECT_GE(dialog.Missing()->GetSize().y, 3 * dialog.GetCharHeight());
    ExpectOnScreen(dialog);

    // Escape closes it, wherever the focus is.
    ClickInto(dialog.Looked());
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    Yield();
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(Places, WhatFewPlacesShow)
{
    const std::vector<wxString> two = {"/usr/share/games/doom (distribution)", "/home/me/wads (DOOMWADDIR)"};
    const std::vector<wxString> one = {"/usr/local/share/games/doom (distribution)"};
    std::vector<wxString> many;
    for (int n = 0; n < 1234; ++n)
        many.push_back(wxString::Format("/mnt/disk%d/doom (DOOMWADPATH)", n));
    struct Case
    {
        const char* name;
        std::vector<wxString> looked, missing;
        const char* heading;
        const char* missingLine; // null: no such line
    } cases[] = {
        {"every place there", two, {}, "Places where games are installed, looked in:", nullptr},
        {"none there",
         {},
         one,
         "None of the places where games are installed is on this computer.",
         "Not on this computer: 1 place"},
        {"some there", one, many,
         "Places where games are installed, looked in:", "Not on this computer: 1,234 places"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dlgPlaces dialog(m_parent, c.looked, c.missing);
        dialog.Show();
        Yield();
        ExpectOnScreen(dialog);
        EXPECT_EQ(Heading(dialog), c.heading);
        EXPECT_EQ(Texts(dialog.Looked()), c.looked) << "in the order of the search";
        EXPECT_EQ(dialog.Looked() != nullptr, !c.looked.empty());
        EXPECT_EQ(Texts(dialog.Missing()), c.missing);
        ASSERT_EQ(dialog.MissingPane() != nullptr, c.missingLine != nullptr);
        if (c.missingLine)
        {
            EXPECT_EQ(Line(dialog.MissingPane()), c.missingLine);
            EXPECT_TRUE(dialog.MissingPane()->IsCollapsed());
        }
    }
}

} // namespace
