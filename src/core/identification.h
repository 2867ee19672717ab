#pragma once

#include "byte_source.h"
#include "diagnosis.h"
#include "digest.h"
#include "engine_names.h"
#include "file_facts.h"
#include "game_entry.h"
#include "match.h"
#include "verdict.h"

#include <vector>

// What one file of a list of many is, and why: its verdict (Unreadable until
// the file has been read through) with the facts, digests and matches it
// rests on.
struct Identification
{
    Verdict verdict = Verdict::Unreadable;
    FileFacts facts;
    Digests digests;                  // empty when the file was judged by its header alone
    std::vector<DigestMatch> matches; // for a known release, in list order
    Diagnosis diagnosis;              // for everything but a known release
    EngineOutlook engines;            // what engines will do with it under its name

    // Whether the file may be a game's: a known file, a WAD, or a zip archive
    // unless it reads as one without a WAD inside (a .kpf, an engine's
    // resource archive). A walk through folders lists only these.
    bool MayBeGameFile() const;
};

struct IdentifyOptions
{
    bool headerFirst = true;        // a file that isn't a WAD or a zip by its header isn't digested
    bool withReportDigests = false; // SHA-1 and CRC-32 too, from the same reads as the MD5
    bool everyZipMember = false;    // a zip's members larger than any release are digested too
};

// The largest release known: extras.wad of the 2024 re-release of Doom and
// Doom II, 625,140,164 bytes.
const uint64_t kLargestKnownRelease = 625140164;

// The zip members worth inflating to be digested in a run over many files:
// none larger than the largest release (the list's, or the largest known if
// the list has none larger) and a quarter, which leaves room for a release
// the list gives no size; such a member can't be a known release, and
// inflating it would only cost time. Never over ZipLimits' own bound.
ZipLimits ReleaseZipLimits(const DigestIndex& index);

// Reads the file's structure, digests it and looks the digest up.
// The index is built once for the many files of a run (see DigestIndex).
// fileName is the name engines will see it by.
// A stop ends the reading at its next block, with no verdict.
Identification Identify(ByteSource& source, const DigestIndex& index, const IdentifyOptions& options,
                        const wxString& fileName = wxString(), const StopToken* stop = nullptr);

// What follows the digest, once the facts (with their near-miss evidence)
// and the matches are in: a known release and what engines will do with it
// under its name; or the verdict on one that is none, with its diagnosis.
// Identify ends with it; the main window's check, whose digest and matches
// come from wxMD5 and its walk of the list, does too.
void JudgeDigest(Identification& id, const DigestIndex& index, const wxString& fileName);
