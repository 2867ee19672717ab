#include "report_digests.h"
#include "sha1.h"

#include <wx/app.h>
#include <wx/file.h>
#include <wx/log.h>

#include <zlib.h>

#include <memory>

namespace
{

// As in md5.cpp: wxYield() lives in the GUI library, and the core links only
// wxBase.
void YieldToEventLoop()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->Yield();
}

// Small enough that zlib's uInt length always holds it.
const size_t kReadSize = 65536;

} // namespace

ReportDigests ComputeReportDigests(const wxString& path, bool processEvents)
{
    ReportDigests result;
    wxFile file;
    {
        // The caller says what a failure means; a log message would pop up a
        // box in the window. Only around the file calls: while the event loop
        // runs, other code's messages must still get through.
        wxLogNull quiet;
        if (!file.Open(path, wxFile::read))
            return result;
    }

    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadSize]);
    SHA1 sha1;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;)
    {
        ssize_t got;
        {
            wxLogNull quiet;
            got = file.Read(buffer.get(), kReadSize);
        }
        // wxInvalidOffset: no digests rather than those of a prefix, which
        // would look real.
        if (got < 0)
            return result;
        sha1.Update(buffer.get(), static_cast<size_t>(got));
        crc = crc32(crc, buffer.get(), static_cast<uInt>(got));
        if (processEvents)
            YieldToEventLoop();
        // A short read is not the end (a pipe or a network file can give
        // one); only an empty read is.
        if (got == 0)
            break;
    }

    result.ok = true;
    result.sha1 = sha1.Finish();
    result.crc32 = wxString::Format("%08lX", static_cast<unsigned long>(crc & 0xFFFFFFFFul));
    return result;
}
