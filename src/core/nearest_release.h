#pragma once

#include "game_entry.h"
#include "match.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// A known release picked by its size, from the sizes the hash list gives.
struct NearestRelease
{
    bool found = false;
    wxString game;
    wxString versions; // the labels of every version of that game with this size, joined by " / "
    unsigned long long size = 0;
};

// A known release a file that matched nothing nearly is, and how near: the
// same release with bytes appended or its header word switched, a damaged
// copy of one, or merely the release closest in size.
struct NearMiss
{
    enum How
    {
        None,
        SameSize,        // exactly a release's size, other bytes
        DamagedSameSize, // exactly a release's size, its header or directory damaged
        Appended,        // a release's bytes, then bytesAppended more
        HeaderSwitched,  // a release's bytes with IWAD and PWAD switched in its header
        CutShort,        // its header's size is a release's: a cut-short copy of it
        NearestSize      // only the release of its game nearest in size
    };

    How how = None;
    wxString game;
    // Labels of that game's versions of that size, joined by " / "; where its
    // digest named the release (Appended, HeaderSwitched), those of that digest.
    wxString versions;
    uint64_t size = 0; // the release's size
    uint64_t bytesAppended = 0;
};

// What digests beyond the whole file's found in a WAD that matched no
// release (see near_miss_digests.h): the releases it is, but for what follows
// their bytes or its header word. Empty where nothing was found or looked for.
struct NearMissEvidence
{
    std::vector<DigestMatch> prefix;   // the longest release the file's first bytes are
    uint64_t prefixSize = 0;           // that release's size, below the file's
    std::vector<DigestMatch> switched; // the releases it is with IWAD and PWAD switched in its header
};

// The release of the named game (case ignored) whose size is closest to the
// given size; ties go to the smaller size, then to list order.
NearestRelease FindNearestRelease(const std::vector<GameEntry>& games, const wxString& game,
                                  unsigned long long size);

// Which games a search by size looks at.
enum class ReleasesOf
{
    AnyGame,
    AddOns // games whose group names, with "for", the game they are loaded with
};

// The first release, in list order, whose size is exactly this.
NearestRelease FindReleaseOfSize(const std::vector<GameEntry>& games, unsigned long long size,
                                 ReleasesOf among = ReleasesOf::AnyGame);
