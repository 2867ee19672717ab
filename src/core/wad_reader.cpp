#include "wad_reader.h"

#include <algorithm>

namespace
{

const uint64_t kHeaderSize = 12;
const uint64_t kEntrySize = 16;
const size_t kNameAt = 8;

int32_t LoadInt32(const unsigned char* p)
{
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

WadLump LumpAt(const unsigned char* e, size_t nameBytes)
{
    WadLump lump;
    lump.position = static_cast<uint32_t>(LoadInt32(e));
    lump.size = static_cast<uint32_t>(LoadInt32(e + 4));
    for (size_t c = 0; c < nameBytes && e[kNameAt + c] != 0; ++c)
    {
        const unsigned char ch = e[kNameAt + c];
        lump.name.push_back(static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch));
    }
    return lump;
}

// The entry cut by the file's end at `at`, with `present` of its bytes there:
// whole enough when its name ends (a NUL) before the cut.
bool ReadCutEntry(ByteSource& source, uint64_t at, size_t present, WadLump& lump)
{
    unsigned char e[kEntrySize] = {};
    if (present <= kNameAt || source.ReadAt(at, e, present) != present)
        return false;
    bool nameEnds = false;
    for (size_t c = kNameAt; c < present && !nameEnds; ++c)
        nameEnds = e[c] == 0;
    if (!nameEnds)
        return false;
    lump = LumpAt(e, present - kNameAt);
    return true;
}

} // namespace

WadDirectory ReadWadDirectory(ByteSource& source, const WadLimits& limits)
{
    WadDirectory wad;
    wad.fileSize = source.Size();
    unsigned char header[kHeaderSize];
    const size_t got = source.ReadAt(0, header, sizeof header);
    wad.iwadHeader = got > 0 && header[0] == 'I';
    if (got != sizeof header)
    {
        wad.status = WadDirectory::DirectoryPastEnd;
        wad.bytesNeeded = kHeaderSize;
        return wad;
    }
    wad.lumpCount = LoadInt32(header + 4);
    wad.directoryOffset = LoadInt32(header + 8);
    if (wad.lumpCount < 0 || wad.directoryOffset < 0 ||
        (wad.lumpCount > 0 && uint64_t(wad.directoryOffset) < kHeaderSize))
    {
        wad.status = WadDirectory::BadHeader;
        return wad;
    }

    // Both fit in 64 bits: at most 2^31 + 16 * 2^31.
    const uint64_t offset = uint64_t(wad.directoryOffset);
    const uint64_t directoryBytes = uint64_t(wad.lumpCount) * kEntrySize;
    wad.bytesNeeded = std::max(kHeaderSize, offset + directoryBytes);
    const bool directoryWhole = offset + directoryBytes <= wad.fileSize;

    // Only entries that lie inside the file, and no more than the limit.
    uint64_t readable = 0;
    if (offset < wad.fileSize)
        readable = std::min(directoryBytes, (wad.fileSize - offset) / kEntrySize * kEntrySize);
    if (readable > limits.maxDirectoryBytes)
    {
        readable = limits.maxDirectoryBytes / kEntrySize * kEntrySize;
        wad.directoryCapped = true;
    }

    std::vector<unsigned char> entries(static_cast<size_t>(readable));
    const size_t read = readable ? source.ReadAt(offset, entries.data(), entries.size()) : 0;
    const size_t count = read / kEntrySize;
    wad.lumps.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        WadLump lump = LumpAt(entries.data() + i * kEntrySize, 8);
        // Markers have no data, and their position means nothing.
        if (lump.size > 0)
        {
            const uint64_t end = uint64_t(lump.position) + lump.size;
            if (end > wad.fileSize)
                ++wad.lumpsPastEnd;
            wad.bytesNeeded = std::max(wad.bytesNeeded, end);
        }
        wad.lumps.push_back(std::move(lump));
    }

    if (!directoryWhole && !wad.directoryCapped && read == readable && offset < wad.fileSize)
    {
        const uint64_t at = offset + readable;
        if (at < wad.fileSize && wad.fileSize - at < kEntrySize)
            wad.hasCutEntry = ReadCutEntry(source, at, size_t(wad.fileSize - at), wad.cutEntry);
    }

    if (!directoryWhole || read < readable)
        wad.status = WadDirectory::DirectoryPastEnd;
    else if (wad.lumpsPastEnd > 0)
        wad.status = WadDirectory::LumpsPastEnd;
    else
        wad.status = WadDirectory::Intact;
    return wad;
}
