#include "file_result.h"

#include "file_source.h"
#include "native.h"
#include "shown_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

// A file's bytes as a run reads them, counted as they come, so that the
// progress moves within a long file (up to the file's size: its first bytes,
// read again by the digest, count once).
class CountedSource : public ByteSource
{
public:
    CountedSource(ByteSource& source, std::atomic<uint64_t>* bytesRead)
        : m_source(source), m_bytesRead(bytesRead), m_size(source.Size())
    {
    }
    uint64_t Size() const override { return m_size; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        const size_t got = m_source.ReadAt(offset, buffer, count);
        if (m_bytesRead && m_counted < m_size)
        {
            const uint64_t more = std::min<uint64_t>(got, m_size - m_counted);
            m_counted += more;
            *m_bytesRead += more;
        }
        return got;
    }

private:
    ByteSource& m_source;
    std::atomic<uint64_t>* m_bytesRead;
    const uint64_t m_size;
    uint64_t m_counted = 0;
};

} // namespace

FileResult Examine(const std::filesystem::path& path, const DigestIndex& index, const IdentifyOptions& how,
                   const StopToken* stop, bool keepMaps, std::atomic<uint64_t>* bytesRead,
                   const std::vector<std::filesystem::path>& others)
{
    FileResult result;
    result.path = path;
    FileSource file(path);
    if (!file.IsOpened())
    {
        result.error = OpenErrorText(file.ErrorNumber());
        result.gone = file.ErrorNumber() == ENOENT;
    }
    else
    {
        result.opened = true;
        CountedSource source(file, bytesRead);
        result.id = Identify(source, index, how, ToWx(path), stop);
        if (stop && stop->Stopped())
            result.error = "stopped";
        else if (result.id.verdict == Verdict::Unreadable)
            result.error = file.ReadFailed() && file.ErrorNumber() ? std::strerror(file.ErrorNumber())
                                                                   : "the file changed while it was read";
    }
    for (const std::filesystem::path& other : others)
    {
        FileResult named;
        named.path = other;
        named.opened = result.opened;
        named.gone = result.gone;
        named.error = result.error;
        named.id = result.id;
        if (result.opened && result.error.empty())
            JudgeDigest(named.id, index, ToWx(other));
        result.others.push_back(std::move(named));
    }
    // The verdicts and their words are made: the directory (up to a few MB
    // for a hostile WAD) and its maps would only wait in memory until shown.
    const auto letGo = [keepMaps](FileResult& r)
    {
        std::vector<WadLump>().swap(r.id.facts.wad.lumps);
        if (!keepMaps)
            std::vector<std::string>().swap(r.id.facts.game.maps);
    };
    letGo(result);
    for (FileResult& named : result.others)
        letGo(named);
    return result;
}

bool WorthListing(const FileResult& result, bool named, bool all)
{
    if (result.gone && !named)
        return false;
    return named || all || !result.error.empty() || result.id.MayBeGameFile();
}

std::string DescribeResult(const FileResult& r)
{
    if (!r.error.empty())
        return r.error;
    if (IsKnownRelease(r.id.verdict))
    {
        // "Doom II 1.9; Doom II Copy 1.9": every release the digest is, an
        // add-on with the game it needs.
        std::string text;
        for (const DigestMatch& m : r.id.matches)
            text += (text.empty() ? "" : "; ") + DescribeMatch(m).utf8_string();
        if (!r.id.engines.brief.empty())
            text += ", " + r.id.engines.brief.utf8_string();
        return text;
    }
    if (r.id.verdict == Verdict::Unreadable)
        return "a read failed part-way";
    return r.id.diagnosis.summary.utf8_string();
}

std::string ResultLine(const FileResult& r)
{
    const char* status = StatusWord(r.id.verdict);
    std::string description = ShownText(DescribeResult(r));
    if (description.size() < 44)
        description.resize(44, ' ');
    char word[32];
    std::snprintf(word, sizeof word, "%-*s", int(kStatusWidth), status);
    const std::string path = ShownPath(PathBytes(r.path));
    return word + ("  " + description) + "  " + path + "\n";
}

bool HasNoteToRead(const FileResult& r)
{
    if (!r.error.empty() || !IsKnownRelease(r.id.verdict))
        return false;
    return std::any_of(r.id.matches.begin(), r.id.matches.end(), NeedsALook);
}

std::string NoteLines(const FileResult& r)
{
    if (!HasNoteToRead(r))
        return std::string();
    std::string text;
    for (const DigestMatch& m : r.id.matches)
        if (NeedsALook(m))
            text += std::string(11, ' ') + "Note: " + ShownText(m.note).utf8_string() + "\n";
    return text;
}
