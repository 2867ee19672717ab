#include "hash_list.h"

#include "file_source.h"
#include "native.h"
#include "shown_text.h"

#include <wx/convauto.h>
#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>
#include <wx/wfstream.h>
#include <wx/wxcrt.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

// wxTolower of a character, as the toolkit's comparisons with case ignored
// apply it (wxString::CmpNoCase through wcscasecmp or its own loop, and
// IsSameAs with case ignored); ASCII from a table made at each read, in the
// character classes of the locale of that moment.
class CaseFold
{
public:
    CaseFold()
    {
        for (int c = 0; c < 128; ++c)
            m_ascii[c] = static_cast<wchar_t>(wxTolower(static_cast<wchar_t>(c)));
    }

    wchar_t operator()(wchar_t c) const
    {
        return static_cast<unsigned>(c) < 128 ? m_ascii[c] : static_cast<wchar_t>(wxTolower(c));
    }

    // The whole text folded, into a buffer that is reused.
    void Text(const wxString& text, std::wstring& folded) const
    {
        const wxStringCharType* chars = text.wx_str();
        folded.resize(text.length());
        for (size_t i = 0; i < folded.length(); ++i)
            folded[i] = (*this)(chars[i]);
    }

private:
    wchar_t m_ascii[128];
};

// Collects each distinct text once, equal texts judged as
// wxCheckListBox::FindString(text, false) judges them: wxString::IsSameAs
// with case ignored, which holds when the lengths agree and wxTolower of each
// character agrees. Texts are hashed by their folded characters, which keeps
// this linear where a scan of the list would be quadratic. The collector only
// points at the texts (they stay in the table) until Fill copies each kept
// one once, into an array sized for them: growing an array of strings copies
// every string it holds.
class DistinctTexts
{
public:
    explicit DistinctTexts(const CaseFold& fold) : m_fold(fold) {}

    void Add(const wxString& text)
    {
        m_fold.Text(text, m_key);
        const size_t hash = std::hash<std::wstring>()(m_key);

        if (2 * (m_kept.size() + 1) > m_slots.size())
            Rehash();
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
        {
            const size_t kept = m_slots[slot];
            if (kept == 0)
            {
                m_slots[slot] = static_cast<uint32_t>(m_kept.size() + 1);
                m_kept.push_back(Kept{&text, hash});
                return;
            }
            if (m_kept[kept - 1].hash == hash && SameFolded(*m_kept[kept - 1].text))
                return;
        }
    }

    void Fill(wxArrayString& texts) const
    {
        texts.Alloc(m_kept.size());
        for (const Kept& kept : m_kept)
            texts.Add(*kept.text);
    }

private:
    struct Kept
    {
        const wxString* text;
        size_t hash;
    };

    bool SameFolded(const wxString& text) const
    {
        if (text.length() != m_key.length())
            return false;
        const wxStringCharType* chars = text.wx_str();
        for (size_t i = 0; i < m_key.length(); ++i)
            if (m_fold(chars[i]) != m_key[i])
                return false;
        return true;
    }

    void Rehash()
    {
        m_slots.assign(m_slots.empty() ? 64 : 2 * m_slots.size(), 0);
        const size_t mask = m_slots.size() - 1;
        for (size_t k = 0; k < m_kept.size(); ++k)
        {
            size_t slot = m_kept[k].hash & mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = static_cast<uint32_t>(k + 1);
        }
    }

    const CaseFold& m_fold;
    std::vector<Kept> m_kept;
    std::vector<uint32_t> m_slots; // open addressing: index in m_kept + 1, or 0
    std::wstring m_key;            // the folded text, reused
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
        // With 16-bit wchar_t the toolkit's decoder counts a code point beyond
        // U+10FFFF as a character but never writes it, leaving its place as
        // it found it: let that be U+FFFD.
        if constexpr (sizeof(wchar_t) == 2)
            if (dst)
                std::fill(dst, dst + dstLen, static_cast<wchar_t>(0xFFFD));
        const size_t length = m_auto.ToWChar(dst, dstLen, src, srcLen);
        if (dst && length != wxCONV_FAILED)
            ReplaceNonCharacters(dst, length);
        return length;
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        return m_auto.FromWChar(dst, dstLen, src, srcLen);
    }
    size_t GetMBNulLen() const override { return m_auto.GetMBNulLen(); }
    wxMBConv* Clone() const override { return new ExactLengthConvAuto(*this); }

