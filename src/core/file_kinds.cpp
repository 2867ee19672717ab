/*
 * Holds the table that tells the kinds of file apart, and the lookups over it. A file's first
 * bytes are tried against the rows from the top, each row's magics before its bid, and the first
 * fit wins. The row found carries the reader that fills in the facts and the texts shown to the
 * user, so a new kind is mostly a new row.
 */
#include "file_kinds.h"

#include "game_guess.h"
#include "wad_reader.h"
#include "zip_reader.h"

#include <cstring>

namespace
{

// The length comes from strlen, which is why a magic can't hold a NUL. A head shorter than the
// magic doesn't match, and memcmp stays within the bytes read.
bool StartsWith(const std::vector<unsigned char>& head, const char* magic)
{
    const size_t length = std::strlen(magic);
    return head.size() >= length && std::memcmp(head.data(), magic, length) == 0;
}

// "Patch File for DeHackEd", after a UTF-8 byte-order mark or blank lines
// that editors leave.
bool IsDehacked(ByteSource& source)
{
    // The text is 23 characters long and must lie wholly within the 64 bytes read, so at most 41
    // bytes of mark and blanks may come before it.
    static const char kMagic[] = "Patch File for DeHackEd";
    unsigned char text[64];
    const size_t got = source.ReadAt(0, text, sizeof text);
    size_t i = 0;
    if (got >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
        i = 3;
    while (i < got && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    const size_t length = sizeof kMagic - 1;
    // The index never passes got, so the subtraction can't wrap round, even when nothing was read.
    return got - i >= length && std::memcmp(text + i, kMagic, length) == 0;
}

void ReadWad(ByteSource& source, const BlockWatch&, const ZipLimits&, FileFacts& facts)
{
    // The directory has to come first: the game is guessed from its lumps.
    facts.wad = ReadWadDirectory(source);
    facts.game = GuessGame(facts.wad.lumps);
}

void ReadZipMembers(ByteSource& source, const BlockWatch& onBlock, const ZipLimits& zipLimits,
                    FileFacts& facts)
{
    facts.zip = ReadZip(source, zipLimits, onBlock);
}

} // namespace

// Built on the first call and kept, so references to its rows stay valid after a lookup returns.
// Magics left out of a row are null.
const std::vector<FileKind>& FileKinds()
{
    // kind, magic, bid, read, name; below, the diagnosis's line.
    // clang-format off
    static const std::vector<FileKind> kinds = {
        {FileFacts::Wad, {"IWAD", "PWAD"}, nullptr, ReadWad, nullptr,
         nullptr},
        {FileFacts::Zip, {"PK\x03\x04", "PK\x05\x06", "PK\x07\x08"}, nullptr, ReadZipMembers, "ZIP archive",
         nullptr},
        {FileFacts::SevenZip, {"7z\xBC\xAF\x27\x1C"}, nullptr, nullptr, "7-Zip archive",
         "A 7-Zip archive, not a WAD: take the WAD file out of it and check that."},
        {FileFacts::Rar, {"Rar!\x1A\x07"}, nullptr, nullptr, "RAR archive",
         "A RAR archive, not a WAD: take the WAD file out of it and check that."},
        {FileFacts::Gzip, {"\x1F\x8B"}, nullptr, nullptr, "gzip archive",
         "A gzip-compressed file, not a WAD: unpack it and check what comes out."},
        {FileFacts::Dehacked, {}, IsDehacked, nullptr, "DeHackEd patch",
         "A DeHackEd patch (text), not a WAD: it changes a game and is loaded together "
         "with the game's IWAD."},
        {FileFacts::NotWad, {}, nullptr, nullptr, "not a WAD file",
         "Not a WAD file: it starts with %s, where a WAD starts with IWAD or PWAD."},
        {FileFacts::Empty, {}, nullptr, nullptr, "empty file",
         "The file is empty (0 bytes): a download or copy that didn't finish?"},
        {FileFacts::Unreadable, {}, nullptr, nullptr, "unreadable",
         "The file's first bytes can't be read."},
    };
    // clang-format on
    return kinds;
}

const FileKind& FileKindOf(FileFacts::Kind kind)
{
    for (const FileKind& row : FileKinds())
        if (row.kind == kind)
            return row;
    return FileKinds().back(); // not reached: every kind has its row
}

const FileKind& BidFileKind(const std::vector<unsigned char>& head, ByteSource& source)
{
    for (const FileKind& row : FileKinds())
    {
        for (const char* magic : row.magic)
            if (magic && StartsWith(head, magic))
                return row;
        // A bid reads the source again, so it runs only when no earlier row has matched.
        if (row.bid && row.bid(source))
            return row;
    }
    // The rows without magic or bid can't match in the loop, so NotWad is looked up by its kind.
    return FileKindOf(FileFacts::NotWad);
}

wxString FileKindName(const FileFacts& facts)
{
    const char* name = FileKindOf(facts.kind).name;
    if (name)
        return name;
    return facts.wad.iwadHeader ? "IWAD" : "PWAD";
}
