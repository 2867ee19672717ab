#pragma once

#include "log_recorder.h"

#include <gtest/gtest.h>

#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <string>

class dlgMain;
class wxWindow;

// Each test runs in a fresh temporary folder, the working directory, with the
// toolkit's log captured; Open() builds the main window there as the program
// does and shows it.
class WindowTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A small valid hash list: Doom (1.9, Shareware 1.9) and Heretic (1.3).
    static const char* const kHashes;

    void WriteFile(const wxString& name, const std::string& bytes);
    void WriteHashes(const std::string& ini = kHashes) { WriteFile("hashes.ini", ini); }
    wxString Path(const wxString& name) const;

    dlgMain* Open();

    template <class T> T* Find(const char* name) const
    {
        wxWindow* window = FindByName(name);
        T* typed = dynamic_cast<T*>(window);
        EXPECT_NE(typed, nullptr) << name << " is missing or of another class";
        return typed;
    }
    wxWindow* FindByName(const char* name) const;

    // Clicks a button the way the toolkit does: a button event from that button.
    void Click(const char* buttonName);

    // Lets the toolkit run pending and idle work.
    static void Yield();

    wxString m_dir;
    wxWeakRef<dlgMain> m_frame;
    std::unique_ptr<LogRecorder> m_log;

private:
    wxString m_oldCwd;
};
