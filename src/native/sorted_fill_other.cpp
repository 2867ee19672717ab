#include "sorted_fill.h"

#include <wx/listbox.h>

// Windows' list box sorts by itself: each text's place is found by a binary
// search with the system's comparison, in whatever order the texts come, and
// where that comparison finds texts equal their order depends on the search's
// path. So the texts go to it as they are.
void AppendSorted(wxListBox* list, const wxArrayString& texts)
{
    list->Append(texts);
}

// Windows' list box measures no row until it is drawn.
void AppendLong(wxListBox* list, const wxArrayString& texts)
{
    list->Append(texts);
}
