#pragma once

#include <cstddef>
#include <string>

// What a file is, judged once (by Identify) and read by everything that shows
// it: corvane-identify's status word and colour, the JSON status, the
// game-files window's word and mark, and the counts under the window's table.
enum class Verdict
{
    Known,    // a known release
    AddOn,    // a known release that is loaded with a game's IWAD
    NotValid, // a WAD or zip that is no known release
    Damaged,  // a WAD or zip, no known release, that is cut short or broken
    NotAWad,  // neither a WAD nor a zip, and no known release
    // The file couldn't be read: not opened, or not read to its end. Where it
    // was a run's file, FileResult::error says why.
    Unreadable
};

const size_t kVerdictCount = 6;

// Known or AddOn: the file's digest is a release's.
bool IsKnownRelease(Verdict verdict);

// corvane-identify's word: "OK", "NOT VALID" (damaged too), "NOT A WAD" or
// "ERROR". JSON's status is the same word in lower case, with '_' for ' '.
const char* StatusWord(Verdict verdict);

// The verdict as the game-files window shows and counts it: a file that
// isn't a WAD is not valid there, as a WAD that is no release is.
Verdict ShownVerdict(Verdict verdict);

// The game-files window's word: "Known", "Add-on", "Not valid", "Damaged" or
// "Unreadable".
const char* VerdictWord(Verdict verdict);

// The verdicts of a run, counted, for its closing line.
class VerdictCounts
{
public:
    // noted: the file has a note to read (HasNoteToRead).
    void Add(Verdict verdict, bool noted = false)
    {
        ++m_counts[static_cast<size_t>(verdict)];
        m_noted += noted;
    }
    size_t Count(Verdict verdict) const { return m_counts[static_cast<size_t>(verdict)]; }
    size_t Noted() const { return m_noted; }
    size_t Total() const;
    // "14 files: 11 known releases, 2 add-ons, 1 not valid"; "1 file: 1 damaged";
    // "20,003 files: 20,003 not valid"; the files with a note to read last,
    // as they are among those counted before: "3 files: 3 known releases, 2 with a note".
    // Each verdict is told as the window shows it (ShownVerdict).
    std::string Summary() const;

private:
    size_t m_counts[kVerdictCount] = {};
    size_t m_noted = 0;
};
