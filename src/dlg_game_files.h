#pragma once

#include "catalogue.h"
#include "file_work.h"

#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class GameFilesModel;
class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;

// The game-files window: many files judged at once, one row each, as they are
// judged. The core's FileWork finds and reads them on threads of its own and
// sends the results here as events; this window only shows them, and never
// waits on a file. Rows go into the table a
// slice at a time, whenever the window has nothing else to do, so that it
// answers at once however many files come. Not modal; the main window makes
// one at a time and asks it for work.
class dlgGameFiles : public wxFrame
{
public:
    // The catalogue is the main window's hash list, shared. onShow is called
    // with a row's path when the player opens it (Enter, or a double click):
    // the main window checks it.
    dlgGameFiles(wxWindow* parent, std::shared_ptr<const Catalogue> catalogue,
                 std::function<void(const wxString&)> onShow);
    ~dlgGameFiles() override;

    // The work the window can be given: each waits for the one before it.
    void AddFiles(const wxArrayString& paths, const wxString& where); // files and folders, e.g. dropped
    void AddFolder(const wxString& folder);                           // "chosen folder"
    void Search(); // the standard places; nothing while a search runs or waits

    // Until every file of the work is judged and shown.
    bool IsWorking() const { return m_outstanding > 0 || !m_pending.empty(); }
    // Ends the work in hand and what waits; the finished rows stay.
    void StopWork();

    // What the tests read and do, as the player would.
    wxDataViewCtrl* Table() const { return m_table; }
    unsigned RowCount() const;
    wxString CellText(unsigned row, int column) const; // row as shown
    wxString StateText() const;
    // The copy for demos and netgames of each game found in two copies that
    // differ, a line each; empty when there is none to name.
    wxString CopiesText() const;
    wxString DetailsText() const;
    void CopyRows();
    void CopyDetails();

private:
    class Relay;

    void Start(FileRequest request);
    void OnStarted(wxThreadEvent& event);
    void OnListed(wxThreadEvent& event);
    void OnResults(wxThreadEvent& event);
    void OnProgress(wxThreadEvent& event);
    void OnFinished(wxThreadEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnAddFolder(wxCommandEvent& event);
    void OnSearchAgain(wxCommandEvent& event);
    void OnPlaces(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnCopyDetails(wxCommandEvent& event);
    void OnSelected(wxDataViewEvent& event);
    void OnActivated(wxDataViewEvent& event);
    void OnSorted(wxDataViewEvent& event);
    void OnTableSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);

    bool FromStoppedWork(const wxThreadEvent& event) const;
    void ClearProgress();
    bool AddSomeRows();
    void WorkDone();
    void ShowState();
    void ShowDetails();
    void UpdateButtons();
    void FitColumns();
    void Select(const std::vector<size_t>& rows, size_t current);
    std::vector<size_t> SelectedRows() const;
    void PutOnClipboard(const wxString& text);

    const std::shared_ptr<const Catalogue> m_catalogue;
    std::function<void(const wxString&)> m_onShow;

    wxStaticText* m_state;
    wxStaticText* m_copies;
    wxGauge* m_gauge;
    wxButton* m_places;
    wxDataViewCtrl* m_table;
    wxObjectDataPtr<GameFilesModel> m_model;
    wxTextCtrl* m_details;
    wxButton* m_stopButton;
    wxButton* m_copy;
    wxButton* m_copyDetails;
    wxTimer m_timer; // redraws the state line now and then while working

    std::deque<FileFound> m_pending; // judged, not yet in the table
    int m_tableWidth = 0;            // the columns were fitted to

    // The work: one request at a time, on the core's thread; the others wait
    // there. Its news comes as events, each with its request's number.
    std::unique_ptr<Relay> m_relay;
    std::unique_ptr<FileWork> m_work; // before the relay it sends to is gone
    size_t m_outstanding = 0;         // requests given whose end hasn't come
    size_t m_lastGiven = 0;           // the number of the last request given
    size_t m_stoppedThrough = 0;      // requests up to this one were stopped: their news is dropped
    bool m_stopped = false;           // the player stopped the work, and gave none since
    bool m_searched = false;          // a search has run, so there are places to show
    size_t m_listed = 0;              // files of the work in hand
    uint64_t m_listedBytes = 0;       // and their bytes
    size_t m_done = 0;                // of those, judged
    uint64_t m_doneBytes = 0;
    wxString m_current;                    // the file being read
    std::vector<wxString> m_placesLooked;  // "label (folder)" of the places that exist
    std::vector<wxString> m_placesMissing; // and of those that don't
};
