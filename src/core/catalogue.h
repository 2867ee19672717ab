#pragma once

#include "game_entry.h"
#include "match.h"

#include <memory>
#include <vector>

// The hash list and its digest index, built once and never changed: shared
// by every thread that judges files, and kept by whoever still needs it
// (a window of results can outlive nothing it borrows).
class Catalogue
{
public:
    static std::shared_ptr<const Catalogue> Make(std::vector<GameEntry> games);

    const std::vector<GameEntry>& Games() const { return m_games; }
    const DigestIndex& Index() const { return m_index; }

    // The index refers to the games it was built from: a catalogue stays
    // where it was made.
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

private:
    explicit Catalogue(std::vector<GameEntry> games);

    const std::vector<GameEntry> m_games;
    const DigestIndex m_index;
};
