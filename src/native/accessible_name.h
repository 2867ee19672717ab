#pragma once

class wxString;
class wxWindow;

// Gives a control the name a screen reader says for it, where no label beside
// it in the layout names it (a text field inside a box with a title, a table
// or a text of details).
void SetAccessibleName(wxWindow* control, const wxString& name);
