#pragma once

// What every fuzz target sets up once: the toolkit, a log that formats and
// drops every message (so that an assertion about a message's format is still
// found), and toolkit assertions that abort, so that the fuzzer sees them.

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz_toolkit
{

inline void AbortingAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                                  const wxString& msg)
{
    fprintf(stderr, "wxWidgets assertion \"%s\" failed in %s() at %s:%d: %s\n", cond.utf8_string().c_str(),
            func.utf8_string().c_str(), file.utf8_string().c_str(), line, msg.utf8_string().c_str());
    abort();
}

class NullLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

inline void Start()
{
    static wxInitializer toolkit;
    if (!toolkit.IsOk())
        abort();
    delete wxLog::SetActiveTarget(new NullLog);
    wxSetAssertHandler(AbortingAssertHandler);
}

} // namespace fuzz_toolkit
