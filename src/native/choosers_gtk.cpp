#include "choosers.h"

#include "native.h"

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/toplevel.h>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>

namespace
{

// The response of the Open button. GtkFileChooserDialog hands its stock
// accept responses to the chooser first, which then makes the folder a typed
// name names, whatever its create-folders says, and adds the choice to the
// recently used files (recently-used.xbel). A response of our own goes past
// both; the choice is checked here instead. (Turning recent files off in
// GtkSettings is no way out: the recent-files list then writes itself empty,
// which would wipe the player's history.)
constexpr gint kOpen = 1;

// The chooser saves its view and its size in GSettings (dconf on a desktop)
// each time it closes. GTK 3 takes those settings from the screen's
// GtkSettings under this name, making them when they aren't there: given
// settings of our own in memory, seeded with the player's, it opens as the
// player left it and keeps nothing of ours.
void KeepChooserSettingsInMemory(GtkWidget* chooser)
{
    static const char* const kSchema = "org.gtk.Settings.FileChooser";
    static const char* const kOurs = "corvane-in-memory";
    GObject* screen = G_OBJECT(gtk_widget_get_settings(chooser));
    const GQuark name = g_quark_from_static_string("-gtk-file-chooser-settings");
    GSettings* current = static_cast<GSettings*>(g_object_get_qdata(screen, name));
    if (current && g_object_get_data(G_OBJECT(current), kOurs))
        return;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
    if (!schema)
        return;
    GSettings* player =
        current ? G_SETTINGS(g_object_ref(current)) : g_settings_new_full(schema, nullptr, nullptr);
    GSettingsBackend* memory = g_memory_settings_backend_new();
    GSettings* ours = g_settings_new_full(schema, memory, nullptr);
    gchar** keys = g_settings_schema_list_keys(schema);
    for (gchar** key = keys; *key; ++key)
    {
        GVariant* value = g_settings_get_value(player, *key);
        g_settings_set_value(ours, *key, value);
        g_variant_unref(value);
    }
    g_strfreev(keys);
    g_settings_delay(ours); // as GTK's own are
    g_object_set_data(G_OBJECT(ours), kOurs, GINT_TO_POINTER(1));
    g_object_set_qdata_full(screen, name, ours, g_object_unref);
    g_object_unref(memory);
    g_object_unref(player);
    g_settings_schema_unref(schema);
}

// Says that the name chosen is no file or folder ("There is no folder
// \u201c%s\u201d."), and waits for OK.
void NoSuch(GtkWindow* chooser, const char* format, const char* path)
{
    gchar* shown = g_filename_display_name(path);
    GtkWidget* box =
        gtk_message_dialog_new(chooser, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, format, shown);
    gtk_window_set_title(GTK_WINDOW(box), "Corvane");
    g_free(shown);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

// A modal chooser over the parent's window, with Cancel and our own Open.
GtkWidget* NewChooser(wxWindow* parent, const wxString& title, GtkFileChooserAction action)
{
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    GtkWindow* owner = top && top->GetHandle() ? GTK_WINDOW(top->GetHandle()) : nullptr;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.utf8_str(), owner, action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Open", kOpen, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kOpen);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), FALSE); // no New Folder button
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    KeepChooserSettingsInMemory(dialog);
    return dialog;
}

// A pattern that matches its names in any case of letters: GTK's patterns
// heed case, and a store installs DOOM2.WAD.
wxString AnyCase(const wxString& pattern)
{
    wxString any;
    for (const wxUniChar c : pattern)
        if (wxIsalpha(c) && wxTolower(c) != wxToupper(c))
            any << '[' << wxString(wxTolower(c)) << wxString(wxToupper(c)) << ']';
        else
            any << c;
    return any;
}

} // namespace

wxString ChooseFolder(wxWindow* parent, const wxString& title)
{
    GtkWidget* dialog = NewChooser(parent, title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    wxString chosen;
    while (chosen.empty() && gtk_dialog_run(GTK_DIALOG(dialog)) == kOpen)
    {
        // The folder selected, the one typed, or else the one shown.
        gchar* path = gtk_file_chooser_get_filename(chooser);
        if (path && g_file_test(path, G_FILE_TEST_IS_DIR))
            chosen = ToWx(std::filesystem::path(path));
        else if (path)
            NoSuch(GTK_WINDOW(dialog), "There is no folder \u201c%s\u201d.", path);
        else
            gtk_widget_error_bell(dialog);
        g_free(path);
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

wxString ChooseFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& start)
{
    GtkWidget* dialog = NewChooser(parent, title, GTK_FILE_CHOOSER_ACTION_OPEN);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    wxArrayString names, patterns;
    wxParseCommonDialogsFilter(wildcard, names, patterns);
    for (size_t i = 0; i < names.size() && i < patterns.size(); ++i)
    {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, names[i].utf8_str());
        for (const wxString& pattern : wxSplit(patterns[i], ';', '\0'))
            gtk_file_filter_add_pattern(filter, AnyCase(pattern).utf8_str());
        gtk_file_chooser_add_filter(chooser, filter); // the chooser owns it
    }
    const wxString folder = wxFileName(start).GetPath();
    if (!start.empty() && wxFileExists(start))
        gtk_file_chooser_set_filename(chooser, FromWx(start).c_str());
    else
        gtk_file_chooser_set_current_folder(
            chooser, FromWx(!folder.empty() && wxDirExists(folder) ? folder : wxGetCwd()).c_str());

    wxString chosen;
    while (chosen.empty() && gtk_dialog_run(GTK_DIALOG(dialog)) == kOpen)
    {
        // A folder selected or typed is opened, as GTK's own Open does.
        gchar* path = gtk_file_chooser_get_filename(chooser);
        if (path && g_file_test(path, G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(chooser, path);
        else if (path && g_file_test(path, G_FILE_TEST_EXISTS))
            chosen = ToWx(std::filesystem::path(path));
        else if (path)
            NoSuch(GTK_WINDOW(dialog), "There is no file \u201c%s\u201d.", path);
        else
            gtk_widget_error_bell(dialog);
        g_free(path);
    }
    gtk_widget_destroy(dialog);
    return chosen;
}
