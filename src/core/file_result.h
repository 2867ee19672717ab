#pragma once

#include "identification.h"
#include "stop_token.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// One file's outcome in a run over many files, as the lists show it.
struct FileResult
{
    std::filesystem::path path;
    bool opened = false;
    bool gone = false; // not there when it was opened: removed since it was listed
    std::string error; // why the file couldn't be read, when it couldn't
    Identification id;
};

// Opens and judges one file. A stop ends its reading early (the
// result is then to be dropped). The WAD directory, which a hostile file can
// make large, is not kept; keepMaps keeps the maps, which a report names.
// bytesRead, when given, grows by each block read (up to the file's size).
FileResult Examine(const std::filesystem::path& path, const DigestIndex& index, const IdentifyOptions& how,
                   const StopToken* stop = nullptr, bool keepMaps = false,
                   std::atomic<uint64_t>* bytesRead = nullptr);

// Whether a result is listed: every file given by name (or that couldn't be
// read); a file found in a folder only when it may be a game file (or with
// all), so that the other files of a store's install (its .kpf archives)
// leave a clean install clean. A file found in a folder and gone by the time
// it was opened is no error: removed during the run, it is passed over as if
// the folder had been listed after (a file named that is gone stays one).
bool WorthListing(const FileResult& result, bool named, bool all = false);

// "OK", "NOT VALID", "NOT A WAD" or "ERROR".
const char* StatusWord(const FileResult& result);

// The known releases, the reason it couldn't be read, or the diagnosis' one
// line: "Doom II 1.9", "mod (PWAD) for Doom II"; with a name that misleads
// engines, what they will do ("Freedoom: Phase 1 0.12.1, named doom2.wad: ...").
std::string DescribeResult(const FileResult& result);

// corvane-identify's text line, with its line break: status, description
// and path, padded so that the paths line up on most lines. The status word
// is its first kStatusWidth characters.
const size_t kStatusWidth = 9;
std::string ResultLine(const FileResult& result);

// Whether the file is a known release with a note to read (NeedsALook).
bool HasNoteToRead(const FileResult& result);

// The notes to read under the file's line, as a terminal and the game-files
// window's Copy show them: each "           Note: ...", indented under the
// description, with its line break; empty where there is none.
std::string NoteLines(const FileResult& result);

// A verdict a player reads at a glance.
enum class Verdict
{
    Known,
    AddOn, // a known release that is loaded with a game's IWAD
    NotValid,
    Damaged, // a WAD or zip that is cut short or broken
    Unreadable
};
Verdict VerdictOf(const FileResult& result);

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
    std::string Summary() const;

private:
    size_t m_counts[5] = {};
    size_t m_noted = 0;
};
