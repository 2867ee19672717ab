#pragma once

// What every fuzz target sets up once: the toolkit, a log that formats and
// records every message (so that an assertion about a message's format is
// still found; a target clears it before each input), and toolkit assertions
// that abort, so that the fuzzer sees them.

#include "log_recorder.h"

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

inline LogRecorder& Log()
{
    static LogRecorder log;
    return log;
}

inline void Start()
{
    static wxInitializer toolkit;
    if (!toolkit.IsOk())
        abort();
    Log();
    wxSetAssertHandler(AbortingAssertHandler);
}

} // namespace fuzz_toolkit
