#include "match.h"

std::vector<DigestMatch> FindMatches(const std::vector<GameEntry>& games, const wxString& digest)
{
    std::vector<DigestMatch> matches;
    // Nothing was read: an empty hash in the list must not turn that into a verdict.
    if (digest.empty())
        return matches;
    for (const GameEntry& game : games)
        for (const VersionEntry& entry : game.versions)
            if (entry.hash.CmpNoCase(digest) == 0)
                matches.push_back({game.name, entry.version, game.forGame});
    return matches;
}

wxString DescribeMatch(const DigestMatch& match)
{
    const wxString release = match.name + " " + match.version;
    return match.forGame.empty() ? release : release + " (add-on for " + match.forGame + ")";
}
