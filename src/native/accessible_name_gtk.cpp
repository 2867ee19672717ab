#include "accessible_name.h"

#include <wx/window.h>

#include <gtk/gtk.h>

// GTK's controls speak for themselves through ATK: the name is set on the
// widget that takes the focus (the entry of a picker, the tree view of a
// table), which is what a screen reader announces.
void SetAccessibleName(wxWindow* control, const wxString& name)
{
    GtkWidget* widget = control ? control->GetConnectWidget() : nullptr;
    if (!widget)
        return;
    if (GTK_IS_SCROLLED_WINDOW(widget) && gtk_bin_get_child(GTK_BIN(widget)))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    atk_object_set_name(gtk_widget_get_accessible(widget), name.utf8_str());
}
