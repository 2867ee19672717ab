#include "hash_list.h"

#include <wx/convauto.h>
#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/stream.h>
#include <wx/wfstream.h>
#include <wx/wxcrt.h>

#include <string>
#include <unordered_set>

namespace
{

// Builds the keys "prefix0", "prefix1", ... in one reused buffer, as
// wxString::Format("prefix%d", index) would write them. Formatting a fresh
// text for each of up to millions of keys was most of the reading time.
class KeyMaker
{
public:
    explicit KeyMaker(const wchar_t* prefix) : m_key(prefix), m_prefixLength(m_key.length()) {}

    const wxString& operator()(long index)
    {
        wchar_t digits[24];
        wchar_t* first = digits + sizeof(digits) / sizeof(digits[0]);
        do
        {
            *--first = static_cast<wchar_t>(L'0' + index % 10);
            index /= 10;
        } while (index > 0);
        m_key.Truncate(m_prefixLength);
        m_key.append(first, digits + sizeof(digits) / sizeof(digits[0]));
        return m_key;
    }

private:
    wxString m_key;
    size_t m_prefixLength;
};

// Collects each distinct text once, equal texts judged as
// wxCheckListBox::FindString(text, false) judges them: wxString::IsSameAs
// with case ignored, which holds when the lengths agree and wxTolower of each
// character agrees. The key is the text mapped by that same function, so two
// texts share a key exactly when they are the same with case ignored; the set
// keeps this linear where a scan of the list would be quadratic.
class DistinctTexts
{
public:
    explicit DistinctTexts(wxArrayString& texts) : m_texts(texts) {}

    void Add(const wxString& text)
    {
        m_key.clear();
        for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
            m_key.push_back(static_cast<wchar_t>(wxTolower(*it)));
        if (m_seen.find(m_key) != m_seen.end())
            return;
        m_seen.insert(m_key);
        m_texts.Add(text);
    }

private:
    wxArrayString& m_texts;
    std::unordered_set<std::wstring> m_seen;
    std::wstring m_key; // reused: most texts are met before
};

// wxWidgets 3.2's INI reader raises debug assertions about the text it is
// given, then reads on as its release build would: a repeated group header
// ([Doom] twice) trips the bookkeeping kept for writing the file back, though
// the two groups merge as they should; a line "=value" trips a check for the
// empty key; and a quoted value with text after the closing quote
// (ver0="1.9" CD) makes it format its own warning with a specifier that
// doesn't match the argument. A hand-written list must not raise a debug box
// with the toolkit's source lines in it, so while a list is read the
// assertions of the reader itself (fileconf.cpp) and that format check are
// dropped; every other one, such as reading from a file that isn't open, goes
// on to the handler that was installed before.
class ReaderSlipFilter
{
public:
    ReaderSlipFilter() { s_previous = wxSetAssertHandler(Handle); }
    ~ReaderSlipFilter() { wxSetAssertHandler(s_previous); }
    ReaderSlipFilter(const ReaderSlipFilter&) = delete;
    ReaderSlipFilter& operator=(const ReaderSlipFilter&) = delete;

private:
    static void Handle(const wxString& file, int line, const wxString& func, const wxString& cond,
                       const wxString& msg)
    {
        const bool readerSlip = file.EndsWith("fileconf.cpp");
        const bool formatSlip = file.EndsWith("strvararg.h") && cond.Contains("wxFormatStringSpecifier");
        if (readerSlip || formatSlip)
            return;
        if (s_previous)
            s_previous(file, line, func, cond, msg);
    }

    static wxAssertHandler_t s_previous;
};

wxAssertHandler_t ReaderSlipFilter::s_previous = nullptr;

// Counts the bytes that the reader takes from the stream.
class CountingStream : public wxFilterInputStream
{
public:
    explicit CountingStream(wxInputStream& stream) : wxFilterInputStream(stream) {}
    size_t Count() const { return m_count; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        const size_t count = m_parent_i_stream->Read(buffer, size).LastRead();
        m_count += count;
        m_lasterror = m_parent_i_stream->GetLastError();
        return count;
    }

private:
    size_t m_count = 0;
};

// wxConvAuto with its default settings, given exactly the bytes that were
// read. wxWidgets 3.2's reader hands its converter one byte more than it read
// (an unset byte past the end of its buffer): the odd count makes every UTF-16
// and UTF-32 file fail to decode, and the stray byte can add a letter to the
// end of a UTF-8 file or turn the whole file into Latin-1.
class ExactLengthConvAuto : public wxMBConv
{
public:
    explicit ExactLengthConvAuto(const CountingStream& stream) : m_stream(stream) {}
    ExactLengthConvAuto(const ExactLengthConvAuto& other) : wxMBConv(), m_stream(other.m_stream) {}
    ExactLengthConvAuto& operator=(const ExactLengthConvAuto&) = delete;

    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen != wxNO_LEN && srcLen == m_stream.Count() + 1)
            srcLen = m_stream.Count();
        return m_auto.ToWChar(dst, dstLen, src, srcLen);
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        return m_auto.FromWChar(dst, dstLen, src, srcLen);
    }
    size_t GetMBNulLen() const override { return m_auto.GetMBNulLen(); }
    wxMBConv* Clone() const override { return new ExactLengthConvAuto(*this); }

