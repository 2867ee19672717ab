/*
 * Polls the top-level windows from a GLib timeout, so it runs only while a main loop iterates, a
 * dialog's nested one included.
 */
#include "gtk_dialog_watch.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

int GtkDialogWatch::s_expected = 0;

GtkDialogWatch::GtkDialogWatch() : m_timer(g_timeout_add(200, &GtkDialogWatch::Look, nullptr))
{
}

GtkDialogWatch::~GtkDialogWatch()
{
    g_source_remove(m_timer);
}

GtkDialogWatch::Expected::Expected()
{
    // A count rather than a flag, so that Expected objects can overlap.
    ++s_expected;
}

GtkDialogWatch::Expected::~Expected()
{
    --s_expected;
}

gboolean GtkDialogWatch::Look(gpointer)
{
    if (s_expected > 0)
        return G_SOURCE_CONTINUE;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
    {
        GtkWidget* window = GTK_WIDGET(w->data);
        if ((GTK_IS_FILE_CHOOSER_DIALOG(window) || GTK_IS_MESSAGE_DIALOG(window)) &&
            gtk_widget_get_mapped(window))
        {
            const char* title = gtk_window_get_title(GTK_WINDOW(window));
            ADD_FAILURE() << "unexpected dialog: " << (title ? title : "");
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
    }
    // Frees the list alone; GTK owns the windows.
    g_list_free(windows);
    // Keeps the source alive, so m_timer stays valid for the destructor.
    return G_SOURCE_CONTINUE;
}
