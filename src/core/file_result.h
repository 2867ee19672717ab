#pragma once

#include "identification.h"
#include "stop_token.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One file's outcome in a run over many files, as the lists show it.
struct FileResult
{
    std::filesystem::path path;
    bool opened = false;
    bool gone = false; // not there when it was opened: removed since it was listed
    std::string error; // why the file couldn't be read (its verdict is then Unreadable)
    Identification id;
    // The same file under each of its other names, in their order: read
    // once, judged under each name, as engines go by the name.
    std::vector<FileResult> others;
};

// Opens and judges one file. A stop ends its reading early (the
// result is then to be dropped). The WAD directory, which a hostile file can
// make large, is not kept; keepMaps keeps the maps, which a report names.
// bytesRead, when given, grows by each block read (up to the file's size).
// others: the file's other names, each given a result of its own.
FileResult Examine(const std::filesystem::path& path, const DigestIndex& index, const IdentifyOptions& how,
                   const StopToken* stop = nullptr, bool keepMaps = false,
                   std::atomic<uint64_t>* bytesRead = nullptr,
                   const std::vector<std::filesystem::path>& others = {});

// Whether a result is listed: every file given by name (or that couldn't be
// read); a file found in a folder only when it may be a game file (or with
// all), so that the other files of a store's install (its .kpf archives)
// leave a clean install clean. A file found in a folder and gone by the time
// it was opened is no error: removed during the run, it is passed over as if
// the folder had been listed after (a file named that is gone stays one).
bool WorthListing(const FileResult& result, bool named, bool all = false);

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
