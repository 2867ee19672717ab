#pragma once

#include "block_watch.h"
#include "byte_source.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// A member of a zip archive whose name ends in ".wad" (case ignored).
struct ZipMember
{
    wxString name;           // the stored path, decoded from UTF-8 or code page 437
    uint64_t size = 0;       // uncompressed size, as the central directory gives it
    uint64_t packedSize = 0; // compressed size
    wxString md5;            // MD5 of the inflated bytes, 32 upper-case hex digits; empty when not read
    wxString problem;        // why md5 is empty: "encrypted", "compressed with method 14 (LZMA)",
                             // "damaged (CRC-32 mismatch)", "larger than 2 GiB", "it would inflate
                             // to over 1,000 times its packed size, as a zip bomb does", ...
    wxString brief;          // the problem in a few words, for a one-line summary: "a zip bomb"
    std::vector<unsigned char> head; // the first bytes (up to 16) of a member too large to be
                                     // inflated whole, or a zip bomb: what it claims to be
};

// What the central directory of a zip archive says.
struct ZipListing
{
    bool readable = false;       // the end record and central directory were found and sane
    wxString problem;            // why not, for the diagnosis: "no central directory: the archive is
                                 // damaged or cut short", "split over several disks", ...
    uint64_t entries = 0;        // members of any kind
    std::vector<ZipMember> wads; // the ".wad" members, in central-directory order
    uint64_t skippedWads = 0;    // further ".wad" members past ZipLimits::maxWads, not listed
};

struct ZipLimits
{
    uint64_t centralDirectoryBytes = 16u << 20; // read at most this much directory
    size_t maxWads = 64;                        // digest at most this many .wad members
    uint64_t maxMemberSize = uint64_t(2) << 30; // don't inflate a member larger than this
    uint64_t maxRatio = 1000;                   // nor one declared to grow more times than this
    wxString tooLarge; // what a member over maxMemberSize is said to be, before the size;
                       // empty: "larger than 2 GiB"
};

// Reads the archive's end record and central directory with bounded reads,
// and inflates each .wad member (stored or deflated) through zlib to take its
// MD5, checking the member's CRC-32. Never reads the archive whole into memory
// and never writes to disk. A member never inflates past the size its
// directory entry declares. onBlock watches each block of a member; once it
// says stop, the members not yet read are "not read: stopped".
ZipListing ReadZip(ByteSource& source, const ZipLimits& limits = ZipLimits(),
                   const BlockWatch& onBlock = BlockWatch());
