// Arbitrary bytes as hashes.ini, through the same reading path as the program.
// A crash, a toolkit assertion, a broken rule of the result, a hang or
// unbounded memory all count as findings.

#include "hash_list.h"
#include "hash_list_check.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

void AbortingAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                           const wxString& msg)
{
    fprintf(stderr, "wxWidgets assertion \"%s\" failed in %s() at %s:%d: %s\n", cond.utf8_string().c_str(),
            func.utf8_string().c_str(), file.utf8_string().c_str(), line, msg.utf8_string().c_str());
    abort();
}

// Messages are still formatted (so a toolkit assertion about a message's
// format is still found), then dropped.
class NullLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer toolkit;
    if (!toolkit.IsOk())
        abort();
    delete wxLog::SetActiveTarget(new NullLog);
    wxSetAssertHandler(AbortingAssertHandler);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxMemoryInputStream stream(data, size);
    const HashList list = ReadHashList(stream);
    const std::string fault = hash_list_check::Check(list);
    if (!fault.empty())
    {
        fprintf(stderr, "broken rule: %s\n", fault.c_str());
        abort();
    }
    return 0;
}
