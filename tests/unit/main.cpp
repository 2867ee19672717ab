#include "assert_guard.h"

#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
    {
        fprintf(stderr, "wxWidgets failed to initialise\n");
        return 1;
    }
    // Errors that the toolkit logs go to stderr rather than to a box.
    wxLog::SetActiveTarget(new wxLogStderr);
    AssertGuard assertions;
    return RUN_ALL_TESTS();
}
