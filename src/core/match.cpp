#include "match.h"

#include <algorithm>
#include <tuple>

namespace
{

// The 128 bits of 32 hexadecimal digits, either case; false for any other
// text. No other text can equal a digest ignoring case: only the ASCII
// letters A to F lower to a to f.
bool ParseDigest(const wxString& text, uint64_t& high, uint64_t& low)
{
    if (text.length() != 32)
        return false;
    high = low = 0;
    // The string's own units: a digit is one unit in any form the toolkit keeps.
    const wxStringCharType* units = text.wx_str();
    for (size_t i = 0; i < 32; ++i)
    {
        const wxStringCharType c = units[i];
        unsigned value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            return false;
        uint64_t& half = i < 16 ? high : low;
        half = (half << 4) | value;
    }
    return true;
}

} // namespace

std::vector<DigestMatch> FindMatches(const std::vector<GameEntry>& games, const wxString& digest)
{
    std::vector<DigestMatch> matches;
    // Nothing was read: an empty hash in the list must not turn that into a verdict.
    if (digest.empty())
        return matches;
    for (const GameEntry& game : games)
        for (const VersionEntry& entry : game.versions)
            if (entry.hash.CmpNoCase(digest) == 0)
                matches.push_back({game.name, entry.version, game.forGame, entry.role, entry.note});
    return matches;
}

DigestIndex::DigestIndex(const std::vector<GameEntry>& games) : m_games(games)
{
    size_t versions = 0;
    for (const GameEntry& game : games)
        versions += game.versions.size();
    m_entries.reserve(versions);
    // A stored hash that isn't a digest can't equal one, and a digest is all
    // that is looked up here.
    for (size_t g = 0; g < games.size(); ++g)
        for (size_t v = 0; v < games[g].versions.size(); ++v)
        {
            Entry e{0, 0, static_cast<uint32_t>(g), static_cast<uint32_t>(v)};
            if (ParseDigest(games[g].versions[v].hash, e.high, e.low))
            {
                m_entries.push_back(e);
                m_largestSize = std::max<uint64_t>(m_largestSize, games[g].versions[v].size);
                if (games[g].versions[v].size > 0)
                    m_sizes.push_back(games[g].versions[v].size);
            }
            std::sort(m_sizes.begin(), m_sizes.end());
            m_sizes.erase(std::unique(m_sizes.begin(), m_sizes.end()), m_sizes.end());
        }
    // Sorted and searched rather than hashed: the list may come from anyone,
    // and no choice of its digests makes a lookup slower than a binary search.
    std::sort(
        m_entries.begin(), m_entries.end(),
        [](const Entry& a, const Entry& b)
        { return std::tie(a.high, a.low, a.game, a.version) < std::tie(b.high, b.low, b.game, b.version); });
}

std::vector<DigestMatch> DigestIndex::Find(const wxString& digest) const
{
    Entry key{0, 0, 0, 0};
    if (!ParseDigest(digest, key.high, key.low))
        return FindMatches(m_games, digest); // not a digest: compared as text, as written
    const auto byDigest = [](const Entry& a, const Entry& b)
    { return std::tie(a.high, a.low) < std::tie(b.high, b.low); };
    const auto range = std::equal_range(m_entries.begin(), m_entries.end(), key, byDigest);
    std::vector<DigestMatch> matches;
    for (auto it = range.first; it != range.second; ++it)
    {
        const GameEntry& game = m_games[it->game];
        const VersionEntry& entry = game.versions[it->version];
        matches.push_back({game.name, entry.version, game.forGame, entry.role, entry.note});
    }
    return matches;
}

bool NeedsALook(const DigestMatch& match)
{
    return !match.note.empty() && match.role != VersionRole::Reference;
}

wxString DescribeMatch(const DigestMatch& match)
{
    const wxString release = match.name + " " + match.version;
    return match.forGame.empty() ? release : release + " (add-on for " + match.forGame + ")";
}
