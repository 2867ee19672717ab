#include "identification.h"

#include "near_miss_digests.h"

#include <algorithm>

ZipLimits ReleaseZipLimits(const DigestIndex& index)
{
    ZipLimits limits;
    const uint64_t largest = std::max(index.LargestSize(), kLargestKnownRelease);
    const uint64_t limit = largest + largest / 4;
    if (limit < limits.maxMemberSize)
    {
        limits.maxMemberSize = limit;
        limits.tooLarge = "larger than any known release";
    }
    return limits;
}

Identification Identify(ByteSource& source, const DigestIndex& index, const IdentifyOptions& options,
                        const wxString& fileName, const StopToken* stop)
{
    BlockWatch watch;
    watch.stop = stop;
    Identification id;
    id.facts = ReadFileFacts(source, watch, options.everyZipMember ? ZipLimits() : ReleaseZipLimits(index));
    const bool gameFile = id.facts.kind == FileFacts::Wad || id.facts.kind == FileFacts::Zip;
    if (id.facts.kind == FileFacts::Unreadable || (stop && stop->Stopped()))
        return id;
    if (gameFile || !options.headerFirst)
    {
        unsigned kinds = Digests::Md5;
        if (options.withReportDigests)
            kinds |= Digests::Sha1 | Digests::Crc32;
        // A WAD's pass keeps what tells a release with bytes appended, for
        // the diagnosis, should the whole match nothing.
        Digester digester(kinds);
        KeepReleasePrefixes(digester, id.facts, index);
        // No digests rather than those of a prefix, which would look real;
        // the file, not read to its end, is Unreadable.
        if (!digester.Read(source, watch, kBulkBlockSize))
            return id;
        id.digests = digester.Finish();
        id.matches = index.Find(id.digests.md5);
        if (id.matches.empty() && !FindNearMiss(digester, source, id.facts, index, id.facts.nearMiss, watch))
            return id; // a read of the file once more failed: Unreadable
    }
    JudgeDigest(id, index, fileName);
    return id;
}

void JudgeDigest(Identification& id, const DigestIndex& index, const wxString& fileName)
{
    if (!id.matches.empty())
    {
        id.verdict = id.matches.front().forGame.empty() ? Verdict::Known : Verdict::AddOn;
        id.engines = OutlookOf(fileName, id.facts, &id.matches.front());
        return;
    }
    const bool gameFile = id.facts.kind == FileFacts::Wad || id.facts.kind == FileFacts::Zip;
    const bool damaged = (id.facts.kind == FileFacts::Wad && id.facts.wad.status != WadDirectory::Intact) ||
                         (id.facts.kind == FileFacts::Zip && !id.facts.zip.readable);
    id.verdict = !gameFile ? Verdict::NotAWad : damaged ? Verdict::Damaged : Verdict::NotValid;
    id.engines = OutlookOf(fileName, id.facts);
    id.diagnosis = Diagnose(id.facts, index.Games(), &index, &id.engines);
}

bool Identification::MayBeGameFile() const
{
    if (IsKnownRelease(verdict) || facts.kind == FileFacts::Wad)
        return true;
    // One that can't be read may be a damaged copy of an IWAD's download.
    return facts.kind == FileFacts::Zip && (!facts.zip.readable || !facts.zip.wads.empty());
}
