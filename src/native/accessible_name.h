#pragma once

class wxListBox;
class wxString;
class wxWindow;

// What a screen reader is given for the windows' controls.

// Gives a control the name a screen reader says for it, where no label beside
// it in the layout names it (a text field inside a box with a title, a table
// or a text of details).
void SetAccessibleName(wxWindow* control, const wxString& name);

// Makes a label (a text, or a box's title) the one a screen reader reads for
// the control, or with no control for nothing but itself (a box's title then
// names its own box). GTK's port links each label to whatever control is made
// after it: the box after a box, a progress bar after a line of state, a
// window opened later.
void LinkLabel(wxWindow* label, wxWindow* control);

// Puts the keyboard on the list's row, selected, so that a screen reader reads
// that row (with its tick, in a list of them) where it would read the first.
void FocusRow(wxListBox* list, int row);
