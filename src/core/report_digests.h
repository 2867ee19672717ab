#pragma once

#include <wx/string.h>

// The digests a report adds to the MD5 for a file that matched nothing:
// SHA-1 (40 upper-case hex digits) and CRC-32 (8 upper-case hex digits).
struct ReportDigests
{
    bool ok = false; // false when the file couldn't be opened or a read failed
    wxString sha1;
    wxString crc32;
};

// Reads the file once, front to back, feeding both digests. With
// processEvents the event loop runs after every block, as wxMD5 does.
ReportDigests ComputeReportDigests(const wxString& path, bool processEvents = false);
