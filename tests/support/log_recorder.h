#pragma once

#include <wx/log.h>

#include <string>
#include <vector>

// The log target while it is alive: keeps every record, so that a test can
// say what was logged, at which level and from where.
class LogRecorder : public wxLog
{
public:
    struct Record
    {
        wxLogLevel level;
        std::string message;
        wxString text; // as logged: it may hold characters with no UTF-8 form
        std::string file;
        std::string func;
    };

    LogRecorder();
    ~LogRecorder() override;
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<Record>& Records() const { return m_records; }
    // Every message, one per line.
    std::string Text() const;
    // The messages logged at this level, one per line.
    std::string Text(wxLogLevel level) const;
    std::vector<std::string> Errors() const;
    void Clear() { m_records.clear(); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
    std::vector<Record> m_records;
};
