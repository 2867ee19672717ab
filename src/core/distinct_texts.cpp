/*
 * Gathers texts in a hash table with linear probing: Add folds each text into m_key, SameFolded
 * compares that with the kept ones, and the first spelling met stays, in order of arrival.
 */
#include "distinct_texts.h"

#include <functional>

void DistinctTexts::Add(const wxString& text)
{
    m_fold.Text(text, m_key);
    const size_t hash = std::hash<std::wstring>()(m_key);

    // Growing before the probe keeps the table at most half full, so the loop below always meets a
    // 0 and ends: with 32 texts in 64 slots, the next Add (66 > 64) doubles them.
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

void DistinctTexts::Fill(wxArrayString& texts) const
{
    texts.Alloc(m_kept.size());
    for (const Kept& kept : m_kept)
        texts.Add(*kept.text);
}

bool DistinctTexts::SameFolded(const wxString& text) const
{
    if (text.length() != m_key.length())
        return false;
    const wxStringCharType* chars = text.wx_str();
    for (size_t i = 0; i < m_key.length(); ++i)
        if (m_fold(chars[i]) != m_key[i])
            return false;
    return true;
}

void DistinctTexts::Rehash()
{
    m_slots.assign(m_slots.empty() ? 64 : 2 * m_slots.size(), 0);
    const size_t mask = m_slots.size() - 1;
    for (size_t k = 0; k < m_kept.size(); ++k)
    {
        // The kept texts are already distinct, so the stored hash places each without folding or
        // comparing again.
        size_t slot = m_kept[k].hash & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = static_cast<uint32_t>(k + 1);
    }
}
