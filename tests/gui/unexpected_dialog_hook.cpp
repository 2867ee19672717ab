#include "unexpected_dialog_hook.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/msgdlg.h>

int UnexpectedDialogHook::Enter(wxDialog* dialog)
{
    wxString text = dialog->GetTitle();
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        text += ": " + box->GetMessage();
    ADD_FAILURE() << "unexpected dialog: " << text.utf8_string();
    return wxID_CANCEL;
}

void UnexpectedDialogHook::Exit(wxDialog*)
{
}
