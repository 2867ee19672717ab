#pragma once

#include <wx/log.h>

#include <string>

// Records every message the toolkit logs while it is alive, one per line, so
// that a test can tell whether something was logged at all.
class LogRecorder : public wxLog
{
public:
    LogRecorder() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LogRecorder() override { wxLog::SetActiveTarget(m_previous); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::string& Text() const { return m_text; }

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override
    {
        m_text += msg.utf8_string() + "\n";
    }

private:
    wxLog* m_previous;
    std::string m_text;
};
