#include "zip_reader.h"

#include "diagnosis.h"
#include "digest.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Every offset and length below comes from a file that may be hostile: each
// one is checked against the source's size before it is used, and nothing the
// file declares sizes an allocation beyond the caller's limits.

namespace
{

const uint32_t kLocalSignature = 0x04034b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kEndSignature = 0x06054b50;
const uint32_t kZip64EndSignature = 0x06064b50;
const uint32_t kZip64LocatorSignature = 0x07064b50;

const size_t kEndSize = 22;
const size_t kMaxCommentSize = 65535;
const size_t kZip64LocatorSize = 20;
const size_t kZip64EndSize = 56;
const size_t kCentralSize = 46;
const size_t kLocalSize = 30;
// A member is read and inflated a digest's block at a time, and the caller's
// callback runs as often as during a digest of the file.
const size_t kBlockSize = kDigestBlockSize;

const uint32_t kMarker32 = 0xFFFFFFFF;
const uint16_t kMarker16 = 0xFFFF;

const uint16_t kFlagEncrypted = 1u << 0;
const uint16_t kFlagUtf8 = 1u << 11;

const wxString kNoDirectory = "no central directory: the archive is damaged or cut short";

uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t Get64(const unsigned char* p)
{
    return uint64_t(Get32(p)) | (uint64_t(Get32(p + 4)) << 32);
}

// Whether [offset, offset + length) lies within the first size bytes, without overflow.
bool Fits(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

bool ReadExact(ByteSource& source, uint64_t sourceSize, uint64_t offset, void* buffer, size_t count)
{
    return Fits(offset, count, sourceSize) && source.ReadAt(offset, buffer, count) == count;
}

wxString Number(uint64_t n)
{
    return wxString(std::to_string(n));
}

// "2 GiB", "512 KiB", "1000 bytes": the largest unit that divides the size.
wxString SizeText(uint64_t bytes)
{
    static const struct
    {
        unsigned shift;
        const char* unit;
    } units[] = {{30, " GiB"}, {20, " MiB"}, {10, " KiB"}};
    for (const auto& u : units)
    {
        const uint64_t one = uint64_t(1) << u.shift;
        if (bytes >= one && bytes % one == 0)
            return Number(bytes >> u.shift) + u.unit;
    }
    return Number(bytes) + " bytes";
}

// Code page 437, bytes 0x80 to 0xFF: what DOS-era zip tools wrote names in
// when the UTF-8 flag is clear.
const uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(const unsigned char* p, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const unsigned char c = p[i];
        size_t more;
        uint32_t cp;
        uint32_t least;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        else if ((c & 0xE0) == 0xC0)
            more = 1, cp = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0)
            more = 2, cp = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0)
            more = 3, cp = c & 0x07, least = 0x10000;
        else
            return false;
        if (n - i - 1 < more)
            return false;
        for (size_t k = 1; k <= more; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

wxString DecodeName(const unsigned char* p, size_t n, bool utf8)
{
    if (utf8 && IsValidUtf8(p, n))
    {
        const wxString s = wxString::FromUTF8(reinterpret_cast<const char*>(p), n);
        if (!s.empty() || n == 0)
            return s;
    }
    wxString s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i)
        s += wxUniChar(p[i] < 0x80 ? p[i] : kCp437High[p[i] - 0x80]);
    return s;
}

// Compared on the stored bytes: ".wad" is the same in UTF-8 and code page 437.
bool EndsWithWad(const unsigned char* p, size_t n)
{
    if (n < 4 || p[n - 4] != '.')
        return false;
    const char* wad = "wad";
    for (size_t i = 0; i < 3; ++i)
        if ((p[n - 3 + i] | 0x20) != wad[i])
            return false;
    return true;
}

wxString MethodText(uint16_t method)
{
    static const struct
    {
        uint16_t method;
        const char* name;
    } names[] = {{1, "Shrink"},     {6, "Implode"}, {9, "Deflate64"}, {12, "BZIP2"}, {14, "LZMA"},
                 {93, "Zstandard"}, {95, "XZ"},     {98, "PPMd"},     {99, "AES"}};
    wxString text = "compressed with method " + Number(method);
    for (const auto& n : names)
        if (n.method == method)
            text += wxString(" (") + n.name + ")";
    return text;
}

// Where the central directory is, as the end records give it.
struct Directory
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t entries = 0;
    bool zip64 = false;
    uint64_t endRecords = 0; // where the end records begin: the directory must end before
};

