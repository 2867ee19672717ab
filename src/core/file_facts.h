#pragma once

#include "block_watch.h"
#include "byte_source.h"
#include "game_guess.h"
#include "nearest_release.h"
#include "wad_reader.h"
#include "zip_reader.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// What a file is, from its first bytes and its structure: never from its name.
// How each kind is told, and what is said of it, is in file_kinds.h.
struct FileFacts
{
    enum Kind
    {
        Unreadable, // couldn't be read: not opened, or its first bytes not read (Verdict::Unreadable)
        Empty,
        Wad, // "IWAD" or "PWAD": see wad and game
        Zip, // see zip
        SevenZip,
        Rar,
        Gzip,
        Dehacked, // a DeHackEd patch, plain text
        NotWad    // none of these: see head
    };

    Kind kind = Unreadable;
    uint64_t size = 0;
    std::vector<unsigned char> head; // the first bytes, up to 16
    WadDirectory wad;
    GameGuess game;
    ZipListing zip;
    // Not read here: a WAD's digest pass finds it (near_miss_digests.h).
    NearMissEvidence nearMiss;
};

// onBlock watches each block of a long read (the members of a zip); once it
// says stop, the reading stops and the facts are incomplete.
// zipLimits bound what a zip's members cost.
FileFacts ReadFileFacts(ByteSource& source, const BlockWatch& onBlock = BlockWatch(),
                        const ZipLimits& zipLimits = ZipLimits());
FileFacts ReadFileFacts(const wxString& path, const BlockWatch& onBlock = BlockWatch());
