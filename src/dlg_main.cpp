#include "dlg_main.h"

#include "hash_list.h"

#include <wx/checklst.h>
#include <wx/filepicker.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

// clang-format off
wxBEGIN_EVENT_TABLE(dlgMain, wxFrame)
    EVT_BUTTON(XRCID("wxID_BUFILECHECK"), dlgMain::OnCheck)
    EVT_BUTTON(XRCID("wxID_BUABOUT"), dlgMain::OnAbout)
wxEND_EVENT_TABLE()
    // clang-format on

    dlgMain::dlgMain(wxWindow* parent)
    : wxFrame(), m_clGameName(nullptr), m_clVersion(nullptr), m_fpWadFile(nullptr)
{
    wxXmlResource::Get()->LoadFrame(this, parent, "dlgmain");
    SetIcon(wxXmlResource::Get()->LoadIcon("mainicon"));

    m_clGameName = XRCCTRL(*this, "wxID_CLGAMENAME", wxCheckListBox);
    m_clVersion = XRCCTRL(*this, "wxID_CLVERSION", wxCheckListBox);
    m_fpWadFile = XRCCTRL(*this, "wxID_FPWADFILE", wxFilePickerCtrl);

    if (LoadHashes() != 0)
        Close(false);
}

dlgMain::~dlgMain()
{
    for (GameEntry& game : m_games)
        if (!game.versions.empty())
            game.versions.clear();
    m_games.clear();
}

void dlgMain::OnAbout(wxCommandEvent& WXUNUSED(event))
{
    const wxString text = "Corvane 2.2 by Greyfen Software\n"
                          "==============================\n"
                          "\n"
                          "Credits\n"
                          "---------\n"
                          "Id Software - For all the (Doom) games they've released\n"
                          "All the people who gave me md5 hashes\n"
                          "Greyfen Software - The service of web hosting\n"
                          "wxWidgets - Crossplatform development only comes in 1 flavour";
    wxMessageBox(text, "About Corvane", wxOK | wxCENTRE);
}

void dlgMain::OnCheck(wxCommandEvent& WXUNUSED(event)) {}

void dlgMain::ClearChecks(wxCheckListBox* list)
{
    for (unsigned int i = 0; i < list->GetCount(); ++i)
        list->Check(i, false);
}

int dlgMain::LoadHashes()
{
    HashList list = ReadHashListFile("hashes.ini");
    if (list.result == HashList::NoMainGroup)
    {
        wxLogError("Error: Section [Main] does not exist!");
        return 1;
    }
    if (list.result == HashList::NoSections)
    {
        if (list.problem.empty())
            wxLogError("Error: No game sections exist or numsections is 0");
        else
            wxLogError("%s", list.problem);
        return 2;
    }

    m_games = std::move(list.games);
    for (const wxString& name : list.names)
        if (m_clGameName->FindString(name, false) == wxNOT_FOUND)
            m_clGameName->Append(name);
    for (const wxString& label : list.labels)
        if (m_clVersion->FindString(label, false) == wxNOT_FOUND)
            m_clVersion->Append(label);
    return 0;
}
