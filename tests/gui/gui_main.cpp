// The window tests run inside a real wxApp on a display (Xvfb in the test
// command); the tests themselves drive the event loop.
#include "assert_guard.h"
#include "gtk_dialog_watch.h"
#include "test_app.h"
#include "unexpected_dialog_hook.h"

#include <gtest/gtest.h>

#include <wx/init.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        fprintf(stderr, "the toolkit failed to start (is there a display?)\n");
        return 1;
    }
    AssertGuard assertions;
    UnexpectedDialogHook unexpected;
    unexpected.Register();
    GtkDialogWatch unexpectedGtk;

    const int result = RUN_ALL_TESTS();

    unexpected.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
