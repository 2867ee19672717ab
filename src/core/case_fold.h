#pragma once

#include <wx/string.h>
#include <wx/wxcrt.h>

#include <string>

// wxTolower of a character, as the toolkit's comparisons with case ignored
// apply it (wxString::CmpNoCase through wcscasecmp or its own loop, and
// IsSameAs with case ignored); ASCII from a table made at each read, in the
// character classes of the locale of that moment.
class CaseFold
{
public:
    CaseFold();

    wchar_t operator()(wchar_t c) const
    {
        return static_cast<unsigned>(c) < 128 ? m_ascii[c] : static_cast<wchar_t>(wxTolower(c));
    }

    // The whole text folded, into a buffer that is reused.
    void Text(const wxString& text, std::wstring& folded) const;

private:
    wchar_t m_ascii[128];
};
