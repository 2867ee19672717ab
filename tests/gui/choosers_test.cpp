// The system's choosers, the real GTK ones driven as the player drives them,
// in a made-up home on a desktop of the test's own (a session bus, dconf
// behind GSettings, as a desktop has them): Add folder's, where a typed name
// of no folder makes no folder (it is refused with a box) and a typed folder
// is checked; and Browse's, where a typed name of no file is refused and a
// typed file is chosen and checked. Nothing at all is written in the home:
// no recently-used.xbel, none of the choosers' settings (dconf's user file).
//
// A program of its own: GLib reads where the home and its data and settings
// are once, when it starts, so they are set before main, and the session bus
// is started then too, so that dconf's service, which the bus starts on the
// first write, writes in the made-up home.

#include "digest.h"
#include "dlg_game_files.h"
#include "dlg_main.h"
#include "gtk_dialog_watch.h"
#include "gtk_dialogs.h"
#include "memory_source.h"
#include "wad_builder.h"
#include "window_fixture.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/uiaction.h>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace
{

// The made-up home and the desktop's session bus, before GTK starts; the bus
// ends with the program.
struct Desktop
{
    Desktop()
    {
        char pattern[] = "/tmp/corvane-home-XXXXXX";
        home = mkdtemp(pattern) ? pattern : "";
        char runtimePattern[] = "/tmp/corvane-runtime-XXXXXX";
        runtime = mkdtemp(runtimePattern) ? runtimePattern : "";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        // Where dconf keeps what isn't the player's, as a desktop's is.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("GSETTINGS_BACKEND", "dconf", 1);
        setenv("NO_AT_BRIDGE", "1", 1); // no screen reader's bus to start
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char address[1024] = {}, pid[32] = {};
        if (out && fgets(address, sizeof address, out) && fgets(pid, sizeof pid, out))
        {
            address[strcspn(address, "\n")] = '\0';
            setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
            bus = atoi(pid);
        }
        if (out)
            pclose(out);
    }
    ~Desktop()
    {
        if (bus > 0)
            EndBus();
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
        std::filesystem::remove_all(home, ignored);
    }

    void EndBus()
    {
        // GLib would end the program when the bus goes from under its link.
        if (GDBusConnection* link = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))
        {
            g_dbus_connection_set_exit_on_close(link, FALSE);
            g_object_unref(link);
        }
        kill(bus, SIGTERM);
    }

    std::string home, runtime;
    pid_t bus = 0;
};
const Desktop kDesktop;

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
    bool gaveUp = false;     // a step waited in vain, and the player cancelled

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
        // Without a window manager the keys go to the window under the
        // pointer, wherever an earlier test left it.
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(chooser), &x, &y);
        wxUIActionSimulator sim;
        sim.MouseMove(x + gtk_widget_get_allocated_width(chooser) / 2,
                      y + gtk_widget_get_allocated_height(chooser) / 2);
        sim.Char(WXK_RETURN);
        return true;
    }

    void Act()
    {
        GtkWidget* chooser = Shown(GTK_TYPE_FILE_CHOOSER_DIALOG);
        GtkWidget* message = Shown(GTK_TYPE_MESSAGE_DIALOG);
        // A chooser that never asks what this one should fails the test
        // rather than hanging it.
        if (std::chrono::steady_clock::now() > m_deadline)
        {
            for (GtkWidget* dialog : {message, chooser})
                if (dialog)
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            gaveUp = true;
            m_step = kDone;
            return;
        }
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

    GtkDialogWatch::Expected m_driving;
    wxString m_missing, m_folder;
    Step m_step = kTypeMissing;
    const std::chrono::steady_clock::time_point m_deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(30);
    guint m_timer = 0;
};

class Choosers : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_FALSE(kDesktop.home.empty());
        ASSERT_GT(kDesktop.bus, 0) << "no session bus (dbus-daemon)";
        // Else GSettings keeps its values in memory, and a write wouldn't show.
        GSettingsBackend* backend = g_settings_backend_get_default();
        EXPECT_STREQ(G_OBJECT_TYPE_NAME(backend), "DConfSettingsBackend");
        g_object_unref(backend);
    }

    // Nothing recorded: not in the recent files' list, whose writes come a
    // quarter of a second later, nor, once that has passed, on the disk.
    void ExpectNothingWritten(const wxString& home, const std::map<std::string, std::string>& before)
    {
        GList* recent = gtk_recent_manager_get_items(gtk_recent_manager_get_default());
        EXPECT_EQ(recent, nullptr) << gtk_recent_info_get_uri(static_cast<GtkRecentInfo*>(recent->data));
        g_list_free_full(recent, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
        const auto written = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < written)
        {
            Yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        g_settings_sync(); // until dconf's service has written what it was sent
        EXPECT_EQ(Files(home), before);
    }
};

TEST_F(Choosers, AddFolderMakesNoFolderAndWritesNothing)
{
    const wxString home = wxString::FromUTF8(kDesktop.home);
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
        EXPECT_FALSE(player.gaveUp) << "the chooser didn't do as the player asked";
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

    ExpectNothingWritten(home, before);
    window->Destroy();
    Yield();
    wxFileName::Rmdir(wads, wxPATH_RMDIR_RECURSIVE);
}

// Browse: the file typed is chosen (a name of no file refused first), its
// folder becomes the working directory and Check ticks it; nothing is written.
TEST_F(Choosers, BrowseChoosesAFileAndWritesNothing)
{
    const std::string wad = BuildWad("IWAD", MapLumps("MAP01"));
    MemorySource source(wad.data(), wad.size());
    WriteHashes("[Main]\nnumsections=1\nsection0=Test Game\n[Test Game]\nnum=1\nver0=1.0\nhash0=" +
                ReadDigests(source, Digests::Md5).md5.utf8_string() + "\n");
    const wxString home = wxString::FromUTF8(kDesktop.home);
    const wxString wads = home + "/iwads";
    ASSERT_TRUE(wxMkdir(wads));
    WriteFile("GAME.WAD", wad);
    ASSERT_TRUE(wxRenameFile(Path("GAME.WAD"), wads + "/GAME.WAD"));
    const std::map<std::string, std::string> before = Files(home);

    Open();
    wxFilePickerCtrl* picker = Find<wxFilePickerCtrl>("wxID_FPWADFILE");
    ASSERT_NE(picker, nullptr);
    wxWindow* button = picker->GetPickerCtrl();
    {
        Player player(wads + "/none.wad", wads + "/GAME.WAD");
        // Returns once the chooser has closed.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->HandleWindowEvent(click);
        EXPECT_TRUE(player.Done()) << "the chooser closed before the player was done";
        EXPECT_FALSE(player.gaveUp) << "the chooser didn't do as the player asked";
        EXPECT_EQ(player.box, L"There is no file \u201c" + wads + L"/none.wad\u201d.");
    }
    EXPECT_EQ(picker->GetPath(), wads + "/GAME.WAD");
    EXPECT_EQ(picker->GetTextCtrl()->GetValue(), wads + "/GAME.WAD");
    EXPECT_EQ(wxGetCwd(), wads);

    Click("wxID_BUFILECHECK");
    wxCheckListBox* names = Find<wxCheckListBox>("wxID_CLGAMENAME");
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->IsChecked(names->FindString("Test Game")));
    EXPECT_TRUE(m_log->Errors().empty());

    ExpectNothingWritten(home, before);
    wxFileName::Rmdir(wads, wxPATH_RMDIR_RECURSIVE);
}

} // namespace
