#include "file_facts.h"

#include "file_source.h"

#include <cstring>

namespace
{

bool StartsWith(const std::vector<unsigned char>& head, size_t skip, const char* magic, size_t length)
{
    return head.size() >= skip + length && std::memcmp(head.data() + skip, magic, length) == 0;
}

// "Patch File for DeHackEd", after a UTF-8 byte-order mark or blank lines
// that editors leave.
bool IsDehacked(ByteSource& source)
{
    static const char kMagic[] = "Patch File for DeHackEd";
    unsigned char text[64];
    const size_t got = source.ReadAt(0, text, sizeof text);
    size_t i = 0;
    if (got >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
        i = 3;
    while (i < got && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    const size_t length = sizeof kMagic - 1;
    return got - i >= length && std::memcmp(text + i, kMagic, length) == 0;
}

} // namespace

FileFacts ReadFileFacts(ByteSource& source, const BlockCallback& onBlock)
{
    FileFacts facts;
    facts.size = source.Size();
    if (facts.size == 0)
    {
        facts.kind = FileFacts::Empty;
        return facts;
    }
    facts.head.resize(16);
    facts.head.resize(source.ReadAt(0, facts.head.data(), facts.head.size()));
    if (facts.head.empty())
        return facts; // Unreadable

    const auto& h = facts.head;
    if (StartsWith(h, 0, "IWAD", 4) || StartsWith(h, 0, "PWAD", 4))
    {
        facts.kind = FileFacts::Wad;
        facts.wad = ReadWadDirectory(source);
        facts.game = GuessGame(facts.wad.lumps);
    }
    else if (StartsWith(h, 0, "PK\x03\x04", 4) || StartsWith(h, 0, "PK\x05\x06", 4) ||
             StartsWith(h, 0, "PK\x07\x08", 4))
    {
        facts.kind = FileFacts::Zip;
        facts.zip = ReadZip(source, ZipLimits(), onBlock);
    }
    else if (StartsWith(h, 0, "7z\xBC\xAF\x27\x1C", 6))
        facts.kind = FileFacts::SevenZip;
    else if (StartsWith(h, 0, "Rar!\x1A\x07", 6))
        facts.kind = FileFacts::Rar;
    else if (StartsWith(h, 0, "\x1F\x8B", 2))
        facts.kind = FileFacts::Gzip;
    else if (IsDehacked(source))
        facts.kind = FileFacts::Dehacked;
    else
        facts.kind = FileFacts::NotWad;
    return facts;
}

FileFacts ReadFileFacts(const wxString& path, const BlockCallback& onBlock)
{
    FileSource source(path);
    if (!source.IsOpened())
        return FileFacts();
    return ReadFileFacts(source, onBlock);
}
