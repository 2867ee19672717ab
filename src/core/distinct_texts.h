#pragma once

#include "case_fold.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The texts of the window's two lists (a hash list's names and labels): each
// distinct text once, equal texts judged as wxCheckListBox::FindString(text,
// false) judges them: wxString::IsSameAs with case ignored, which holds when
// the lengths agree and wxTolower of each character agrees. Texts are hashed
// by their folded characters, which keeps this linear where a scan of the
// list would be quadratic. The collector only points at the texts (they stay
// in the table) until Fill copies each kept one once, into an array sized for
// them: growing an array of strings copies every string it holds.
class DistinctTexts
{
public:
    explicit DistinctTexts(const CaseFold& fold) : m_fold(fold) {}

    void Add(const wxString& text);
    void Fill(wxArrayString& texts) const;

private:
    struct Kept
    {
        const wxString* text;
        size_t hash;
    };

    bool SameFolded(const wxString& text) const;
    void Rehash();

    const CaseFold& m_fold;
    std::vector<Kept> m_kept;
    std::vector<uint32_t> m_slots; // open addressing: index in m_kept + 1, or 0
    std::wstring m_key;            // the folded text, reused
};
