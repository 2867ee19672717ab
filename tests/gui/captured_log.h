#pragma once

#include <wx/log.h>

#include <string>
#include <vector>

// A log target that keeps every record, so that tests can say what was
// logged, at which level and from where.
class CapturedLog : public wxLog
{
public:
    struct Record
    {
        wxLogLevel level;
        std::string message;
        std::string file;
        std::string func;
    };

    const std::vector<Record>& Records() const { return m_records; }
    std::vector<std::string> Errors() const;
    void Clear() { m_records.clear(); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    std::vector<Record> m_records;
};
