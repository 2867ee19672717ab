#pragma once

#include "file_result.h"
#include "game_entry.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

class wxButton;
class wxGauge;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;

// The game-files window: many files judged at once, one row each, as they are
// judged. Files are read on a pool of threads (the core's FilePool) fed by a
// thread of the window's own, which sends the results here as events; this
// window only shows them, and never waits on a file. Not modal; the main
// window makes one at a time and asks it for work.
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
    void Search();                                                    // the standard places

    bool IsWorking() const { return m_worker.joinable(); }
    // Ends the work in hand and what waits; the finished rows stay.
    void StopWork();

    // What the tests read and do, as the player would.
    wxListCtrl* Table() const { return m_table; }
    wxString StateText() const;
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
    struct Row
    {
        FileResult result;
        wxString where;
        Verdict verdict;
        std::vector<wxString> texts; // of the table's columns, as shown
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
    void OnClose(wxCloseEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnAddFolder(wxCommandEvent& event);
    void OnSearchAgain(wxCommandEvent& event);
    void OnPlaces(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnCopyDetails(wxCommandEvent& event);
    void OnSelected(wxListEvent& event);
    void OnActivated(wxListEvent& event);
    void OnColumn(wxListEvent& event);
    void OnCharHook(wxKeyEvent& event);

    void AddRow(Row row);
    void ShowState();
    void ShowDetails();
    void UpdateButtons();
    void Sort();
    std::vector<size_t> SelectedRows() const;
    void PutOnClipboard(const wxString& text);

    const std::vector<GameEntry>& m_games;
    std::function<void(const wxString&)> m_onShow;

    wxStaticText* m_state;
    wxGauge* m_gauge;
    wxButton* m_places;
    wxListCtrl* m_table;
    wxTextCtrl* m_details;
    wxButton* m_stopButton;
    wxButton* m_copy;
    wxButton* m_copyDetails;
    wxTimer m_timer; // redraws the state line now and then while working

    std::vector<Row> m_rows;                 // in the order judged; the table's items hold their index
    std::set<std::filesystem::path> m_paths; // of the rows, so a file comes once
    VerdictCounts m_counts;
    int m_sortColumn = -1;
    bool m_sortAscending = true;

    // The work: one request at a time, on m_worker; the others wait here.
    std::deque<Request> m_waiting;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    bool m_stopped = false;     // the player stopped the last work
    bool m_searched = false;    // a search has run, so there are places to show
    size_t m_listed = 0;        // files of the work in hand
    uint64_t m_listedBytes = 0; // and their bytes
    size_t m_done = 0;          // of those, judged
    uint64_t m_doneBytes = 0;
    wxString m_current;                    // the file being read
    std::vector<wxString> m_placesLooked;  // "folder (why)" of the places that exist
    std::vector<wxString> m_placesMissing; // and of those that don't
};
