#include "hash_list.h"

#include <wx/stream.h>

// Placeholder until the reader lands.
HashList ReadHashList(wxInputStream&)
{
    return HashList();
}
HashList ReadHashListFile(const wxString&)
{
    return HashList();
}
