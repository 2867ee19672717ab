#pragma once

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <string>
#include <vector>

// Expects the box of a file that matched nothing: the verdict, the caption,
// the warning icon with OK and "Copy details", and a diagnosis holding each
// of the given lines. Answers with OK, or with "Copy details" (wxID_HELP).
class ExpectDiagnosisBox : public wxExpectModalBase<wxMessageDialog, ExpectDiagnosisBox>
{
public:
    explicit ExpectDiagnosisBox(std::vector<std::string> lines = {}, int answer = wxID_OK)
        : m_lines(std::move(lines)), m_answer(answer)
    {
    }

    // The diagnosis the last box showed.
    static std::string& Shown()
    {
        static std::string shown;
        return shown;
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage().utf8_string(), "This IWAD is NOT valid!");
        EXPECT_EQ(dialog->GetCaption().utf8_string(), "Corvane");
        EXPECT_EQ(dialog->GetMessageDialogStyle(), wxOK | wxHELP | wxICON_WARNING);
        EXPECT_EQ(dialog->GetHelpLabel().utf8_string(), "Copy details");
        const std::string diagnosis = dialog->GetExtendedMessage().utf8_string();
        Shown() = diagnosis;
        const size_t lines = std::count(diagnosis.begin(), diagnosis.end(), '\n') + 1;
        EXPECT_GE(lines, 1u);
        EXPECT_LE(lines, 5u) << diagnosis;
        for (const std::string& line : m_lines)
            EXPECT_NE(diagnosis.find(line), std::string::npos) << "no \"" << line << "\" in\n" << diagnosis;
        return m_answer;
    }

    wxString GetDefaultDescription() const override { return "the box \"This IWAD is NOT valid!\""; }

private:
    std::vector<std::string> m_lines;
    int m_answer;
};
