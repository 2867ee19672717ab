#pragma once

#include "byte_source.h"

#include <wx/string.h>

// The digests of a whole source, taken in one pass from front to back.
struct FileDigests
{
    bool ok = false;    // false when a read failed or the data ended before its size
    uint64_t bytes = 0; // bytes digested
    wxString md5;       // 32 upper-case hex digits, as wxMD5 gives them
    wxString sha1;      // 40, when asked for
    wxString crc32;     // 8, when asked for
};

// MD5 alone, or with SHA-1 and CRC-32 from the same reads.
FileDigests DigestSource(ByteSource& source, bool withReportDigests);