enum class Zip64End
{
    Read,
    Missing,
    Split,
};

// The zip64 end record, through the locator just before the end record.
Zip64End ReadZip64End(ByteSource& source, uint64_t sourceSize, uint64_t locatorAt, Directory& dir)
{
    unsigned char loc[kZip64LocatorSize];
    if (!ReadExact(source, sourceSize, locatorAt, loc, sizeof loc))
        return Zip64End::Missing;
    if (Get32(loc + 16) > 1)
        return Zip64End::Split;
    const uint64_t recordAt = Get64(loc + 8);
    unsigned char rec[kZip64EndSize];
    if (!Fits(recordAt, kZip64EndSize, locatorAt) ||
        !ReadExact(source, sourceSize, recordAt, rec, sizeof rec) || Get32(rec) != kZip64EndSignature)
        return Zip64End::Missing;
    if (Get32(rec + 16) != 0 || Get32(rec + 20) != 0)
        return Zip64End::Split;
    dir.entries = Get64(rec + 32);
    dir.size = Get64(rec + 40);
    dir.offset = Get64(rec + 48);
    dir.zip64 = true;
    dir.endRecords = recordAt;
    return Zip64End::Read;
}

bool FindDirectory(ByteSource& source, uint64_t sourceSize, Directory& dir, wxString& problem)
{
    problem = kNoDirectory;
    if (sourceSize < kEndSize)
        return false;
    const size_t tailSize = static_cast<size_t>(
        sourceSize < kEndSize + kMaxCommentSize ? sourceSize : kEndSize + kMaxCommentSize);
    const uint64_t tailAt = sourceSize - tailSize;
    std::vector<unsigned char> tail(tailSize);
    if (source.ReadAt(tailAt, tail.data(), tailSize) != tailSize)
        return false;

    // Backwards from the end: the first record whose comment reaches exactly
    // to the end wins, so a record-like run of bytes inside a comment doesn't.
    // Failing that (bytes appended after the archive), the one nearest the
    // end whose comment fits.
    size_t found = tailSize;
    for (size_t pos = tailSize - kEndSize + 1; pos-- > 0;)
    {
        if (Get32(&tail[pos]) != kEndSignature)
            continue;
        const size_t commentEnd = pos + kEndSize + Get16(&tail[pos + 20]);
        if (commentEnd > tailSize)
            continue;
        if (found == tailSize)
            found = pos;
        if (commentEnd == tailSize)
        {
            found = pos;
            break;
        }
    }
    if (found == tailSize)
        return false;

    const unsigned char* end = &tail[found];
    const uint64_t endAt = tailAt + found;
    const uint16_t disk = Get16(end + 4);
    const uint16_t directoryDisk = Get16(end + 6);
    dir.entries = Get16(end + 10);
    dir.size = Get32(end + 12);
    dir.offset = Get32(end + 16);
    dir.endRecords = endAt;
    const bool wants64 = disk == kMarker16 || directoryDisk == kMarker16 || Get16(end + 8) == kMarker16 ||
                         dir.entries == kMarker16 || dir.size == kMarker32 || dir.offset == kMarker32;

    unsigned char locator[4];
    if (endAt >= kZip64LocatorSize &&
        ReadExact(source, sourceSize, endAt - kZip64LocatorSize, locator, sizeof locator) &&
        Get32(locator) == kZip64LocatorSignature)
    {
        switch (ReadZip64End(source, sourceSize, endAt - kZip64LocatorSize, dir))
        {
        case Zip64End::Read:
            problem.clear();
            return true;
        case Zip64End::Split:
            problem = "split over several disks";
            return false;
        case Zip64End::Missing:
            // Without the markers the 32-bit fields are complete: a locator-like
            // run of bytes before the end record must not spoil them.
            if (wants64)
            {
                problem = kNoDirectory + " (the zip64 end record is missing)";
                return false;
            }
            break;
        }
    }
    if ((disk != 0 && disk != kMarker16) || (directoryDisk != 0 && directoryDisk != kMarker16))
    {
        problem = "split over several disks";
        return false;
    }
    problem.clear();
    return true;
}

