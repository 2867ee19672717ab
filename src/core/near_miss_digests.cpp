#include "near_miss_digests.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

const size_t kWordSize = 4;

// Passes a source's bytes on as they are read, and feeds them to a digester
// of its own with the other header word in their first four: the switched
// header's digest from the same pass. The reads must go front to back, one
// after the other, as a pass's do.
class SwitchedWordTee : public ByteSource
{
public:
    SwitchedWordTee(ByteSource& source, const FileFacts& facts, Digester& digester)
        : m_source(source), m_word(facts.wad.iwadHeader ? "PWAD" : "IWAD"), m_digester(digester)
    {
    }
    uint64_t Size() const override { return m_source.Size(); }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        const size_t got = m_source.ReadAt(offset, buffer, count);
        size_t word = 0;
        if (offset < kWordSize)
        {
            word = std::min<size_t>(got, kWordSize - static_cast<size_t>(offset));
            m_digester.Update(m_word + offset, word);
        }
        m_digester.Update(static_cast<const unsigned char*>(buffer) + word, got - word);
        return got;
    }

private:
    ByteSource& m_source;
    const char* m_word;
    Digester& m_digester;
};

// The source's first bytes, up to a limit: a pass over it ends there.
class FirstBytes : public ByteSource
{
public:
    FirstBytes(ByteSource& source, uint64_t limit) : m_source(source), m_size(std::min(limit, source.Size()))
    {
    }
    uint64_t Size() const override { return m_size; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        if (offset >= m_size)
            return 0;
        return m_source.ReadAt(offset, buffer,
                               static_cast<size_t>(std::min<uint64_t>(count, m_size - offset)));
    }

private:
    ByteSource& m_source;
    uint64_t m_size;
};

bool IsWad(const FileFacts& facts)
{
    return facts.kind == FileFacts::Wad;
}

// The sizes a release whose bytes the file starts with can have: below the
// file's, and no smaller than its header, directory and lumps need (a
// release is a sound WAD, and the file's header is the release's own). A
// damaged WAD, or one that ends where its directory or last lump does, has
// none.
struct Sizes
{
    const uint64_t* first;
    size_t count;
};

Sizes ReleasesItMayStartWith(const FileFacts& facts, const DigestIndex& index)
{
    const std::vector<uint64_t>& sizes = index.Sizes();
    if (facts.wad.status != WadDirectory::Intact)
        return {sizes.data(), 0};
    const auto first = std::lower_bound(sizes.begin(), sizes.end(), facts.wad.bytesNeeded);
    const auto end = std::lower_bound(first, sizes.end(), facts.size);
    return {sizes.data() + (first - sizes.begin()), static_cast<size_t>(end - first)};
}

bool OfAReleasesSize(const FileFacts& facts, const DigestIndex& index)
{
    return std::binary_search(index.Sizes().begin(), index.Sizes().end(), facts.size);
}

// Longest first: a release that is itself the start of a longer one names
// the file only when the longer one doesn't.
void LookUpPrefixes(const Digester& pass, const DigestIndex& index, NearMissEvidence& evidence)
{
    for (size_t i = pass.PrefixCount(); i-- > 0;)
    {
        std::vector<DigestMatch> matches = index.Find(pass.PrefixMd5(i));
        if (!matches.empty())
        {
            evidence.prefix = std::move(matches);
            evidence.prefixSize = pass.PrefixSize(i);
            return;
        }
    }
}

} // namespace

void KeepReleasePrefixes(Digester& digester, const FileFacts& facts, const DigestIndex& index)
{
    if (!IsWad(facts))
        return;
    const Sizes sizes = ReleasesItMayStartWith(facts, index);
    digester.KeepPrefixesAt(sizes.first, sizes.count);
}

bool FindNearMiss(const Digester& pass, ByteSource& source, const FileFacts& facts, const DigestIndex& index,
                  NearMissEvidence& evidence, const BlockWatch& onBlock, size_t blockSize)
{
    evidence = NearMissEvidence();
    if (!IsWad(facts))
        return true;
    LookUpPrefixes(pass, index, evidence);
    if (!evidence.prefix.empty() || !OfAReleasesSize(facts, index))
        return true;
    Digester switched(Digests::Md5);
    SwitchedWordTee tee(source, facts, switched);
    if (!Digester(0).Read(tee, onBlock, blockSize))
    {
        evidence = NearMissEvidence();
        return false;
    }
    evidence.switched = index.Find(switched.Finish().md5);
    return true;
}

bool ReadNearMiss(ByteSource& source, const FileFacts& facts, const DigestIndex& index,
                  NearMissEvidence& evidence, const BlockWatch& onBlock, size_t blockSize)
{
    evidence = NearMissEvidence();
    if (!IsWad(facts))
        return true;
    const Sizes sizes = ReleasesItMayStartWith(facts, index);
    const bool switchable = OfAReleasesSize(facts, index);
    if (sizes.count == 0 && !switchable)
        return true;

    // Its own MD5 only for the prefixes: the whole is the check's.
    Digester pass(sizes.count ? unsigned(Digests::Md5) : 0u);
    pass.KeepPrefixesAt(sizes.first, sizes.count);
    Digester switched(Digests::Md5);
    SwitchedWordTee tee(source, facts, switched);
    // Without a switched header to digest, no byte past the longest release
    // it may start with can tell anything.
    FirstBytes head(source, sizes.count ? sizes.first[sizes.count - 1] : 0);
    if (!pass.Read(switchable ? static_cast<ByteSource&>(tee) : head, onBlock, blockSize))
        return false;
    LookUpPrefixes(pass, index, evidence);
    if (switchable && evidence.prefix.empty())
        evidence.switched = index.Find(switched.Finish().md5);
    return true;
}
