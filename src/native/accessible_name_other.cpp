#include "accessible_name.h"

#include <wx/access.h>
#include <wx/listbox.h>
#include <wx/window.h>

#include <windows.h>

#if wxUSE_ACCESSIBILITY

namespace
{

// The name, and for everything else the system's own answer for the control.
class NamedAccessible : public wxAccessible
{
public:
    NamedAccessible(wxWindow* window, const wxString& name) : wxAccessible(window), m_name(name) {}

    wxAccStatus GetName(int childId, wxString* name) override
    {
        if (childId != wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *name = m_name;
        return wxACC_OK;
    }

private:
    wxString m_name;
};

} // namespace

void SetAccessibleName(wxWindow* control, const wxString& name)
{
    if (!control)
        return;
    // A control the toolkit draws itself (the table) answers for itself, its
    // rows too, and gives its window's name; a system control is given one.
    control->SetName(name);
    if (!control->GetOrCreateAccessible())
        control->SetAccessible(new NamedAccessible(control, name));
}

#else

void SetAccessibleName(wxWindow*, const wxString&)
{
}

#endif

// Windows names a control by the label before it in the window's order, and
// links nothing else.
void LinkLabel(wxWindow*, wxWindow*)
{
}

// The system's list has its focus on the selected row.
void FocusRow(wxListBox* list, int row)
{
    if (!list || row < 0 || unsigned(row) >= list->GetCount())
        return;
    list->SetFocus();
    // The caret on the row, which the system's screen reader reads with its
    // tick; selecting it too would paint the tick over in the selection's
    // colour, and a check list's selection means nothing here.
    ::SendMessage(static_cast<HWND>(list->GetHandle()), LB_SETCARETINDEX, WPARAM(row), FALSE);
}
