/*
 * Stores the games, then indexes them in place, so member order matters.
 */
#include "catalogue.h"

Catalogue::Catalogue(std::vector<GameEntry> games) : m_games(std::move(games)), m_index(m_games)
{
}

std::shared_ptr<const Catalogue> Catalogue::Make(std::vector<GameEntry> games)
{
    // make_shared couldn't reach the private constructor.
    return std::shared_ptr<const Catalogue>(new Catalogue(std::move(games)));
}
