#pragma once

#include "catalogue.h"
#include "game_entry.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

class dlgGameFiles;
class wxCheckListBox;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxStaticText;

// The main window: built from the layout resource "dlgmain"; owns the hash
// list and runs the file check.
class dlgMain : public wxFrame
{
public:
    explicit dlgMain(wxWindow* parent);
    ~dlgMain() override;

    // Puts the path in the picker and checks it, as pressing Check does.
    void CheckFile(const wxString& path);
    // The game-files window, shown and raised; made when there is none.
    dlgGameFiles* GameFiles();
    // Files dropped on the window: one file is checked; several, or a
    // folder, go to the game-files window.
    bool DropFiles(const wxArrayString& paths);

private:
    void AddFindGames();
    void AddNoteLine();
    void ShowNote(const wxString& text);
    wxString FitNote(const wxString& text, int width);
    void NameForScreenReaders();
    void LinkBoxTitles();
    void OnFindGames(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnPathTyped(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnFileChosen(wxFileDirPickerEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void ClearChecks(wxCheckListBox* list);
    void ShowNotValid(const wxString& path, const wxString& digest);
    std::shared_ptr<const Catalogue> Catalog();
    int LoadHashes();

    wxCheckListBox* m_clGameName;
    wxCheckListBox* m_clVersion;
    wxFilePickerCtrl* m_fpWadFile;
    wxStaticText* m_stNote;             // what the checked release means for play; hidden when empty
    wxSize m_sizeWithoutNote;           // the window's, taken when the note comes
    static const size_t kNoteLines = 3; // the note's at most; a longer one is cut
    std::vector<GameEntry> m_games;
    std::shared_ptr<const Catalogue> m_catalogue; // m_games and its index, made when first needed
    bool m_checking; // a check is reading its file and yielding to the event loop
    wxWeakRef<dlgGameFiles> m_gameFiles;

    wxDECLARE_EVENT_TABLE();
};
