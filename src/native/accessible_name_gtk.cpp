#include "accessible_name.h"

#include <wx/listbox.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace
{

// The widget that takes the focus (the entry of a picker, the tree view of a
// table or a list), which is what a screen reader announces.
GtkWidget* FocusWidget(wxWindow* control)
{
    GtkWidget* widget = control ? control->GetConnectWidget() : nullptr;
    if (widget && GTK_IS_SCROLLED_WINDOW(widget) && gtk_bin_get_child(GTK_BIN(widget)))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget;
}

// The label's control, kept: the toolkit links each label again to the next
// control it finds whenever it sets the keyboard's order (at idle time, after
// a window is made), so each change is undone. Held weakly: a control gone
// before its label leaves it naming nothing.
void KeepLink(GObject* label, GParamSpec*, gpointer data)
{
    GtkWidget* wanted = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
    if (gtk_label_get_mnemonic_widget(GTK_LABEL(label)) != wanted)
        gtk_label_set_mnemonic_widget(GTK_LABEL(label), wanted);
    if (wanted)
        g_object_unref(wanted);
}

void FreeLink(gpointer data, GClosure*)
{
    g_weak_ref_clear(static_cast<GWeakRef*>(data));
    delete static_cast<GWeakRef*>(data);
}

} // namespace

// GTK's controls speak for themselves through ATK: the name is set on the
// widget that takes the focus.
void SetAccessibleName(wxWindow* control, const wxString& name)
{
    if (GtkWidget* widget = FocusWidget(control))
        atk_object_set_name(gtk_widget_get_accessible(widget), name.utf8_str());
}

// ATK takes a label's relations from its mnemonic widget.
void LinkLabel(wxWindow* label, wxWindow* control)
{
    GtkWidget* widget = label ? label->GetHandle() : nullptr;
    GtkWidget* target = FocusWidget(control);
    if (widget && GTK_IS_FRAME(widget))
    {
        if (!target)
            target = widget;
        widget = gtk_frame_get_label_widget(GTK_FRAME(widget));
    }
    if (!widget || !GTK_IS_LABEL(widget))
        return;
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(KeepLink), nullptr);
    GWeakRef* wanted = new GWeakRef;
    g_weak_ref_init(wanted, target);
    g_signal_connect_data(widget, "notify::mnemonic-widget", G_CALLBACK(KeepLink), wanted, FreeLink,
                          GConnectFlags(0));
    gtk_label_set_mnemonic_widget(GTK_LABEL(widget), target);
}

void FocusRow(wxListBox* list, int row)
{
    if (!list || row < 0 || unsigned(row) >= list->GetCount())
        return;
    list->SetSelection(row);
    // The tree view reads out its cursor's row, which selecting doesn't move.
    GtkWidget* view = FocusWidget(list);
    if (view && GTK_IS_TREE_VIEW(view))
    {
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    list->SetFocus();
}
