#pragma once

#include "engine_names.h"
#include "file_facts.h"
#include "game_entry.h"
#include "match.h"
#include "nearest_release.h"

#include <wx/string.h>

#include <vector>

// Why a file matched no known release, in words a player can act on.
struct Diagnosis
{
    wxString kind; // "IWAD", "PWAD", "ZIP archive", "empty file", ...
    wxString game; // "Freedoom: Phase 2", "mod (PWAD) for Doom II", or empty
    // The game alone, for a column of games: the one a mod is for too, and
    // where the lumps can't tell, that of the release it is a cut, damaged or
    // otherwise near copy of.
    wxString gameName;
    // One to five lines: what the file is and for which game; whether it is
    // damaged, with the numbers; the nearest known release; what engines
    // will do with it, where that says more; its maps.
    std::vector<wxString> lines;
    // All of it in one line, for a list of many files: "Freedoom: Phase 2,
    // same size as Freedoom: Phase 2 0.12.1 (Debian package), other bytes".
    wxString summary;
    // The release it nearly is, as fields (the lines above say it in words).
    NearMiss nearest;
};

// The members of a zip are looked up in the index, which must be of the same
// games; without one, an index is built for them. engines, when given, adds
// what engines will do with a WAD under its name.
Diagnosis Diagnose(const FileFacts& facts, const std::vector<GameEntry>& games,
                   const DigestIndex* index = nullptr, const EngineOutlook* engines = nullptr);

// 28544136 as "28,544,136": sizes read more easily grouped.
wxString GroupDigits(unsigned long long number);
