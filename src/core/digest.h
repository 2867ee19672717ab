#pragma once

#include "block_watch.h"
#include "byte_source.h"
#include "md5_functions.h"
#include "sha1.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class wxFile;

// A check in the window reads its file in blocks of this size, and the
// window's event loop runs after each.
const size_t kDigestBlockSize = 16384;
// Reads whose blocks nobody waits on one by one (corvane-identify's, the
// report's) go in blocks this large: a sixteenth of the system calls.
const size_t kBulkBlockSize = 262144;

// The digests of some bytes, as upper-case hexadecimal text; those not asked
// for are empty.
struct Digests
{
    enum Kind : unsigned
    {
        Md5 = 1,
        Sha1 = 2,
        Crc32 = 4
    };

    bool ok = false;    // false when a read failed, the data ended before its size, or the pass was stopped
    uint64_t bytes = 0; // bytes digested
    wxString md5;       // 32 digits, as wxMD5 gives them
    wxString sha1;      // 40
    wxString crc32;     // 8
};

// Any set of digests (Digests::Kind values or'ed together) of bytes fed piece
// by piece, or read from a source in one pass.
class Digester
{
public:
    explicit Digester(unsigned kinds);

    void Update(const void* data, size_t length);

    // Keeps the MD5's state each time the bytes fed reach one of these
    // offsets (ascending, above the bytes fed so far; the array must outlive
    // the digester), a block split exactly there: the digests of those first
    // bytes then come from the same pass. Needs Digests::Md5. Of very many
    // (a list of made-up sizes) only the last kMostPrefixes reached are kept.
    void KeepPrefixesAt(const uint64_t* offsets, size_t count);
    static constexpr size_t kMostPrefixes = 1024;

    // The prefixes kept, shortest first: each one's size, and its MD5 as
    // Finish gives it. Before or after Finish.
    size_t PrefixCount() const;
    uint64_t PrefixSize(size_t i) const;
    wxString PrefixMd5(size_t i) const;

    // One pass over the source, front to back, in blocks of blockSize, until
    // a read delivers nothing. onBlock watches every read, the last empty
    // one too; once it says stop the pass stops there. False when it was
    // stopped or the source ended before its size.
    bool Read(ByteSource& source, const BlockWatch& onBlock = BlockWatch(),
              size_t blockSize = kDigestBlockSize);

    // The same over a file opened with wxFile: one read per block, to the
    // first read that delivers nothing, so a file that grows or shrinks
    // meanwhile is digested as read. False when a read failed or the pass was
    // stopped; wxFile logs a failed read unless quiet.
    bool Read(wxFile& file, const BlockWatch& onBlock, bool quiet, size_t blockSize = kDigestBlockSize);

    uint64_t Bytes() const;
    uint32_t Crc32() const; // of the bytes so far

    // Ends the digests; call once. md5Bytes, when given, receives the MD5's
    // 16 bytes.
    Digests Finish(unsigned char* md5Bytes = nullptr);

private:
    struct Prefix
    {
        uint64_t size;
        MD5Context md5;
    };

    void Feed(const unsigned char* data, size_t length);
    const Prefix& PrefixAt(size_t i) const;

    unsigned m_kinds;
    uint64_t m_bytes;
    MD5Context m_md5;
    SHA1 m_sha1;
    uint32_t m_crc32;
    const uint64_t* m_nextPrefix = nullptr; // the next offset to keep a state at
    const uint64_t* m_prefixesEnd = nullptr;
    std::vector<Prefix> m_prefixes; // a ring once full
    size_t m_prefixesKept = 0;      // all ever kept, the ring's overwritten ones too
};

// The source's digests in one pass (see Digester::Read); not ok, and empty,
// when the pass didn't read it whole.
Digests ReadDigests(ByteSource& source, unsigned kinds, const BlockWatch& onBlock = BlockWatch(),
                    size_t blockSize = kDigestBlockSize);

// The SHA-1 and CRC-32 that a report adds to the MD5, from one pass over the
// file. Not ok when it can't be opened or a read fails, with nothing logged:
// the report says so. With processEvents the event loop runs after every
// block.
Digests ComputeReportDigests(const wxString& path, bool processEvents = false);

// Two upper-case hexadecimal digits a byte, in order, without separators.
wxString HexText(const unsigned char* bytes, size_t count);

// Lets the application's event loop handle what is pending. wxYield() is this
// call, but it lives in the GUI library and the core links only wxBase.
void YieldToEventLoop();

// A callback that runs the event loop after every block when processEvents,
// and never stops the read; none otherwise.
BlockWatch YieldAfterEachBlock(bool processEvents);