// Replaces the header fields that hold the 0xFFFFFFFF marker with the values
// of the zip64 extra field (0x0001), which holds only those, in this order.
bool ApplyZip64Extra(const unsigned char* extra, size_t length, uint64_t& size, uint64_t& packedSize,
                     uint64_t& offset)
{
    const bool needSize = size == kMarker32, needPacked = packedSize == kMarker32,
               needOffset = offset == kMarker32;
    if (!needSize && !needPacked && !needOffset)
        return true;
    size_t pos = 0;
    while (length - pos >= 4)
    {
        const uint16_t id = Get16(extra + pos);
        const size_t n = Get16(extra + pos + 2);
        pos += 4;
        if (n > length - pos)
            return false;
        if (id == 0x0001)
        {
            const unsigned char* field = extra + pos;
            size_t left = n;
            uint64_t* wanted[3] = {needSize ? &size : nullptr, needPacked ? &packedSize : nullptr,
                                   needOffset ? &offset : nullptr};
            for (uint64_t* w : wanted)
            {
                if (!w)
                    continue;
                if (left < 8)
                    return false;
                *w = Get64(field);
                field += 8;
                left -= 8;
            }
            return true;
        }
        pos += n;
    }
    return false;
}

// What the central directory says of a .wad member, kept to read it after the walk.
struct WadEntry
{
    wxString name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t packedSize = 0;
    uint64_t localOffset = 0;
    bool zip64Missing = false;
};

// Feeds the member's bytes to its digests; false when they run past the
// declared size.
bool Feed(Digester& digest, const unsigned char* data, size_t n, uint64_t declared)
{
    if (n > declared - digest.Bytes())
        return false;
    digest.Update(data, n);
    return true;
}

const wxString kReadFailed = "damaged (the data is cut short or unreadable)";
const wxString kTooLong = "damaged (the data is longer than its declared size)";
const wxString kStopped = "not read: stopped";

wxString CopyStored(ByteSource& source, uint64_t sourceSize, uint64_t at, uint64_t size, Digester& digest,
                    const BlockWatch& onBlock)
{
    std::vector<unsigned char> buffer(kBlockSize);
    uint64_t left = size;
    while (left > 0)
    {
        const size_t n = left < kBlockSize ? static_cast<size_t>(left) : kBlockSize;
        if (!ReadExact(source, sourceSize, at, buffer.data(), n))
            return kReadFailed;
        digest.Update(buffer.data(), n);
        at += n;
        left -= n;
        if (!onBlock.GoOn())
            return kStopped;
    }
    return wxString();
}

wxString Inflate(ByteSource& source, uint64_t sourceSize, uint64_t at, uint64_t packedSize, uint64_t size,
                 Digester& digest, const BlockWatch& onBlock)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return "not read: out of memory";
    std::vector<unsigned char> in(kBlockSize), out(kBlockSize);
    uint64_t inLeft = packedSize;
    wxString problem;
    // Every pass either consumes input or produces output (zlib returns Z_OK
    // only on progress), and both are bounded: the loop ends.
    for (;;)
    {
        if (z.avail_in == 0 && inLeft > 0)
        {
            const size_t n = inLeft < kBlockSize ? static_cast<size_t>(inLeft) : kBlockSize;
            if (!ReadExact(source, sourceSize, at, in.data(), n))
            {
                problem = kReadFailed;
                break;
            }
            at += n;
            inLeft -= n;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(kBlockSize);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = kBlockSize - z.avail_out;
        if (produced > 0 && !Feed(digest, out.data(), produced, size))
        {
            problem = kTooLong;
            break;
        }
        if (!onBlock.GoOn())
        {
            problem = kStopped;
            break;
        }
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR)
        {
            problem = "damaged (deflate data error)";
            break;
        }
        if (rc == Z_MEM_ERROR)
        {
            problem = "not read: out of memory";
            break;
        }
        // Z_BUF_ERROR with room for output: no input left before the stream's end.
        if (rc == Z_BUF_ERROR)
        {
            problem = "damaged (the deflate data ends early)";
            break;
        }
    }
    inflateEnd(&z);
    return problem;
}

// The bytes a member takes, from its local header to the end of its data.
struct Span
{
    uint64_t begin;
    uint64_t end;
};

const size_t kHeadSize = 16;