private:
    const CountingStream& m_stream;
    wxConvAuto m_auto;
};

// A size is decimal digits alone (blanks around them aside), at least one
// byte; anything else is ignored, as a bad count is.
unsigned long long ReadSize(const wxFileConfig& config, const wxString& key)
{
    wxString text;
    if (!config.Read(key, &text))
        return 0;
    text.Trim(true).Trim(false);
    if (text.empty() || text.length() > 19)
        return 0;
    unsigned long long size = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        if (*it < '0' || *it > '9')
            return 0;
        size = size * 10 + static_cast<unsigned>(*it - '0');
    }
    return size;
}

HashList Refused(const wxString& problem)
{
    HashList list;
    list.result = HashList::NoSections;
    list.problem = problem;
    return list;
}

} // namespace

HashList ReadHashList(wxInputStream& stream, const HashListLimits& limits)
{
    const ReaderSlipFilter filter;
    // A stream that failed to open must not reach the reader: wxFileConfig
    // would read from it and trip the toolkit's assertion in wxFile::Read.
    if (!stream.IsOk())
        return HashList();

    CountingStream counted(stream);
    wxFileConfig config(counted, ExactLengthConvAuto(counted));
    // A read that failed part way leaves the reader with part of the text;
    // treat the file as unreadable rather than use what came before the fault.
    const wxStreamError streamState = stream.GetLastError();
    if (streamState != wxSTREAM_NO_ERROR && streamState != wxSTREAM_EOF)
        return HashList();

    if (!config.HasGroup("Main"))
        return HashList();
    config.SetPath("Main");

    const long count = config.ReadLong("numsections", 0);
    if (count == 0)
    {
        HashList list;
        list.result = HashList::NoSections;
        return list;
    }
    if (count < 0 || count > limits.sections)
        return Refused(wxString::Format("Error: numsections is %ld; it must be between 1 and %ld", count,
                                        limits.sections));

    HashList list;
    list.games.resize(count);
    DistinctTexts names(list.names);
    DistinctTexts labels(list.labels);
    long total = 0;

    KeyMaker sectionKey(L"section");
    KeyMaker versionKey(L"ver");
    KeyMaker hashKey(L"hash");
    KeyMaker sizeKey(L"size");
    for (long n = 0; n < count; ++n)
    {
        GameEntry& game = list.games[n];
        game.name = config.Read(sectionKey(n), game.name);
        if (game.name.empty())
            continue;
        names.Add(game.name);

        // By absolute paths, so that a name holding "/" reads its nested
        // group and every later section still reads from Main.
        config.SetPath("/" + game.name);
        long num = config.ReadLong("num", 0);
        if (num < 0 || num > limits.versionsPerGame)
            num = 0;
        if (num > limits.versionsTotal - total)
            return Refused(wxString::Format("Error: the games hold more than %ld versions in all "
                                            "(section%ld \"%s\" passes that limit)",
                                            limits.versionsTotal, n, game.name));
        total += num;

        game.versions.resize(num);
        for (size_t m = 0; m < game.versions.size(); ++m)
        {
            VersionEntry& entry = game.versions[m];
            entry.version = config.Read(versionKey(m), entry.version);
            entry.hash = config.Read(hashKey(m), entry.hash);
            entry.size = ReadSize(config, sizeKey(m));
            labels.Add(entry.version);
        }
        config.SetPath("/Main");
    }

    list.result = HashList::Loaded;
    return list;
}

HashList ReadHashListFile(const wxString& path)
{
    // On a failed open the stream has already logged the toolkit's own error,
    // and ReadHashList refuses it before building the reader on it.
    wxFileInputStream stream(path);
    return ReadHashList(stream);
}