private:
    // The toolkit's UTF-8 decoder lets through sequences for surrogates and
    // for code points beyond U+10FFFF. No text may hold them: converting such
    // a text back, to show or print it, trips the toolkit's assertion or gives
    // text that isn't UTF-8. Each becomes U+FFFD, as from a decoder that
    // can't read the sequence.
    static void ReplaceNonCharacters(wchar_t* text, size_t length)
    {
        const auto high = [](std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; };
        const auto low = [](std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
        for (size_t i = 0; i < length; ++i)
        {
            const auto c = static_cast<std::uint32_t>(text[i]);
            if constexpr (sizeof(wchar_t) == 2)
            {
                // UTF-16: only a pair of surrogates is a character.
                if (high(c) && i + 1 < length && low(static_cast<std::uint32_t>(text[i + 1])))
                {
                    ++i;
                    continue;
                }
            }
            if (high(c) || low(c) || c > 0x10FFFF)
                text[i] = static_cast<wchar_t>(0xFFFD);
        }
    }

    const CountingStream& m_stream;
    wxConvAuto m_auto;
};

// A size is decimal digits alone (blanks around them aside), at least one
// byte; anything else is ignored, as a bad count is.
template <class Source> unsigned long long ReadSize(Source& source, const wxString& key)
{
    wxString text;
    if (!source.Read(key, &text))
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

void Refuse(HashList& list, const wxString& problem)
{
    std::vector<GameEntry>().swap(list.games);
    list.result = HashList::NoSections;
    list.problem = problem;
}

// The groups and keys as the toolkit's INI reader gives them.
class ConfigSource
{
public:
    explicit ConfigSource(wxFileConfig& config) : m_config(config) {}

    bool HasMain() const { return m_config.HasGroup("Main"); }
    void EnterMain() { m_config.SetPath("/Main"); }
    // By absolute paths, so that a name holding "/" reads its nested group
    // and every later section still reads from Main.
    bool EnterGame(const wxString& name)
    {
        m_config.SetPath("/" + name);
        return true;
    }
    bool Read(const wxString& key, wxString* value) const { return m_config.Read(key, value); }
    long ReadLong(const wxString& key) const { return m_config.ReadLong(key, 0); }

private:
    wxFileConfig& m_config;
};

// The table from the groups and keys, into a list fresh from HashList().
// False when the source can't follow the list (only a PlainSource can't),
// with the list left unusable.
template <class Source> bool ReadTable(Source& source, const HashListLimits& limits, HashList& list)
{
    if (!source.HasMain())
        return true;
    source.EnterMain();

    const long count = source.ReadLong("numsections");
    if (count == 0)
    {
        list.result = HashList::NoSections;
        return true;
    }
    if (count < 0 || count > limits.sections)
    {
        Refuse(list, wxString::Format("Error: numsections is %ld; it must be between 1 and %ld", count,
                                      limits.sections));
        return true;
    }

    // The texts point into the table: it is sized once, before they are met.
    list.games.resize(count);
    const CaseFold fold;
    DistinctTexts names(fold);
    DistinctTexts labels(fold);
    long total = 0;

    KeyMaker sectionKey(L"section");
    KeyMaker versionKey(L"ver");
    KeyMaker hashKey(L"hash");
    KeyMaker sizeKey(L"size");
    KeyMaker roleKey(L"role");
    KeyMaker noteKey(L"note");
    wxString role;
    for (long n = 0; n < count; ++n)
    {
        GameEntry& game = list.games[n];
        source.Read(sectionKey(n), &game.name);
        if (game.name.empty())
            continue;
        names.Add(game.name);

        if (!source.EnterGame(game.name))
            return false;
        source.Read("for", &game.forGame);
        long num = source.ReadLong("num");
        if (num < 0 || num > limits.versionsPerGame)
            num = 0;
        if (num > limits.versionsTotal - total)
        {
            Refuse(list, wxString::Format("Error: the games hold more than %ld versions in all "
                                          "(section%ld \"%s\" passes that limit)",
                                          limits.versionsTotal, n, game.name));
            return true;
        }
        total += num;

        game.versions.resize(num);
        for (size_t m = 0; m < game.versions.size(); ++m)
        {
            VersionEntry& entry = game.versions[m];
            source.Read(versionKey(m), &entry.version);
            source.Read(hashKey(m), &entry.hash);
            entry.size = ReadSize(source, sizeKey(m));
            role.clear();
            if (source.Read(roleKey(m), &role))
                entry.role = RoleFromText(role);
            source.Read(noteKey(m), &entry.note);
            labels.Add(entry.version);
        }
        source.EnterMain();
    }

    names.Fill(list.names);
    labels.Fill(list.labels);
    list.result = HashList::Loaded;
    return true;
}

// A character of the text as the toolkit sees it: the bytes of a text that
// is all ASCII, or the characters decoded.
inline wchar_t Wide(char c)
{
    return static_cast<unsigned char>(c);
}
inline wchar_t Wide(wchar_t c)
{
    return c;
}

inline void Assign(wxString* out, const char* text, size_t length)
{
    *out = wxString::FromAscii(text, length);
}
inline void Assign(wxString* out, const wchar_t* text, size_t length)
{
    out->assign(text, length);
}

// wxFileConfig's reading of a plain list, without its costs (it keeps every
// line for writing back, formats traces nobody asked for, and finds each key
// through a path): one pass over the text into key and value spans, and
// lookups that judge names as it does (wxString::CmpNoCase: the same length
// and wxTolower of each character the same). At anything that reader would
// warn about, unescape, unquote, expand or nest, the whole list goes to that
// reader instead, so that each of its quirks stays its own; the tests and the
// fuzz target hold the two to the same lists and messages.
template <class Char> class PlainList
{
public:
    // False where the text (its first length characters, then a NUL) needs
    // the toolkit's reader. The spans are kept as 32-bit offsets into it:
    // the table of a long list is then a third of the memory, and a start-up
    // spends much of its time on fresh pages.
    bool Parse(const Char* text, size_t length)
    {
        if (length >= UINT32_MAX)
            return false;
        m_text = text;
        // Each key has its '='; reserved, the table grows without copies.
        m_entries.reserve(std::count(text, text + length, Char('=')));
        m_groups.push_back(Group()); // the root, before any header; never looked up

        // Lines as the toolkit splits them: at LF, CR LF or CR, blank ones
        // dropped, the text ending at its first NUL.
        for (const Char* s = text;; ++s)
        {
            const Char* e = s;
            while (*e != 0 && *e != '\n' && *e != '\r')
                ++e;
            if (e != s && !ParseLine(s, e))
                return false;
            if (*e == 0)
                break;
            if (*e == '\r' && e[1] == '\n')
                ++e;
            s = e;
        }
        m_groups.back().end = m_entries.size();

        // A key written twice in a group, or a group header written twice,
        // makes the toolkit warn or merge.
        const auto byKey = [this](const Entry& a, const Entry& b) { return Compare(a.key, b.key) < 0; };
        const auto sameKey = [this](const Entry& a, const Entry& b) { return Compare(a.key, b.key) == 0; };
        for (const Group& group : m_groups)
        {
            const auto first = m_entries.begin() + group.begin;
            const auto last = m_entries.begin() + group.end;
            std::sort(first, last, byKey);
            if (std::adjacent_find(first, last, sameKey) != last)
                return false;
        }
        for (size_t g = 1; g < m_groups.size(); ++g)
            m_byName.push_back(g);
        std::sort(m_byName.begin(), m_byName.end(),
                  [this](size_t a, size_t b) { return Compare(m_groups[a].name, m_groups[b].name) < 0; });
        return std::adjacent_find(m_byName.begin(), m_byName.end(),
                                  [this](size_t a, size_t b) {
                                      return Compare(m_groups[a].name, m_groups[b].name) == 0;
                                  }) == m_byName.end();
    }

    static const size_t NoGroup = static_cast<size_t>(-1);

    size_t FindGroup(const wxString& name)
    {
        m_fold.Text(name, m_lookup);
        const auto it =
            std::lower_bound(m_byName.begin(), m_byName.end(), 0,
                             [this](size_t g, int) { return CompareLookup(m_groups[g].name) < 0; });
        return it != m_byName.end() && CompareLookup(m_groups[*it].name) == 0 ? *it : NoGroup;
    }

    // The key's value in the group, as wxConfigBase::Read gives it; false
    // where the group doesn't hold the key.
    bool Read(size_t group, const wxString& key, wxString* value)
    {
        if (group == NoGroup)
            return false;
        m_fold.Text(key, m_lookup);
        const auto first = m_entries.begin() + m_groups[group].begin;
        const auto last = m_entries.begin() + m_groups[group].end;
        const auto it = std::lower_bound(first, last, 0,
                                         [this](const Entry& e, int) { return CompareLookup(e.key) < 0; });
        if (it == last || CompareLookup(it->key) != 0)
            return false;
        Assign(value, m_text + it->value.start, it->value.length);
        return true;
    }

private:
    struct Span
    {
        uint32_t start = 0;
        uint32_t length = 0;
    };
    struct Entry
    {
        Span key;
        Span value;
    };
    struct Group
    {
        Span name;
        size_t begin = 0; // its entries in m_entries
        size_t end = 0;
    };

    static bool IsSpace(Char c) { return wxIsspace(Wide(c)); }
    // What wxString::Trim takes off a key's end.
    static bool IsTrimmed(Char c) { return Wide(c) < 127 && wxIsspace(Wide(c)); }

    Span SpanOf(const Char* first, const Char* last) const
    {
        Span span;
        span.start = static_cast<uint32_t>(first - m_text);
        span.length = static_cast<uint32_t>(last - first);
        return span;
    }

    // Two names of the text in the order of their folded characters.
    int Compare(Span a, Span b) const
    {
        const Char* x = m_text + a.start;
        const Char* y = m_text + b.start;
        for (uint32_t i = 0, n = std::min(a.length, b.length); i < n; ++i)
        {
            const wchar_t fx = m_fold(Wide(x[i]));
            const wchar_t fy = m_fold(Wide(y[i]));
            if (fx != fy)
                return fx < fy ? -1 : 1;
        }
        return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
    }
    // A name of the text against the folded name looked up.
    int CompareLookup(Span a) const
    {
        const Char* x = m_text + a.start;
        const size_t n = std::min<size_t>(a.length, m_lookup.length());
        for (size_t i = 0; i < n; ++i)
        {
            const wchar_t fx = m_fold(Wide(x[i]));
            if (fx != m_lookup[i])
                return fx < m_lookup[i] ? -1 : 1;
        }
        return a.length < m_lookup.length() ? -1 : a.length > m_lookup.length() ? 1 : 0;
    }

    // The first stop from p on, or e where there is none; null at a backslash
    // before it, which the toolkit's reader takes for an escape.
    static const Char* Find(const Char* p, const Char* e, char stop)
    {
        for (; p != e && *p != Char(stop); ++p)
            if (*p == '\\')
                return nullptr;
        return p;
    }

    // One line, s to e (not empty, without its line end), as
    // wxFileConfig::Parse reads it.
    bool ParseLine(const Char* s, const Char* e)
    {
        const Char* p = s;
        while (p != e && IsSpace(*p))
            ++p;
        if (p == e || *p == ';' || *p == '#')
            return true;

        if (*p == '[')
        {
            const Char* name = p + 1;
            const Char* close = Find(name, e, ']');
            if (close == nullptr || close == e)
                return false; // escaped, or the toolkit's error: no ']'
            // The root, a path, or "." and ".." steps.
            const size_t length = close - name;
            if (length == 0 || std::find(name, close, Char('/')) != close ||
                (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'))))
                return false;
            for (const Char* r = close + 1; r != e && *r != ';' && *r != '#'; ++r)
                if (*r != ' ' && *r != '\t')
                    return false; // the toolkit's warning: text after the header
            m_groups.back().end = m_entries.size();
            Group group;
            group.name = SpanOf(name, close);
            group.begin = m_entries.size();
            m_groups.push_back(group);
            return true;
        }

        const Char* equals = Find(p, e, '=');
        if (equals == nullptr || equals == e)
            return false; // escaped, or the toolkit's error: no '='
        const Char* keyEnd = equals;
        while (keyEnd != p && IsTrimmed(keyEnd[-1]))
            --keyEnd;
        // An empty key trips a toolkit assertion; "!" makes a key immutable.
        if (keyEnd == p || *p == '!')
            return false;

        const Char* value = equals + 1;
        while (value != e && IsSpace(*value))
            ++value;
        // Quotes and escapes, and the variables that a read expands.
        if (value != e && *value == '"')
            return false;
        for (const Char* r = value; r != e; ++r)
            if (*r == '\\' || *r == '$' || *r == '%')
                return false;

        Entry entry;
        entry.key = SpanOf(p, keyEnd);
        entry.value = SpanOf(value, e);
        m_entries.push_back(entry);
        return true;
    }

    const CaseFold m_fold;
    const Char* m_text = nullptr;
    std::vector<Group> m_groups;
    std::vector<Entry> m_entries;
    std::vector<size_t> m_byName; // groups but the root, by name
    std::wstring m_lookup;        // the name looked up, folded; reused
};

// ConfigSource's reads, from a PlainList.
template <class Char> class PlainSource
{
public:
    explicit PlainSource(PlainList<Char>& list) : m_list(list) {}

    bool HasMain()
    {
        m_main = m_list.FindGroup("Main");
        return m_main != PlainList<Char>::NoGroup;
    }
    void EnterMain() { m_group = m_main; }
    bool EnterGame(const wxString& name)
    {
        // The toolkit splits a path at "/" and steps at "." and "..".
        if (name.find('/') != wxString::npos || name == "." || name == "..")
            return false;
        m_group = m_list.FindGroup(name);
        return true;
    }
    bool Read(const wxString& key, wxString* value) { return m_list.Read(m_group, key, value); }
    // As wxFileConfig::DoReadLong and wxConfigBase::Read with a default.
    long ReadLong(const wxString& key)
    {
        wxString text;
        if (!Read(key, &text))
            return 0;
        text.Trim();
        long value = 0;
        return text.ToLong(&value) ? value : 0;
    }

private:
    PlainList<Char>& m_list;
    size_t m_main = PlainList<Char>::NoGroup;
    size_t m_group = PlainList<Char>::NoGroup;
};

// Reads the table from a plain text; false where it needs the toolkit's
// reader, with the list left unusable.
template <class Char>
bool ReadPlain(const Char* text, size_t length, const HashListLimits& limits, HashList& list)
{
    PlainList<Char> plain;
    if (!plain.Parse(text, length))
        return false;
    PlainSource<Char> source(plain);
    return ReadTable(source, limits, list);
}

// Hands over the bytes, then ends as the stream they came from ended.
class ReplayStream : public wxInputStream
{
public:
    ReplayStream(const wxMemoryBuffer& bytes, wxStreamError end) : m_bytes(bytes), m_end(end) {}

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        if (m_given == m_bytes.GetDataLen())
        {
            m_lasterror = m_end;
            return 0;
        }
        const size_t count = std::min(size, m_bytes.GetDataLen() - m_given);
        std::memcpy(buffer, static_cast<const char*>(m_bytes.GetData()) + m_given, count);
        m_given += count;
        return count;
    }

private:
    const wxMemoryBuffer& m_bytes;
    wxStreamError m_end;
    size_t m_given = 0;
};

// The stream through the toolkit's INI reader, into a list fresh from
// HashList().
void ReadWithToolkit(wxInputStream& stream, const HashListLimits& limits, HashList& list)
{
    CountingStream counted(stream);
    wxFileConfig config(counted, ExactLengthConvAuto(counted));
    // A read that failed part way leaves the reader with part of the text;
    // treat the file as unreadable rather than use what came before the fault.
    const wxStreamError streamState = stream.GetLastError();
    if (streamState != wxSTREAM_NO_ERROR && streamState != wxSTREAM_EOF)
        return;

    ConfigSource source(config);
    ReadTable(source, limits, list);
}

} // namespace

// Each function returns one named list, filled in place: a HashList is copied,
// not moved, for wxArrayString has no move.
HashList ReadHashListByToolkit(wxInputStream& stream, const HashListLimits& limits)
{
    const ReaderSlipFilter filter;
    HashList list;
    // A stream that failed to open must not reach the reader: wxFileConfig
    // would read from it and trip the toolkit's assertion in wxFile::Read.
    if (stream.IsOk())
        ReadWithToolkit(stream, limits, list);
    return list;
}

HashList ReadHashList(wxInputStream& stream, const HashListLimits& limits)
{
    const ReaderSlipFilter filter;
    HashList list;
    if (!stream.IsOk())
        return list;

    // The whole stream, read as wxFileConfig reads it, so that a failing one
    // fails at the same byte.
    CountingStream counted(stream);
    wxMemoryBuffer bytes(1024);
    wxStreamError state = wxSTREAM_NO_ERROR;
    do
    {
        counted.Read(bytes.GetAppendBuf(1024), 1024);
        bytes.UngetAppendBuf(counted.LastRead());
        state = counted.GetLastError();
    } while (state == wxSTREAM_NO_ERROR);
    if (state != wxSTREAM_EOF)
    {
        // The toolkit's reader meets the same fault and reports it as it did;
        // the list stays empty.
        ReplayStream replay(bytes, state);
        HashList unused;
        ReadWithToolkit(replay, limits, unused);
        return list;
    }

    // A text all in ASCII (no NUL either) is its bytes to wxConvAuto: no
    // mark, valid UTF-8. Otherwise it is decoded as wxFileConfig decodes it:
    // it hands its converter one byte more than it read, which
    // ExactLengthConvAuto drops; here that byte is there, and set.
    *static_cast<char*>(bytes.GetAppendBuf(1)) = '\0'; // may move the bytes
    const char* const data = static_cast<const char*>(bytes.GetData());
    const size_t size = bytes.GetDataLen();
    const bool ascii =
        std::all_of(data, data + size, [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; });
    bool plain = false;
    if (size > 0 && ascii)
        plain = ReadPlain(data, size, limits, list);
    else if (size > 0)
    {
        size_t length = 0;
        const wxWCharBuffer text = ExactLengthConvAuto(counted).cMB2WC(data, size + 1, &length);
        plain = text && length > 0 && ReadPlain(text.data(), length, limits, list);
    }
    if (plain)
        return list;
    list = HashList();
    // Empty, undecodable (the toolkit reports it) or not plain: the toolkit's
    // reader reads it all.
    wxMemoryInputStream memory(bytes.GetData(), bytes.GetDataLen());
    ReadWithToolkit(memory, limits, list);
    return list;
}

HashList ReadHashListFile(const wxString& path)
{
    int error = 0;
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
    {
        // In the words the toolkit's own file class uses.
        wxLogError("can't open file '%s' (%s)", path, OpenErrorText(error));
        return HashList();
    }
    wxFileInputStream stream(fd); // owns the descriptor
    return ReadHashList(stream);
}

wxString HashListMessage(const HashList& list)
{
    switch (list.result)
    {
    case HashList::NoMainGroup:
        return "Error: Section [Main] does not exist!";
    case HashList::NoSections:
        return list.problem.empty() ? wxString("Error: No game sections exist or numsections is 0")
                                    : ShownText(list.problem);
    }
    return wxString();
}
