#pragma once

#include "byte_source.h"
#include "diagnosis.h"
#include "digest.h"
#include "file_facts.h"
#include "game_entry.h"
#include "match.h"

#include <vector>

// The verdict on one file for a list of many: a known release, a WAD (or an
// archive) that is none, or not a game file at all.
struct Identification
{
    enum Status
    {
        Known,
        NotValid,
        NotAWad,
        Unreadable // a read failed part-way
    };

    Status status = Unreadable;
    FileFacts facts;
    Digests digests;                  // empty when the file was judged by its header alone
    std::vector<DigestMatch> matches; // for Known, in list order
    Diagnosis diagnosis;              // for everything but Known

    // Whether the file may be a game's: a known file, a WAD, or a zip archive
    // unless it reads as one without a WAD inside (a .kpf, an engine's
    // resource archive). A walk through folders lists only these.
    bool MayBeGameFile() const;
};

struct IdentifyOptions
{
    bool headerFirst = true;        // a file that isn't a WAD or a zip by its header isn't digested
    bool withReportDigests = false; // SHA-1 and CRC-32 too, from the same reads as the MD5
};

// Reads the file's structure, digests it and looks the digest up.
// The index is built once for the many files of a run (see DigestIndex).
Identification Identify(ByteSource& source, const DigestIndex& index, const IdentifyOptions& options);
