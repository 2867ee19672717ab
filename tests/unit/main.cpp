#include "toolkit_assertion.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

namespace
{

void ThrowingAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                           const wxString& msg)
{
    throw ToolkitAssertion(
        wxString::Format("assertion \"%s\" failed in %s() at %s:%d: %s", cond, func, file, line, msg)
            .utf8_string());
}

} // namespace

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
    wxSetAssertHandler(ThrowingAssertHandler);
    return RUN_ALL_TESTS();
}
