#pragma once

#include "case_fold.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// wxFileConfig's reading of a plain list, without its costs (it keeps every
// line for writing back, formats traces nobody asked for, and finds each key
// through a path): one pass over the text into key and value spans, and
// lookups that judge names as it does (wxString::CmpNoCase: the same length
// and wxTolower of each character the same). At anything that reader would
// warn about, unescape, unquote, expand or nest, the whole list goes to that
// reader instead, so that each of its quirks stays its own; the tests and the
// fuzz target hold the two to the same lists and messages. Char is char for
// a text all in ASCII (its bytes), wchar_t for one decoded.
template <class Char> class PlainIniReader
{
public:
    // False where the text (its first length characters, then a NUL) needs
    // the toolkit's reader. The spans are kept as 32-bit offsets into it:
    // the table of a long list is then a third of the memory, and a start-up
    // spends much of its time on fresh pages.
    bool Parse(const Char* text, size_t length);

    // The reads of ToolkitIniReader, from the text parsed.
    bool HasMain();
    void EnterMain() { m_group = m_main; }
    bool EnterGame(const wxString& name);
    // The key's value in the group entered, as wxConfigBase::Read gives it;
    // false where the group doesn't hold the key.
    bool Read(const wxString& key, wxString* value);
    // As wxFileConfig::DoReadLong and wxConfigBase::Read with a default.
    long ReadLong(const wxString& key);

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

    static constexpr size_t NoGroup = static_cast<size_t>(-1);

    size_t FindGroup(const wxString& name);
    Span SpanOf(const Char* first, const Char* last) const;
    int Compare(Span a, Span b) const;
    int CompareLookup(Span a) const;
    bool ParseLine(const Char* s, const Char* e);

    const CaseFold m_fold;
    const Char* m_text = nullptr;
    std::vector<Group> m_groups;
    std::vector<Entry> m_entries;
    std::vector<size_t> m_byName; // groups but the root, by name
    std::wstring m_lookup;        // the name looked up, folded; reused
    size_t m_main = NoGroup;
    size_t m_group = NoGroup;
};
