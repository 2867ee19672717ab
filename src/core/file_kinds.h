#pragma once

#include "block_watch.h"
#include "byte_source.h"
#include "file_facts.h"

#include <wx/string.h>

#include <vector>

// One row for each kind of file Corvane tells apart: how its first bytes show
// it, what more is read of it, and what the diagnosis and the report say of
// it. File facts, the diagnosis and the report read this one table.
struct FileKind
{
    FileFacts::Kind kind;
    // The file starts with one of these (none holds a NUL); unused ones null.
    const char* magic[3];
    // Or, where the first bytes don't tell, a look at more of the file.
    bool (*bid)(ByteSource& source);
    // What the diagnosis needs beyond the first bytes: a WAD's directory and
    // game, a zip's members (within zipLimits). onBlock is passed on to long reads.
    void (*read)(ByteSource& source, const BlockWatch& onBlock, const ZipLimits& zipLimits, FileFacts& facts);
    // The diagnosis's and the report's kind; null for a WAD, which is called
    // by its header word (IWAD, PWAD).
    const char* name;
    // The diagnosis, where one line says it all ("%s": the first bytes); null
    // where it is told from what was read.
    const char* line;
};

// Every kind, in the order the first bytes are tried against them. Empty and
// Unreadable are told before any (no bytes, no first bytes), NotWad after all.
const std::vector<FileKind>& FileKinds();

const FileKind& FileKindOf(FileFacts::Kind kind);

// The first kind whose magic or bid fits; NotWad's when none does.
const FileKind& BidFileKind(const std::vector<unsigned char>& head, ByteSource& source);

// "ZIP archive", "IWAD": what the diagnosis and the report call the file.
wxString FileKindName(const FileFacts& facts);
