#include "captured_log.h"

std::vector<std::string> CapturedLog::Errors() const
{
    std::vector<std::string> errors;
    for (const Record& r : m_records)
        if (r.level == wxLOG_Error)
            errors.push_back(r.message);
    return errors;
}

void CapturedLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    m_records.push_back(
        {level, msg.utf8_string(), info.filename ? info.filename : "", info.func ? info.func : ""});
}
