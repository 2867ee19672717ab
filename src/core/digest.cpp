#include "digest.h"

#include <wx/app.h>
#include <wx/file.h>
#include <wx/log.h>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace
{

// Within what MD5Update (32-bit lengths) and zlib (uInt) take in one call.
const size_t kLargestPiece = size_t(1) << 30;

// A file opened with wxFile, as one pass reads it: one wxFile::Read a block,
// each going on from where the last ended.
class OpenedFile : public ByteSource
{
public:
    OpenedFile(wxFile& file, bool quiet) : m_file(file), m_quiet(quiet), m_position(0), m_failed(false) {}

    // As far as the reads have come: the pass reads to the end, wherever that
    // is by then.
    uint64_t Size() const override { return m_position; }

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        if (m_failed)
            return 0;
        std::optional<wxLogNull> quiet;
        if (m_quiet)
            quiet.emplace();
        if (offset != m_position && m_file.Seek(static_cast<wxFileOffset>(offset)) == wxInvalidOffset)
        {
            m_failed = true;
            return 0;
        }
        const ssize_t got = m_file.Read(buffer, count);
        if (got < 0) // wxInvalidOffset: a failed read, not the end
        {
            m_failed = true;
            return 0;
        }
        m_position = offset + static_cast<uint64_t>(got);
        return static_cast<size_t>(got);
    }

    bool Failed() const { return m_failed; }

private:
    wxFile& m_file;
    bool m_quiet;
    uint64_t m_position;
    bool m_failed;
};

// Reads the source into the digester in blocks of blockSize until a read
// delivers nothing, calling onBlock after each read. False when onBlock
// stopped it; read is how far it came.
bool Pass(ByteSource& source, Digester& digester, const BlockWatch& onBlock, size_t blockSize, uint64_t& read)
{
    // On the heap: a bulk block is too large for a worker thread's stack.
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[blockSize]);
    read = 0;
    for (;;)
    {
        const size_t got = source.ReadAt(read, buffer.get(), blockSize);
        digester.Update(buffer.get(), got);
        read += got;
        if (!onBlock.GoOn())
            return false;
        // A short read is not the end (a pipe or a network file can give
        // one); only an empty read is.
        if (got == 0)
            return true;
    }
}

} // namespace

Digester::Digester(unsigned kinds) : m_kinds(kinds), m_bytes(0), m_crc32(crc32(0L, Z_NULL, 0))
{
    MD5Init(&m_md5);
}

void Digester::Update(const void* data, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Offsets are above the bytes fed so far: the difference doesn't wrap.
    while (m_nextPrefix != m_prefixesEnd && *m_nextPrefix - m_bytes <= length)
    {
        const size_t part = static_cast<size_t>(*m_nextPrefix - m_bytes);
        Feed(p, part);
        p += part;
        length -= part;
        const Prefix kept{m_bytes, m_md5};
        if (m_prefixes.size() < kMostPrefixes)
            m_prefixes.push_back(kept);
        else
            m_prefixes[m_prefixesKept % kMostPrefixes] = kept;
        ++m_prefixesKept;
        ++m_nextPrefix;
    }
    Feed(p, length);
}

void Digester::KeepPrefixesAt(const uint64_t* offsets, size_t count)
{
    m_nextPrefix = std::upper_bound(offsets, offsets + count, m_bytes);
    m_prefixesEnd = offsets + count;
}

size_t Digester::PrefixCount() const
{
    return m_prefixes.size();
}

const Digester::Prefix& Digester::PrefixAt(size_t i) const
{
    // Once the ring has turned, the oldest kept is where the next goes.
    return m_prefixesKept > kMostPrefixes ? m_prefixes[(m_prefixesKept + i) % kMostPrefixes] : m_prefixes[i];
}

uint64_t Digester::PrefixSize(size_t i) const
{
    return PrefixAt(i).size;
}

wxString Digester::PrefixMd5(size_t i) const
{
    MD5Context md5 = PrefixAt(i).md5;
    unsigned char bytes[16];
    MD5Final(bytes, &md5);
    return HexText(bytes, sizeof bytes);
}

void Digester::Feed(const unsigned char* p, size_t length)
{
    m_bytes += length;
    while (length > 0)
    {
        const size_t piece = length < kLargestPiece ? length : kLargestPiece;
        if (m_kinds & Digests::Md5)
            MD5Update(&m_md5, p, static_cast<uint32_t>(piece));
        if (m_kinds & Digests::Sha1)
            m_sha1.Update(p, piece);
        if (m_kinds & Digests::Crc32)
            m_crc32 = static_cast<uint32_t>(crc32(m_crc32, p, static_cast<uInt>(piece)));
        p += piece;
        length -= piece;
    }
}

bool Digester::Read(ByteSource& source, const BlockWatch& onBlock, size_t blockSize)
{
    uint64_t read;
    return Pass(source, *this, onBlock, blockSize, read) && read == source.Size();
}

bool Digester::Read(wxFile& file, const BlockWatch& onBlock, bool quiet, size_t blockSize)
{
    OpenedFile source(file, quiet);
    uint64_t read;
    return Pass(source, *this, onBlock, blockSize, read) && !source.Failed();
}

uint64_t Digester::Bytes() const
{
    return m_bytes;
}

uint32_t Digester::Crc32() const
{
    return m_crc32;
}

Digests Digester::Finish(unsigned char* md5Bytes)
{
    Digests digests;
    digests.ok = true;
    digests.bytes = m_bytes;
    if (m_kinds & Digests::Md5)
    {
        unsigned char bytes[16];
        MD5Final(bytes, &m_md5);
        digests.md5 = HexText(bytes, sizeof bytes);
        if (md5Bytes)
            std::copy(bytes, bytes + sizeof bytes, md5Bytes);
    }
    if (m_kinds & Digests::Sha1)
    {
        unsigned char bytes[20];
        m_sha1.Finish(bytes);
        digests.sha1 = HexText(bytes, sizeof bytes);
    }
    if (m_kinds & Digests::Crc32)
    {
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(m_crc32 >> 24), static_cast<unsigned char>(m_crc32 >> 16),
            static_cast<unsigned char>(m_crc32 >> 8), static_cast<unsigned char>(m_crc32)};
        digests.crc32 = HexText(bytes, sizeof bytes);
    }
    return digests;
}

Digests ReadDigests(ByteSource& source, unsigned kinds, const BlockWatch& onBlock, size_t blockSize)
{
    Digester digester(kinds);
    // No digests rather than those of a prefix, which would look real.
    if (!digester.Read(source, onBlock, blockSize))
        return Digests();
    return digester.Finish();
}

Digests ComputeReportDigests(const wxString& path, bool processEvents)
{
    wxFile file;
    {
        // The caller says what a failure means; a log message would pop up a
        // box in the window. Only around the file calls: while the event loop
        // runs, other code's messages must still get through.
        wxLogNull quiet;
        if (!file.Open(path, wxFile::read))
            return Digests();
    }
    Digester digester(Digests::Sha1 | Digests::Crc32);
    if (!digester.Read(file, YieldAfterEachBlock(processEvents), true, kBulkBlockSize))
        return Digests();
    return digester.Finish();
}

wxString HexText(const unsigned char* bytes, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    wxString text;
    text.reserve(2 * count);
    for (size_t i = 0; i < count; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

BlockWatch YieldAfterEachBlock(bool processEvents)
{
    BlockWatch watch;
    if (processEvents)
        watch.idle = YieldToEventLoop;
    return watch;
}

// Not through wxTheApp: that casts to the GUI's wxApp, which a console
// program doesn't have.
void YieldToEventLoop()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->Yield();
}