// The first bytes of a member, without inflating more of it than they need:
// what a member that isn't digested claims to be. Empty when they can't be
// read.
std::vector<unsigned char> ReadHead(ByteSource& source, uint64_t sourceSize, uint64_t at, const WadEntry& e)
{
    std::vector<unsigned char> head(static_cast<size_t>(e.size < kHeadSize ? e.size : kHeadSize));
    if (e.method == 0)
    {
        if (!ReadExact(source, sourceSize, at, head.data(), head.size()))
            head.clear();
        return head;
    }
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    // A few blocks of input at most: deflate puts no more than that before
    // the first bytes of its output.
    unsigned char in[4096];
    uint64_t inLeft = e.packedSize < 16 * sizeof in ? e.packedSize : 16 * sizeof in;
    z.next_out = head.data();
    z.avail_out = static_cast<uInt>(head.size());
    int rc = Z_OK;
    while (z.avail_out > 0 && rc == Z_OK && inLeft > 0)
    {
        const size_t n = inLeft < sizeof in ? static_cast<size_t>(inLeft) : sizeof in;
        if (!ReadExact(source, sourceSize, at, in, n))
            break;
        at += n;
        inLeft -= n;
        z.next_in = in;
        z.avail_in = static_cast<uInt>(n);
        while (z.avail_out > 0 && z.avail_in > 0 && (rc = inflate(&z, Z_NO_FLUSH)) == Z_OK)
        {
        }
        if (rc == Z_BUF_ERROR)
            rc = Z_OK; // all of this input taken: more comes
    }
    head.resize(head.size() - z.avail_out);
    inflateEnd(&z);
    return head;
}

const wxString kBomb = "it would inflate to over %s times its packed size, as a zip bomb does";

wxString ReadMember(ByteSource& source, uint64_t sourceSize, const WadEntry& e, const ZipLimits& limits,
                    const BlockWatch& onBlock, std::vector<Span>& taken, ZipMember& member)
{
    if (e.flags & kFlagEncrypted)
        return "encrypted";
    if (e.method != 0 && e.method != 8)
        return MethodText(e.method);
    if (e.zip64Missing)
        return "damaged (the zip64 sizes are missing)";
    if (e.method == 0 && e.packedSize != e.size)
        return "damaged (a stored member's two sizes differ)";
    // A member larger than any release is none, and isn't inflated whole to
    // be sure (a member declared 2 GiB at just under 1,000 to 1 takes seconds
    // of a core). Deflate packs a run of one byte about 1,030 to 1 at best, a
    // real WAD to a half or a third: a member declared to grow more than the
    // bound is a zip bomb, made to cost time. Inflating stops at the declared
    // size, so declaring less gets no further. Of both, the first bytes are
    // read: what the member claims to be.
    wxString refused;
    if (e.size > limits.maxMemberSize)
    {
        member.brief =
            limits.tooLarge.empty() ? "larger than " + SizeText(limits.maxMemberSize) : limits.tooLarge;
        refused = limits.tooLarge.empty()
                      ? member.brief
                      : member.brief + " (over " + GroupDigits(limits.maxMemberSize) + " bytes)";
    }
    else if (limits.maxRatio > 0 && e.size > 0 && e.packedSize <= (e.size - 1) / limits.maxRatio)
    {
        refused = wxString::Format(kBomb, GroupDigits(limits.maxRatio));
        member.brief = "a zip bomb";
    }

    unsigned char local[kLocalSize];
    if (!ReadExact(source, sourceSize, e.localOffset, local, sizeof local) || Get32(local) != kLocalSignature)
        return refused.empty() ? wxString("damaged (no local header where the directory points)") : refused;
    // The local name and extra field may differ in length from the directory's.
    const uint64_t dataAt = e.localOffset + kLocalSize + Get16(local + 26) + Get16(local + 28);
    if (!Fits(dataAt, e.packedSize, sourceSize))
        return refused.empty() ? wxString("damaged (the data runs past the end of the archive)") : refused;
    if (!refused.empty())
    {
        member.head = ReadHead(source, sourceSize, dataAt, e);
        return refused;
    }
    // Members sharing their bytes make a small archive inflate without end
    // (a zip bomb); a tool that writes archives never does that.
    const Span span = {e.localOffset, dataAt + e.packedSize};
    for (const Span& t : taken)
        if (span.begin < t.end && t.begin < span.end)
            return "damaged (overlaps another member)";
    taken.push_back(span);

    Digester digest(Digests::Md5 | Digests::Crc32);
    const wxString problem = e.method == 0
                                 ? CopyStored(source, sourceSize, dataAt, e.size, digest, onBlock)
                                 : Inflate(source, sourceSize, dataAt, e.packedSize, e.size, digest, onBlock);
    if (!problem.empty())
        return problem;
    if (digest.Bytes() != e.size)
        return "damaged (the data ends short: " + Number(digest.Bytes()) + " of " + Number(e.size) +
               " bytes)";
    if (digest.Crc32() != e.crc)
        return "damaged (CRC-32 mismatch)";
    member.md5 = digest.Finish().md5;
    return wxString();
}

} // namespace

