#include "assertion_failure.h"

#include <gtest/gtest.h>

#include <wx/debug.h>

namespace
{

void ThrowingAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                           const wxString& msg)
{
    const wxString what =
        wxString::Format("assertion \"%s\" failed in %s() at %s:%d: %s", cond, func, file, line, msg);
    ADD_FAILURE() << what.utf8_string();
    throw AssertionFailure(what);
}

} // namespace

void AssertionFailure::Install()
{
    wxSetAssertHandler(ThrowingAssertHandler);
}
