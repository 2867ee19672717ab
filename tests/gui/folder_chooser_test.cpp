// Add folder's chooser, the real GTK one driven as the player drives it, in a
// made-up home: a typed name of no folder makes no folder (it is refused with
// a box), a typed folder is checked, and nothing at all is written in the
// home: no recently-used.xbel, none of the chooser's settings.
//
// A program of its own: GLib reads where the home and its data and settings
// are once, when it starts, so they are set before main; and GSettings then
// keeps its values in a file of the home, where a write would show.

#include "dlg_game_files.h"
#include "wad_builder.h"
#include "window_fixture.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace
{

// The made-up home, before GTK starts.
const std::string kHome = []
{
    char pattern[] = "/tmp/corvane-home-XXXXXX";
    const std::string home = mkdtemp(pattern) ? pattern : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    return home;
}();

// Every file under the folder, with its size and time of change. (Folders
// aren't counted: in a home without them GTK makes the standard ones, empty,
// as soon as the chooser opens; a player's home has them all. Nor is what the
// desktop's services keep there: the accessibility bus's sockets, and the
// address D-Bus writes in .dbus when it starts a session bus of its own.)
std::map<std::string, std::string> Files(const wxString& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (auto entry = fs::recursive_directory_iterator(folder.utf8_string()); entry != fs::end(entry);
         ++entry)
    {
        if (entry->is_directory() && entry->path().filename() == ".dbus")
            entry.disable_recursion_pending();
        else if (entry->is_regular_file())
            files[entry->path().string()] =
                std::to_string(entry->file_size()) + " bytes, changed at " +
                std::to_string(entry->last_write_time().time_since_epoch().count());
    }
    return files;
}

GtkWidget* FindWidget(GtkWidget* widget, GType type)
{
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type))
        return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget))
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c && !found; c = c->next)
            found = FindWidget(GTK_WIDGET(c->data), type);
        g_list_free(children);
    }
    return found;
}

// The shown top-level window of that type, if any.
GtkWidget* Shown(GType type)
{
    GtkWidget* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            shown = GTK_WIDGET(w->data);
    g_list_free(windows);
    return shown;
}

// The player at the chooser, a step at a time while it runs: types a name
// of no folder and presses Enter, reads the box that refuses it and presses
// OK, then types the folder to check and presses Enter.
class Player
{
public:
    Player(wxString missing, wxString folder) : m_missing(std::move(missing)), m_folder(std::move(folder))
    {
        m_timer = g_timeout_add(20, &Player::Tick, this);
    }
    ~Player()
    {
        if (m_timer)
            g_source_remove(m_timer);
    }

    bool Done() const { return m_step == kDone; }
    wxString box;            // the refusal's text
    bool madeFolder = false; // the name typed was a folder once the box came

private:
    enum Step
    {
        kTypeMissing,
        kEnterMissing,
        kAnswerBox,
        kTypeFolder,
        kEnterFolder,
        kDone
    };

    static gboolean Tick(gpointer data)
    {
        Player* player = static_cast<Player*>(data);
        player->Act();
        if (player->m_step != kDone)
            return G_SOURCE_CONTINUE;
        player->m_timer = 0;
        return G_SOURCE_REMOVE;
    }

    void Type(GtkWidget* chooser, const wxString& path)
    {
        // Where Ctrl+L or a typed "/" puts the focus, with the path in it.
        GtkWidget* widget = FindWidget(chooser, GTK_TYPE_FILE_CHOOSER_WIDGET);
        g_signal_emit_by_name(widget, "location-popup", static_cast<const char*>(path.utf8_str()));
    }

    // Enter, pressed on the keyboard, once the path is in the focused entry
    // (perhaps completed: a folder's name gets its "/").
    bool Enter(GtkWidget* chooser, const wxString& path)
    {
        GtkWidget* focus = chooser ? gtk_window_get_focus(GTK_WINDOW(chooser)) : nullptr;
        if (!focus || !GTK_IS_ENTRY(focus) ||
            !wxString::FromUTF8(gtk_entry_get_text(GTK_ENTRY(focus))).StartsWith(path))
            return false;
        wxUIActionSimulator().Char(WXK_RETURN);
        return true;
    }

