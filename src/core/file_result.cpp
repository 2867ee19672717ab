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

// "20,003 files": grouped as the progress groups them.
std::string Plural(size_t count, const char* one, const char* many)
{
    return GroupDigits(count).utf8_string() + " " + (count == 1 ? one : many);
}

} // namespace

FileResult Examine(const std::filesystem::path& path, const DigestIndex& index, const IdentifyOptions& how,
                   const StopToken* stop, bool keepMaps, std::atomic<uint64_t>* bytesRead)
{
    FileResult result;
    result.path = path;
    FileSource file(path);
    if (!file.IsOpened())
    {
        result.error = OpenErrorText(file.ErrorNumber());
        result.gone = file.ErrorNumber() == ENOENT;
        return result;
    }
    result.opened = true;
    CountedSource source(file, bytesRead);
    result.id = Identify(source, index, how, ToWx(path.filename()), stop);
    // The verdict and its words are made: the directory (up to a few MB for a
    // hostile WAD) and its maps would only wait in memory until shown.
    std::vector<WadLump>().swap(result.id.facts.wad.lumps);
    if (!keepMaps)
        std::vector<std::string>().swap(result.id.facts.game.maps);
    if (stop && stop->Stopped())
        result.error = "stopped";
    else if (result.id.status == Identification::Unreadable)
        result.error = file.ReadFailed() && file.ErrorNumber() ? std::strerror(file.ErrorNumber())
                                                               : "the file changed while it was read";
    return result;
}

bool WorthListing(const FileResult& result, bool named, bool all)
{
    if (result.gone && !named)
        return false;
    return named || all || !result.error.empty() || result.id.MayBeGameFile();
}

const char* StatusWord(const FileResult& r)
{
    if (!r.error.empty() || r.id.status == Identification::Unreadable)
        return "ERROR";
    switch (r.id.status)
    {
    case Identification::Known:
        return "OK";
    case Identification::NotValid:
        return "NOT VALID";
    case Identification::NotAWad:
        return "NOT A WAD";
    case Identification::Unreadable:
        break;
    }
    return "ERROR";
}

std::string DescribeResult(const FileResult& r)
{
    if (!r.error.empty())
        return r.error;
    if (r.id.status == Identification::Known)
    {
        // "Doom II 1.9; Doom II Copy 1.9": every release the digest is, an
        // add-on with the game it needs.
        std::string text;
        for (const DigestMatch& m : r.id.matches)
            text += (text.empty() ? "" : "; ") + DescribeMatch(m).utf8_string();
        if (!r.id.engines.nameWarning.empty())
            text += ", " + r.id.engines.nameWarning.utf8_string();
        return text;
    }
    if (r.id.status == Identification::Unreadable)
        return "a read failed part-way";
    return r.id.diagnosis.summary.utf8_string();
}

std::string ResultLine(const FileResult& r)
{
    const char* status = StatusWord(r);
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
    if (!r.error.empty() || r.id.status != Identification::Known)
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

Verdict VerdictOf(const FileResult& r)
{
    if (!r.error.empty() || r.id.status == Identification::Unreadable)
        return Verdict::Unreadable;
    if (r.id.status == Identification::Known)
        return r.id.matches.front().forGame.empty() ? Verdict::Known : Verdict::AddOn;
    const FileFacts& facts = r.id.facts;
    if ((facts.kind == FileFacts::Wad && facts.wad.status != WadDirectory::Intact) ||
        (facts.kind == FileFacts::Zip && !facts.zip.readable))
        return Verdict::Damaged;
    return Verdict::NotValid;
}

size_t VerdictCounts::Total() const
{
    size_t total = 0;
    for (size_t count : m_counts)
        total += count;
    return total;
}

std::string VerdictCounts::Summary() const
{
    struct Word
    {
        Verdict verdict;
        const char* one;
        const char* many;
    };
    static const Word kWords[] = {{Verdict::Known, "known release", "known releases"},
                                  {Verdict::AddOn, "add-on", "add-ons"},
                                  {Verdict::NotValid, "not valid", "not valid"},
                                  {Verdict::Damaged, "damaged", "damaged"},
                                  {Verdict::Unreadable, "unreadable", "unreadable"}};
    std::string parts;
    for (const Word& word : kWords)
        if (Count(word.verdict))
            parts += (parts.empty() ? "" : ", ") + Plural(Count(word.verdict), word.one, word.many);
    if (m_noted)
        parts += (parts.empty() ? "" : ", ") + GroupDigits(m_noted).utf8_string() + " with a note";
    return Plural(Total(), "file", "files") + (parts.empty() ? "" : ": " + parts);
}
