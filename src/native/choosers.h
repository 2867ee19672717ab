#pragma once

#include <wx/string.h>

class wxWindow;

// The system's choosers of a file and of a folder. They keep the windows'
// promise to write nothing and remember nothing: they make no folder (GTK's
// makes the one a typed name names), add nothing to the system's recently
// used files and keep none of their own settings or last folders.

// A folder that exists: its path, or empty when the player cancels.
wxString ChooseFolder(wxWindow* parent, const wxString& title);

// A file that exists: its path, or empty when the player cancels. It opens on
// start where that is a file (selected), else in start's folder, else in the
// working directory; it lists the files the wildcard matches (the toolkit's
// form: "*.wad", or "Doom files|*.wad;*.iwad"), in any case of letters.
wxString ChooseFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& start);
