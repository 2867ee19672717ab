#include "plain_ini_reader.h"

#include <wx/wxcrt.h>

#include <algorithm>

namespace
{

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

template <class Char> bool IsSpace(Char c)
{
    return wxIsspace(Wide(c));
}
// What wxString::Trim takes off a key's end.
template <class Char> bool IsTrimmed(Char c)
{
    return Wide(c) < 127 && wxIsspace(Wide(c));
}

// The first stop from p on, or e where there is none; null at a backslash
// before it, which the toolkit's reader takes for an escape.
template <class Char> const Char* Find(const Char* p, const Char* e, char stop)
{
    for (; p != e && *p != Char(stop); ++p)
        if (*p == '\\')
            return nullptr;
    return p;
}

} // namespace

template <class Char> bool PlainIniReader<Char>::Parse(const Char* text, size_t length)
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
                              [this](size_t a, size_t b)
                              { return Compare(m_groups[a].name, m_groups[b].name) == 0; }) == m_byName.end();
}

template <class Char> bool PlainIniReader<Char>::HasMain()
{
    m_main = FindGroup("Main");
    return m_main != NoGroup;
}

template <class Char> bool PlainIniReader<Char>::EnterGame(const wxString& name)
{
    // The toolkit splits a path at "/" and steps at "." and "..".
    if (name.find('/') != wxString::npos || name == "." || name == "..")
        return false;
    m_group = FindGroup(name);
    return true;
}

template <class Char> bool PlainIniReader<Char>::Read(const wxString& key, wxString* value)
{
    if (m_group == NoGroup)
        return false;
    m_fold.Text(key, m_lookup);
    const auto first = m_entries.begin() + m_groups[m_group].begin;
    const auto last = m_entries.begin() + m_groups[m_group].end;
    const auto it =
        std::lower_bound(first, last, 0, [this](const Entry& e, int) { return CompareLookup(e.key) < 0; });
    if (it == last || CompareLookup(it->key) != 0)
        return false;
    Assign(value, m_text + it->value.start, it->value.length);
    return true;
}

template <class Char> long PlainIniReader<Char>::ReadLong(const wxString& key)
{
    wxString text;
    if (!Read(key, &text))
        return 0;
    text.Trim();
    long value = 0;
    return text.ToLong(&value) ? value : 0;
}

template <class Char> size_t PlainIniReader<Char>::FindGroup(const wxString& name)
{
    m_fold.Text(name, m_lookup);
    const auto it = std::lower_bound(m_byName.begin(), m_byName.end(), 0,
                                     [this](size_t g, int) { return CompareLookup(m_groups[g].name) < 0; });
    return it != m_byName.end() && CompareLookup(m_groups[*it].name) == 0 ? *it : NoGroup;
}

template <class Char>
typename PlainIniReader<Char>::Span PlainIniReader<Char>::SpanOf(const Char* first, const Char* last) const
{
    Span span;
    span.start = static_cast<uint32_t>(first - m_text);
    span.length = static_cast<uint32_t>(last - first);
    return span;
}

// Two names of the text in the order of their folded characters.
template <class Char> int PlainIniReader<Char>::Compare(Span a, Span b) const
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
template <class Char> int PlainIniReader<Char>::CompareLookup(Span a) const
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

// One line, s to e (not empty, without its line end), as wxFileConfig::Parse
// reads it.
template <class Char> bool PlainIniReader<Char>::ParseLine(const Char* s, const Char* e)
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

// The two texts a list reaches the reader as.
template class PlainIniReader<char>;
template class PlainIniReader<wchar_t>;
