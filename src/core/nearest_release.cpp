/*
 * Picks a release from the game list by size alone: the nearest within a named game, or the first
 * of exactly that size. Both searches settle on a game and a size, and Describe then gathers the
 * labels of all that game's versions sharing it. A listed size of 0 counts as unknown and is never
 * picked.
 */
#include "nearest_release.h"

namespace
{

unsigned long long Distance(unsigned long long a, unsigned long long b)
{
    // Subtracts the smaller, as an unsigned difference would wrap.
    return a > b ? a - b : b - a;
}

NearestRelease Describe(const GameEntry& game, unsigned long long size)
{
    NearestRelease release;
    release.found = true;
    release.game = game.name;
    release.size = size;
    for (const VersionEntry& entry : game.versions)
        if (entry.size == size)
            release.versions += (release.versions.empty() ? "" : " / ") + entry.version;
    return release;
}

} // namespace

NearestRelease FindNearestRelease(const std::vector<GameEntry>& games, const wxString& game,
                                  unsigned long long size)
{
    for (const GameEntry& entry : games)
    {
        if (!entry.name.IsSameAs(game, false))
            continue;
        const VersionEntry* best = nullptr;
        for (const VersionEntry& version : entry.versions)
        {
            if (version.size == 0)
                continue;
            // For 100, sizes 90 and 110 are both 10 away and 90 wins; between equal sizes the
            // earlier version stays.
            const unsigned long long d = Distance(version.size, size);
            if (!best || d < Distance(best->size, size) ||
                (d == Distance(best->size, size) && version.size < best->size))
                best = &version;
        }
        // Without a usable size, the search goes on to any later entry of the same name.
        if (best)
            return Describe(entry, best->size);
    }
    return NearestRelease();
}

NearestRelease FindReleaseOfSize(const std::vector<GameEntry>& games, unsigned long long size,
                                 ReleasesOf among)
{
    // Otherwise 0 would match a version whose size isn't known.
    if (size == 0)
        return NearestRelease();
    for (const GameEntry& entry : games)
        if (among == ReleasesOf::AnyGame || entry.IsAddOn())
            for (const VersionEntry& version : entry.versions)
                if (version.size == size)
                    return Describe(entry, size);
    return NearestRelease();
}
