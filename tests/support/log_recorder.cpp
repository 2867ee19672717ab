#include "log_recorder.h"

LogRecorder::LogRecorder() : m_previous(wxLog::SetActiveTarget(this))
{
}

LogRecorder::~LogRecorder()
{
    wxLog::SetActiveTarget(m_previous);
}

std::string LogRecorder::Text() const
{
    std::string text;
    for (const Record& r : m_records)
        text += r.message + "\n";
    return text;
}

std::string LogRecorder::Text(wxLogLevel level) const
{
    std::string text;
    for (const Record& r : m_records)
        if (r.level == level)
            text += r.message + "\n";
    return text;
}

std::vector<std::string> LogRecorder::Errors() const
{
    std::vector<std::string> errors;
    for (const Record& r : m_records)
        if (r.level == wxLOG_Error)
            errors.push_back(r.message);
    return errors;
}

void LogRecorder::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    m_records.push_back(
        {level, msg.utf8_string(), msg, info.filename ? info.filename : "", info.func ? info.func : ""});
}
