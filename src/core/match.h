#pragma once

#include "game_entry.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// A version of a game whose stored digest equals a file's digest.
struct DigestMatch
{
    wxString name;
    wxString version;
    wxString forGame; // the game an add-on is loaded with; empty for a game of its own
    VersionRole role{};
    wxString note{};
};

// Every version whose hash equals the digest (case ignored), in table order:
// games from first to last, each game's versions from first to last. An empty
// digest matches nothing, not even an empty hash.
std::vector<DigestMatch> FindMatches(const std::vector<GameEntry>& games, const wxString& digest);

// The table's versions sorted by digest, built once for many lookups: Find
// gives what FindMatches gives, in the same order, without a walk of the
// whole table. Holds a reference to the games, which must outlive it.
class DigestIndex
{
public:
    explicit DigestIndex(const std::vector<GameEntry>& games);

    std::vector<DigestMatch> Find(const wxString& digest) const;
    const std::vector<GameEntry>& Games() const { return m_games; }
    // The largest size the list gives a version (0 when it gives none).
    uint64_t LargestSize() const { return m_largestSize; }
    // Every size the list gives a version with a digest, once, ascending:
    // where a file's first bytes may be a release.
    const std::vector<uint64_t>& Sizes() const { return m_sizes; }

private:
    struct Entry
    {
        uint64_t high;
        uint64_t low;
        uint32_t game;
        uint32_t version;
    };

    const std::vector<GameEntry>& m_games;
    std::vector<Entry> m_entries; // by digest, then in table order
    uint64_t m_largestSize = 0;
    std::vector<uint64_t> m_sizes;
};

// Whether the match carries a note the player should read: one about a
// version that isn't the reference copy (that one's note only confirms it).
bool NeedsALook(const DigestMatch& match);

// "Doom II 1.9"; an add-on says what it needs: "No Rest for the Living BFG
// Edition (add-on for Doom II)".
wxString DescribeMatch(const DigestMatch& match);
