#pragma once

// Included, not declared: on Windows wxCollapsiblePane names the generic one.
#include <wx/collpane.h>
#include <wx/dialog.h>

#include <vector>

class wxListBox;

// The places a search looked in, each "label (folder)": those on this computer
// in a list, those that aren't under one line that opens to theirs. A
// collector's thousand Steam libraries make tens of thousands of places: the
// dialog opens at once all the same, and keeps to the screen with its OK
// button in sight.
class dlgPlaces : public wxDialog
{
public:
    dlgPlaces(wxWindow* parent, const std::vector<wxString>& looked, const std::vector<wxString>& missing);

    // What the tests read. Missing() and MissingPane() are null when every
    // place is on this computer, Looked() when none is.
    wxListBox* Looked() const { return m_looked; }
    wxListBox* Missing() const { return m_missing; }
    wxCollapsiblePane* MissingPane() const { return m_missingPane; }

private:
    void OnMissingToggled(wxCollapsiblePaneEvent& event);
    void ShowMissingWhenOpen();
    // As large as the lists want, up to the screen's work area, and on it.
    void FitToScreen();

    wxListBox* m_looked = nullptr;
    wxListBox* m_missing = nullptr;
    wxCollapsiblePane* m_missingPane = nullptr;
    int m_rowHeight = 0;
};
