#include "sorted_fill.h"

#include <wx/listbox.h>

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

// The GTK list box sorts as it inserts: a new text goes before the first item
// whose key is not smaller, the key being GLib's collation key of the text
// case-folded. The place is found by a binary search whose every step reads
// two rows back from the model, which costs seconds for a hundred thousand
// texts. Handed the texts already in key order, each insert compares once
// with the item before it and stays at the end. Texts of equal keys keep
// their order here, so the toolkit puts each before its equals as it would
// have: the list ends up in the same order.
void AppendSorted(wxListBox* list, const wxArrayString& texts)
{
    if (!list->HasFlag(wxLB_SORT) || texts.size() < 2)
    {
        list->Append(texts);
        return;
    }

    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const wxString& text : texts)
    {
        // The same UTF-8 the list box gives GTK for the text.
        const wxScopedCharBuffer utf8 = text.utf8_str();
        gchar* folded = g_utf8_casefold(utf8.data() ? utf8.data() : "", -1);
        gchar* key = g_utf8_collate_key(folded, -1);
        keys.emplace_back(key);
        g_free(key);
        g_free(folded);
    }
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b)
                     { return std::strcmp(keys[a].c_str(), keys[b].c_str()) < 0; });

    wxArrayString sorted;
    sorted.reserve(texts.size());
    for (size_t n : order)
        sorted.push_back(texts[n]);
    list->Append(sorted);
}
