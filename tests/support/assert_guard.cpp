#include "assert_guard.h"

#include <gtest/gtest.h>

#include <wx/string.h>

namespace
{

void ThrowingAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                           const wxString& msg)
{
    const std::string what =
        wxString::Format("assertion \"%s\" failed in %s() at %s:%d: %s", cond, func, file, line, msg)
            .utf8_string();
    ADD_FAILURE() << what;
    throw ToolkitAssertion(what);
}

} // namespace

AssertGuard::AssertGuard() : m_previous(wxSetAssertHandler(ThrowingAssertHandler))
{
}

AssertGuard::~AssertGuard()
{
    wxSetAssertHandler(m_previous);
}
