#pragma once

#include "game_entry.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

class wxInputStream;

// What reading a hash list gives: the table, and the texts for the two lists.
struct HashList
{
    enum Result
    {
        Loaded = 0,      // table and texts filled
        NoMainGroup = 1, // no [Main]: also a missing, unreadable or undecodable file
        NoSections = 2   // numsections missing, 0, not a number, or out of bounds
    };

    // Bounds that no real list comes near; they keep a hostile file from
    // making the reader allocate without limit.
    static const long MaxSections = 1000000;
    static const long MaxVersionsPerGame = 100000;
    static const long MaxVersionsTotal = 2000000;

    int result = NoMainGroup;
    std::vector<GameEntry> games;
    // Each distinct game name / version label once (case ignored), in the
    // case and order first met.
    wxArrayString names;
    wxArrayString labels;
    // Set only when a count was refused for being out of bounds: the message
    // to show, naming the bad value.
    wxString problem;
    // Set only when the file couldn't be opened: why, in the system's words
    // ("No such file or directory", "not a regular file").
    wxString openError;
};

// The bounds that a read enforces: the program's are HashList's; tests pass
// small ones to reach the edges without millions of keys.
struct HashListLimits
{
    long sections = HashList::MaxSections;
    long versionsPerGame = HashList::MaxVersionsPerGame;
    long versionsTotal = HashList::MaxVersionsTotal;
};

// Reads an INI text (decoded by wxConvAuto) from a stream.
HashList ReadHashList(wxInputStream& stream, const HashListLimits& limits = HashListLimits());

// The same through the toolkit's INI reader (wxFileConfig) alone: what
// ReadHashList gives for lists it can't read on its own, and the reference
// that tests and benchmarks hold it to.
HashList ReadHashListByToolkit(wxInputStream& stream, const HashListLimits& limits = HashListLimits());

// Opens the file and reads it; a file that can't be opened, or isn't a
// regular file, gives NoMainGroup with openError saying why. Nothing is
// logged about it: telling it is the caller's.
HashList ReadHashListFile(const wxString& path);

// Why a read gave no table, as the window and corvane-identify tell it: the
// two failures in their own words, or the refused count's message, shown safe
// (ShownText). Empty for a list that loaded.
wxString HashListMessage(const HashList& list);
