// Looking up many files' digests in a long hash list, as corvane-identify
// does: the digest index, built once, against a walk of the whole table for
// each file (FindMatches). Both must give the same matches.
//   corvane_match_lookup [VERSIONS [LOOKUPS [WALKS]]]
// VERSIONS (default 2,000,000, the list's limit) in games of 10 versions;
// LOOKUPS (default 1,000) digests, half of them in the list; the walk is timed
// on the first WALKS of them (default all) and its time per lookup compared.
#include "match.h"
#include "process_memory.h"
#include "timing.h"

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

wxString RandomDigest(std::mt19937_64& random, bool lower)
{
    static const char upperDigits[] = "0123456789ABCDEF";
    static const char lowerDigits[] = "0123456789abcdef";
    const char* digits = lower ? lowerDigits : upperDigits;
    char text[33];
    for (int half = 0; half < 2; ++half)
    {
        uint64_t bits = random();
        for (int i = 0; i < 16; ++i, bits >>= 4)
            text[half * 16 + i] = digits[bits & 15];
    }
    text[32] = '\0';
    return wxString(text);
}

bool Same(const std::vector<DigestMatch>& a, const std::vector<DigestMatch>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].version != b[i].version)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const size_t versions = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000000;
    const size_t lookups = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    const size_t walks = argc > 3 ? std::min<size_t>(std::strtoul(argv[3], nullptr, 10), lookups) : lookups;
    wxInitializer toolkit;
    if (!toolkit.IsOk() || versions == 0 || lookups == 0 || walks == 0)
        return 2;

    // Stored hashes in either case, as lists hold them; the files' digests
    // in upper case, as the digest gives them.
    std::mt19937_64 random(2000000);
    std::vector<GameEntry> games;
    for (size_t v = 0; v < versions; ++v)
    {
        if (v % 10 == 0)
            games.push_back({"Game " + std::to_string(v / 10), {}, ""});
        games.back().versions.push_back({"v" + std::to_string(v % 10), RandomDigest(random, v % 2), 0});
    }
    std::vector<wxString> digests;
    for (size_t i = 0; i < lookups; ++i)
    {
        const size_t v = random() % versions;
        digests.push_back(i % 2 ? RandomDigest(random, false) : games[v / 10].versions[v % 10].hash.Upper());
    }
    const long tableKiB = StatusKiB("VmRSS");

    Clock::time_point start = Clock::now();
    const DigestIndex index(games);
    const double build = Since(start);

    std::vector<std::vector<DigestMatch>> found(lookups);
    start = Clock::now();
    size_t matched = 0;
    for (size_t i = 0; i < lookups; ++i)
    {
        found[i] = index.Find(digests[i]);
        matched += !found[i].empty();
    }
    const double indexed = Since(start);

    start = Clock::now();
    for (size_t i = 0; i < walks; ++i)
        if (!Same(FindMatches(games, digests[i]), found[i]))
        {
            std::fprintf(stderr, "lookup %zu: the index and the walk differ\n", i);
            return 1;
        }
    const double walked = Since(start);

    const double perIndexed = indexed / lookups, perWalk = walked / walks;
    std::printf("table: %zu versions in %zu games, %ld MiB resident; %zu of %zu digests in it\n", versions,
                games.size(), tableKiB / 1024, matched, lookups);
    std::printf("index: built in %.3f s; the process's peak resident size %ld MiB\n", build,
                StatusKiB("VmHWM") / 1024);
    std::printf("per lookup: index %.2f us, walk %.2f ms (%zu walks); ratio walk/index %.0f\n",
                perIndexed * 1e6, perWalk * 1e3, walks, perWalk / perIndexed);
    std::printf("%zu lookups: index %.3f s with its build, walk %.3f s%s; ratio walk/index %.1f\n", lookups,
                build + indexed, perWalk * lookups, walks < lookups ? " (from the walks timed)" : "",
                perWalk * lookups / (build + indexed));
    return 0;
}
