#pragma once

#include <wx/modalhook.h>

// Stands behind every wxTEST_DIALOG: a modal dialog that no expectation took
// fails the running test and is dismissed before it is shown, so that a test
// never waits for a click that won't come.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
};
