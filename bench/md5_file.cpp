// Digests one file with wxMD5 as the program does, and reports the time of
// GetDigest and the process's memory before and at its peak.
#include "md5.h"
#include "process_memory.h"
#include "timing.h"

#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;

    wxMD5 md5;
    md5.SetFile(wxFileName(wxString(argv[1])));
    const long idle = StatusKiB("VmRSS");
    const Clock::time_point start = Clock::now();
    const wxString digest = md5.GetDigest(false);
    const double took = Since(start);
    const long peak = StatusKiB("VmHWM");
    if (digest.empty())
        return 1;

    std::printf("%s  %s\n", static_cast<const char*>(digest.Lower().utf8_str()), argv[1]);
    std::fprintf(stderr, "digest_seconds=%.4f idle_kib=%ld peak_kib=%ld\n", took, idle, peak);
    return 0;
}
