#pragma once

#include <glib.h>

// GTK's own dialogs (the system's file and folder choosers, and the boxes
// they show) don't pass through the toolkit's modal hook. While a watch is
// on, such a dialog that no test drives fails the running test and is
// cancelled, so that a test never waits for a click that won't come. A test
// that drives one holds an Expected while it does.
class GtkDialogWatch
{
public:
    GtkDialogWatch();
    ~GtkDialogWatch();
    GtkDialogWatch(const GtkDialogWatch&) = delete;
    GtkDialogWatch& operator=(const GtkDialogWatch&) = delete;

    struct Expected
    {
        Expected();
        ~Expected();
        Expected(const Expected&) = delete;
        Expected& operator=(const Expected&) = delete;
    };

private:
    static gboolean Look(gpointer);

    guint m_timer = 0;
    static int s_expected;
};
