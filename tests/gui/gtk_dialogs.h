#pragma once

#include <gtk/gtk.h>

// GTK's own dialogs (the choosers, their boxes), found as a player sees them.

// The widget of that type in the tree, the first depth first.
inline GtkWidget* FindWidget(GtkWidget* widget, GType type)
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
inline GtkWidget* Shown(GType type)
{
    GtkWidget* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            shown = GTK_WIDGET(w->data);
    g_list_free(windows);
    return shown;
}
