#pragma once

#include <wx/string.h>

class wxWindow;

// The system's folder chooser, for a folder that exists: its path, or empty
// when the player cancels. It keeps the window's promise to write nothing and
// remember nothing: it makes no folder (GTK's makes the one a typed name
// names), adds nothing to the system's recently used files and keeps none of
// its own settings.
wxString ChooseFolder(wxWindow* parent, const wxString& title);
