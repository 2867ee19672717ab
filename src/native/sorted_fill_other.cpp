#include "sorted_fill.h"

#include <wx/listbox.h>

void AppendSorted(wxListBox* list, const wxArrayString& texts)
{
    list->Append(texts);
}
