#pragma once

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/testing.h>

// Expects a message box with exactly this text, caption and style (the style
// as the dialog holds it, after wxMessageBox added its defaults), and answers
// it with OK.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox>
{
public:
    ExpectMessageBox(const wxString& message, const wxString& caption, long style)
        : m_message(message), m_caption(caption), m_style(style)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage().utf8_string(), m_message.utf8_string());
        EXPECT_EQ(dialog->GetCaption().utf8_string(), m_caption.utf8_string());
        EXPECT_EQ(dialog->GetMessageDialogStyle(), m_style)
            << "message box \"" << dialog->GetMessage().utf8_string() << "\"";
        return wxID_OK;
    }

    wxString GetDefaultDescription() const override
    {
        return "message box \"" + m_message + "\" titled \"" + m_caption + "\"";
    }

private:
    wxString m_message;
    wxString m_caption;
    long m_style;
};
