/*
 * Reads the first bytes of a source, has the table of kinds pick a row by them, and lets that
 * row's reader, where it has one, fill in the rest of the facts.
 */
#include "file_facts.h"

#include "file_kinds.h"
#include "file_source.h"

FileFacts ReadFileFacts(ByteSource& source, const BlockWatch& onBlock, const ZipLimits& zipLimits)
{
    FileFacts facts;
    facts.size = source.Size();
    if (facts.size == 0)
    {
        facts.kind = FileFacts::Empty;
        return facts;
    }
    facts.head.resize(16);
    // Shrunk to what was read: a 5-byte file leaves 5 bytes, so no magic is compared with padding
    // zeros.
    facts.head.resize(source.ReadAt(0, facts.head.data(), facts.head.size()));
    if (facts.head.empty())
        return facts; // Unreadable

    const FileKind& kind = BidFileKind(facts.head, source);
    facts.kind = kind.kind;
    if (kind.read)
        kind.read(source, onBlock, zipLimits, facts);
    return facts;
}

FileFacts ReadFileFacts(const wxString& path, const BlockWatch& onBlock)
{
    FileSource source(path);
    if (!source.IsOpened())
        return FileFacts();
    return ReadFileFacts(source, onBlock);
}
