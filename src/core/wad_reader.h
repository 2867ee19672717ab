#pragma once

#include "byte_source.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of a WAD's directory.
struct WadLump
{
    std::string name; // up to 8 characters, upper case, cut at the first NUL
    uint32_t position = 0;
    uint32_t size = 0;
};

// What a WAD's header and directory say, and whether they fit the file.
struct WadDirectory
{
    enum Status
    {
        Intact,           // header sane, directory and every lump inside the file
        BadHeader,        // negative count or offset, or a directory inside the header
        DirectoryPastEnd, // the directory reaches past the end of the file
        LumpsPastEnd      // the directory is whole but some lump reaches past the end
    };

    Status status = BadHeader;
    bool iwadHeader = false; // "IWAD" rather than "PWAD"
    int32_t lumpCount = 0;
    int32_t directoryOffset = 0;
    uint64_t fileSize = 0;
    // The smallest file that would hold the header, the directory and every
    // lump read; more than fileSize when the file is damaged or cut short.
    uint64_t bytesNeeded = 0;
    size_t lumpsPastEnd = 0;
    // Entries read, in directory order: all of them, or those inside the file
    // and within the limit when the directory is cut or too large.
    std::vector<WadLump> lumps;
    bool directoryCapped = false; // more entries than the limit lets us read
    // The entry the file's end cuts through, where its place, its size and
    // its name up to the name's end are still there: engines that read a
    // short directory as it comes still find that lump by its name.
    bool hasCutEntry = false;
    WadLump cutEntry;
};

struct WadLimits
{
    uint64_t maxDirectoryBytes = 4u << 20; // 262,144 entries; the largest real IWADs have a few thousand
};

// Reads the 12-byte header and the directory with bounded reads. The source
// must start with "IWAD" or "PWAD".
WadDirectory ReadWadDirectory(ByteSource& source, const WadLimits& limits = WadLimits());