ZipListing ReadZip(ByteSource& source, const ZipLimits& limits, const BlockWatch& onBlock)
{
    ZipListing listing;
    const uint64_t sourceSize = source.Size();

    Directory dir;
    if (!FindDirectory(source, sourceSize, dir, listing.problem))
        return listing;
    if (!Fits(dir.offset, dir.size, dir.endRecords))
    {
        listing.problem = kNoDirectory + " (the directory at byte " + Number(dir.offset) + ", " +
                          Number(dir.size) + " bytes long, runs past byte " + Number(dir.endRecords) + ")";
        return listing;
    }
    if (dir.size > limits.centralDirectoryBytes || dir.size > std::numeric_limits<size_t>::max())
    {
        listing.problem = "central directory larger than " + SizeText(limits.centralDirectoryBytes);
        return listing;
    }
    // Bounded by the limit and by the archive's own size.
    std::vector<unsigned char> cd(static_cast<size_t>(dir.size));
    if (!ReadExact(source, sourceSize, dir.offset, cd.data(), cd.size()))
    {
        listing.problem = kNoDirectory;
        return listing;
    }

    std::vector<WadEntry> wads;
    uint64_t count = 0;
    size_t pos = 0;
    // Each pass moves on by at least one header's fixed part.
    while (pos < cd.size())
    {
        const unsigned char* h = &cd[pos];
        const size_t left = cd.size() - pos;
        if (left < kCentralSize || Get32(h) != kCentralSignature)
            break;
        const size_t nameLength = Get16(h + 28), extraLength = Get16(h + 30), commentLength = Get16(h + 32);
        const size_t length = kCentralSize + nameLength + extraLength + commentLength;
        if (length > left)
            break;
        ++count;
        pos += length;

        const unsigned char* name = h + kCentralSize;
        if (!EndsWithWad(name, nameLength))
            continue;
        if (wads.size() >= limits.maxWads)
        {
            ++listing.skippedWads;
            continue;
        }
        WadEntry e;
        e.flags = Get16(h + 8);
        e.method = Get16(h + 10);
        e.crc = Get32(h + 16);
        e.packedSize = Get32(h + 20);
        e.size = Get32(h + 24);
        e.localOffset = Get32(h + 42);
        e.name = DecodeName(name, nameLength, (e.flags & kFlagUtf8) != 0);
        e.zip64Missing =
            !ApplyZip64Extra(name + nameLength, extraLength, e.size, e.packedSize, e.localOffset);
        wads.push_back(e);
    }
    if (pos != cd.size())
    {
        listing.problem = "damaged central directory (entry " + Number(count + 1) + ")";
        return listing;
    }
    // Writers without zip64 let the 16-bit count wrap past 65535 entries.
    const bool countAgrees = dir.zip64 ? count == dir.entries : (count & 0xFFFF) == dir.entries;
    if (!countAgrees)
    {
        listing.problem = "damaged central directory (" + Number(dir.entries) + " entries declared, " +
                          Number(count) + " found)";
        return listing;
    }
    listing.readable = true;
    listing.entries = count;

    std::vector<Span> taken;
    bool stopped = false;
    for (const WadEntry& e : wads)
    {
        ZipMember m;
        m.name = e.name;
        m.size = e.size;
        m.packedSize = e.packedSize;
        m.problem = stopped ? kStopped : ReadMember(source, sourceSize, e, limits, onBlock, taken, m);
        stopped = onBlock.stop && onBlock.stop->Stopped();
        listing.wads.push_back(m);
    }
    return listing;
}