    void Act()
    {
        GtkWidget* chooser = Shown(GTK_TYPE_FILE_CHOOSER_DIALOG);
        GtkWidget* message = Shown(GTK_TYPE_MESSAGE_DIALOG);
        switch (m_step)
        {
        case kTypeMissing:
            if (chooser)
            {
                Type(chooser, m_missing);
                m_step = kEnterMissing;
            }
            break;
        case kEnterMissing:
            if (Enter(chooser, m_missing))
                m_step = kAnswerBox;
            break;
        case kAnswerBox:
            if (message)
            {
                gchar* text = nullptr;
                g_object_get(message, "text", &text, nullptr);
                box = wxString::FromUTF8(text);
                g_free(text);
                madeFolder = wxDirExists(m_missing);
                gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
                m_step = kTypeFolder;
            }
            break;
        case kTypeFolder:
            if (chooser && !message)
            {
                Type(chooser, m_folder);
                m_step = kEnterFolder;
            }
            break;
        case kEnterFolder:
            if (Enter(chooser, m_folder))
                m_step = kDone;
            break;
        case kDone:
            break;
        }
    }

    wxString m_missing, m_folder;
    Step m_step = kTypeMissing;
    guint m_timer = 0;
};

class FolderChooser : public WindowTest
{
};

TEST_F(FolderChooser, MakesNoFolderAndWritesNothing)
{
    ASSERT_FALSE(kHome.empty());
    const wxString home = wxString::FromUTF8(kHome);
    const wxString wads = home + "/wads";
    ASSERT_TRUE(wxMkdir(wads));
    WriteFile("game.wad", BuildWad("IWAD", MapLumps("MAP01")));
    ASSERT_TRUE(wxRenameFile(Path("game.wad"), wads + "/game.wad"));
    const std::map<std::string, std::string> before = Files(home);

    wxWeakRef<dlgGameFiles> window = new dlgGameFiles(nullptr, Catalogue::Make({}), {});
    window->Show();
    Yield();
    wxButton* add = nullptr;
    for (wxWindow* child : window->GetChildren().front()->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child))
            if (button->GetLabelText().StartsWith("Add folder"))
                add = button;
    ASSERT_NE(add, nullptr);

    {
        Player player(home + "/new folder", wads);
        // Returns once the chooser has closed.
        wxCommandEvent click(wxEVT_BUTTON, add->GetId());
        click.SetEventObject(add);
        add->HandleWindowEvent(click);
        EXPECT_TRUE(player.Done()) << "the chooser closed before the player was done";
        EXPECT_EQ(player.box, L"There is no folder \u201c" + home + L"/new folder\u201d.");
        EXPECT_FALSE(player.madeFolder) << "the chooser made the folder typed";
    }
    EXPECT_FALSE(wxDirExists(home + "/new folder"));

    // The folder typed is checked.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (window && (window->IsWorking() || window->RowCount() == 0) &&
           std::chrono::steady_clock::now() < end)
    {
        Yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(window);
    ASSERT_EQ(window->RowCount(), 1u);
    EXPECT_EQ(window->CellText(0, 3), "game.wad");
    EXPECT_EQ(window->CellText(0, 5), "chosen folder");

    // Nothing recorded: not in the recent files' list, whose writes come a
    // quarter of a second later, nor, once that has passed, on the disk.
    GList* recent = gtk_recent_manager_get_items(gtk_recent_manager_get_default());
    EXPECT_EQ(recent, nullptr) << gtk_recent_info_get_uri(static_cast<GtkRecentInfo*>(recent->data));
    g_list_free_full(recent, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
    const auto written = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < written)
    {
        Yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Files(home), before);
    window->Destroy();
    Yield();
    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
}

} // namespace
