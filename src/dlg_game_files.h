#pragma once

#include "file_result.h"
#include "game_entry.h"

#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class GameFilesModel;
class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;

// The game-files window: many files judged at once, one row each, as they are
// judged. Files are read on a pool of threads (the core's FilePool) fed by a
// thread of the window's own, which sends the results here as events; this
// window only shows them, and never waits on a file. Rows go into the table a
// slice at a time, whenever the window has nothing else to do, so that it
// answers at once however many files come. Not modal; the main window makes
// one at a time and asks it for work.
class dlgGameFiles : public wxFrame
{
public:
    // The games are the main window's hash list, which outlives this window.
    // onShow is called with a row's path when the player opens it (Enter, or
    // a double click): the main window checks it.
    dlgGameFiles(wxWindow* parent, const std::vector<GameEntry>& games,
                 std::function<void(const wxString&)> onShow);
    ~dlgGameFiles() override;

    // The work the window can be given: each waits for the one before it.
    void AddFiles(const wxArrayString& paths, const wxString& where); // files and folders, e.g. dropped
    void AddFolder(const wxString& folder);                           // "chosen folder"
    void Search(); // the standard places; nothing while a search runs or waits

    // Until every file of the work is judged and shown.
    bool IsWorking() const { return m_worker.joinable() || !m_pending.empty(); }
    // Ends the work in hand and what waits; the finished rows stay.
    void StopWork();

    // What the tests read and do, as the player would.
    wxDataViewCtrl* Table() const { return m_table; }
    unsigned RowCount() const;
    wxString CellText(unsigned row, int column) const; // row as shown
    wxString StateText() const;
    // The copy for demos and netgames of each game found in more than one
    // version, a line each; empty when there is none to name.
    wxString CopiesText() const;
    wxString DetailsText() const;
    void CopyRows();
    void CopyDetails();

private:
    struct Request
    {
        enum Kind
        {
            Paths,
            Places
        };
        Kind kind;
        std::vector<std::filesystem::path> paths;
        wxString where;
    };
    // A file judged, on its way to the table.
    struct Found
    {
        FileResult result;
        wxString where;
        std::string identity; // the file's, as the walk found it; empty for a place that couldn't be read
    };
    struct Listing;
    struct Judged;

    void Start(Request request);
    void Work(Request request);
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

    bool AddSomeRows();
    void WorkDone();
    void ShowState();
    void ShowDetails();
    void UpdateButtons();
    void FitColumns();
    void Select(const std::vector<size_t>& rows, size_t current);
    std::vector<size_t> SelectedRows() const;
    void PutOnClipboard(const wxString& text);

    const std::vector<GameEntry>& m_games;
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

    std::deque<Found> m_pending; // judged, not yet in the table
    int m_tableWidth = 0;        // the columns were fitted to

    // The work: one request at a time, on m_worker; the others wait here.
    std::deque<Request> m_waiting;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    bool m_stopped = false;     // the player stopped the last work
    bool m_searched = false;    // a search has run, so there are places to show
    bool m_searching = false;   // the work in hand is a search
    size_t m_listed = 0;        // files of the work in hand
    uint64_t m_listedBytes = 0; // and their bytes
    size_t m_done = 0;          // of those, judged
    uint64_t m_doneBytes = 0;
    wxString m_current;                    // the file being read
    std::vector<wxString> m_placesLooked;  // "label (folder)" of the places that exist
    std::vector<wxString> m_placesMissing; // and of those that don't
};
