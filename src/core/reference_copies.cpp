/*
 * Collects identified files game by game, then words advice for each game held in differing
 * copies. Add fills a record per matched name; Lines reads the records, so it should run once the
 * files are in: a later Add can turn a game with one digest into one with two. The order of Add
 * calls decides which path and note are kept.
 */
#include "reference_copies.h"

#include "match.h"
#include "native.h"
#include "shown_text.h"

#include <algorithm>

void ReferenceCopies::Add(const FileResult& result)
{
    if (!result.error.empty() || !IsKnownRelease(result.id.verdict))
        return;
    const wxString digest = result.id.digests.md5.Upper();
    // A file matching two games counts as a copy of both.
    for (const DigestMatch& match : result.id.matches)
    {
        auto game =
            std::find_if(m_games.begin(), m_games.end(), [&](const Game& g) { return g.name == match.name; });
        if (game == m_games.end())
        {
            m_games.push_back(Game());
            // push_back may reallocate, which leaves the old iterator dangling.
            game = m_games.end() - 1;
            game->name = match.name;
        }
        if (std::find(game->digests.begin(), game->digests.end(), digest) == game->digests.end())
            game->digests.push_back(digest);
        // The first reference copy found keeps its place; later ones don't replace it.
        if (match.role == VersionRole::Reference && game->referencePath.empty())
        {
            game->referencePath = ShownPath(PathBytes(result.path));
            game->referenceVersion = match.version;
        }
        if (NeedsALook(match) && game->advice.empty())
        {
            game->advisedVersion = match.version;
            game->advice = match.note;
        }
    }
}

std::vector<std::string> ReferenceCopies::Lines(const std::vector<GameEntry>& games) const
{
    std::vector<std::string> lines;
    for (const Game& game : m_games)
    {
        // Two paths to the same bytes leave one digest here, hence no line.
        if (game.digests.size() < 2)
            continue;
        const std::string name = ShownText(game.name).utf8_string();
        if (!game.referencePath.empty())
        {
            lines.push_back(name + ": for demos and netgames use " + game.referencePath + " (" +
                            ShownText(game.referenceVersion).utf8_string() + ")");
            continue;
        }
        // The version that would be: the list's reference one for this game.
        wxString reference;
        // The first reference version with a nonempty text wins; with none, the line leaves it
        // out.
        for (const GameEntry& entry : games)
            if (entry.name == game.name)
                for (const VersionEntry& version : entry.versions)
                    if (version.role == VersionRole::Reference && reference.empty())
                        reference = version.version;
        std::string line = name + ": none of these copies is the one for demos and netgames";
        if (!reference.empty())
            line += " (" + ShownText(reference).utf8_string() + ")";
        if (!game.advice.empty())
            line += "; " + ShownText(game.advisedVersion).utf8_string() + ": " +
                    ShownText(game.advice).utf8_string();
        lines.push_back(line);
    }
    return lines;
}
