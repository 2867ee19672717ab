/*
 * Lowercases text one character at a time, ASCII through a table filled at construction.
 */
#include "case_fold.h"

CaseFold::CaseFold()
{
    for (int c = 0; c < 128; ++c)
        m_ascii[c] = static_cast<wchar_t>(wxTolower(static_cast<wchar_t>(c)));
}

void CaseFold::Text(const wxString& text, std::wstring& folded) const
{
    const wxStringCharType* chars = text.wx_str();
    // Folding keeps the length, so one resize suffices.
    folded.resize(text.length());
    for (size_t i = 0; i < folded.length(); ++i)
        folded[i] = (*this)(chars[i]);
}
