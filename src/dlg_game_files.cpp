#include "dlg_game_files.h"

#include "diagnosis.h"
#include "digest.h"
#include "file_list.h"
#include "file_pool.h"
#include "native.h"
#include "report.h"
#include "search_places.h"
#include "shown_text.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// From the window's thread of work to the window.
wxDEFINE_EVENT(EVT_FILES_LISTED, wxThreadEvent);
wxDEFINE_EVENT(EVT_FILES_JUDGED, wxThreadEvent);
wxDEFINE_EVENT(EVT_WORK_FINISHED, wxThreadEvent);

enum Column
{
    ColVerdict,
    ColGame,
    ColVersion,
    ColFile,
    ColFolder,
    ColWhere,
    ColSize,
    ColumnCount
};

const char* const kVerdictWords[] = {"Known", "Add-on", "Not valid", "Damaged", "Unreadable"};

// One small round mark a verdict, in colours that read at a glance; drawn
// here, so that every platform and theme shows the same.
wxImageList* VerdictIcons(wxWindow* window)
{
    const wxColour colours[] = {wxColour(46, 160, 67), wxColour(37, 99, 235), wxColour(234, 138, 0),
                                wxColour(200, 30, 30), wxColour(120, 120, 120)};
    const wxSize size = window->FromDIP(wxSize(16, 16));
    wxImageList* icons = new wxImageList(size.x, size.y, true);
    for (const wxColour& colour : colours)
    {
        wxBitmap bitmap(size, 32);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetPen(wxPen(colour.ChangeLightness(70)));
            dc.SetBrush(wxBrush(colour));
            dc.DrawEllipse(1, 1, size.x - 2, size.y - 2);
        }
        icons->Add(bitmap, *wxWHITE);
    }
    return icons;
}

wxString Size(const FileResult& result)
{
    return result.opened ? GroupDigits(result.id.facts.size) : wxString();
}

wxString Joined(const std::vector<DigestMatch>& matches, wxString DigestMatch::*field)
{
    wxString text;
    for (const DigestMatch& match : matches)
        if (!text.Contains(match.*field))
            text += (text.empty() ? "" : "; ") + match.*field;
    return text;
}

} // namespace

// What the thread of work found to do: the files, and the places looked in.
struct dlgGameFiles::Listing
{
    size_t files = 0;
    uint64_t bytes = 0;
    std::vector<wxString> looked;
    std::vector<wxString> missing;
};

// Files judged since the last event: their rows (files passed over have
// none), and how far the work has come.
struct dlgGameFiles::Judged
{
    std::vector<Row> rows;
    size_t files = 0; // judged, listed or not
    uint64_t bytes = 0;
    wxString current;
};

dlgGameFiles::dlgGameFiles(wxWindow* parent, const std::vector<GameEntry>& games,
                           std::function<void(const wxString&)> onShow)
    : wxFrame(parent, wxID_ANY, "Game files - Corvane"), m_games(games), m_onShow(std::move(onShow)),
      m_timer(this)
{
    if (parent)
        SetIcons(static_cast<wxTopLevelWindow*>(parent)->GetIcons());
    wxPanel* panel = new wxPanel(this);
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* stateLine = new wxBoxSizer(wxHORIZONTAL);
    m_state = new wxStaticText(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                               wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
    stateLine->Add(m_state, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    m_gauge = new wxGauge(panel, wxID_ANY, 1000, wxDefaultPosition, FromDIP(wxSize(160, -1)));
    stateLine->Add(m_gauge, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    m_places = new wxButton(panel, wxID_ANY, L"&Places looked in\u2026");
    stateLine->Add(m_places, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(stateLine, 0, wxEXPAND | wxALL, FromDIP(8));

    m_table = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    m_table->AssignImageList(VerdictIcons(this), wxIMAGE_LIST_SMALL);
    const std::pair<const char*, int> columns[] = {{"Verdict", 100}, {"Game", 160},   {"Version", 200},
                                                   {"File", 120},    {"Folder", 180}, {"Found in", 120},
                                                   {"Size", 90}};
    for (const auto& [name, width] : columns)
        m_table->AppendColumn(name,
                              &name == &columns[ColSize].first ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                              FromDIP(width));
    top->Add(m_table, 3, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));

    m_details = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, FromDIP(wxSize(-1, 110)),
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    top->Add(m_details, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(8));

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_stopButton = new wxButton(panel, wxID_STOP, "&Stop");
    wxButton* addFolder = new wxButton(panel, wxID_ANY, L"Add &folder\u2026");
    wxButton* searchAgain = new wxButton(panel, wxID_ANY, "Search &again");
    m_copy = new wxButton(panel, wxID_COPY, "&Copy");
    m_copyDetails = new wxButton(panel, wxID_ANY, "Copy &details");
    wxButton* close = new wxButton(panel, wxID_CLOSE, "Close");
    for (wxButton* button : {m_stopButton, addFolder, searchAgain})
        buttons->Add(button, 0, wxRIGHT, FromDIP(6));
    buttons->AddStretchSpacer();
    for (wxButton* button : {m_copy, m_copyDetails, close})
        buttons->Add(button, 0, wxLEFT, FromDIP(6));
    top->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
    panel->SetSizer(top);

    m_stopButton->Bind(wxEVT_BUTTON, &dlgGameFiles::OnStop, this);
    addFolder->Bind(wxEVT_BUTTON, &dlgGameFiles::OnAddFolder, this);
    searchAgain->Bind(wxEVT_BUTTON, &dlgGameFiles::OnSearchAgain, this);
    m_places->Bind(wxEVT_BUTTON, &dlgGameFiles::OnPlaces, this);
    m_copy->Bind(wxEVT_BUTTON, &dlgGameFiles::OnCopy, this);
    m_copyDetails->Bind(wxEVT_BUTTON, &dlgGameFiles::OnCopyDetails, this);
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    m_table->Bind(wxEVT_LIST_ITEM_SELECTED, &dlgGameFiles::OnSelected, this);
    m_table->Bind(wxEVT_LIST_ITEM_DESELECTED, &dlgGameFiles::OnSelected, this);
    m_table->Bind(wxEVT_LIST_ITEM_ACTIVATED, &dlgGameFiles::OnActivated, this);
    m_table->Bind(wxEVT_LIST_COL_CLICK, &dlgGameFiles::OnColumn, this);
    Bind(EVT_FILES_LISTED, &dlgGameFiles::OnListed, this);
    Bind(EVT_FILES_JUDGED, &dlgGameFiles::OnResults, this);
    Bind(EVT_WORK_FINISHED, &dlgGameFiles::OnFinished, this);
    Bind(wxEVT_TIMER, &dlgGameFiles::OnTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &dlgGameFiles::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &dlgGameFiles::OnCharHook, this);

    SetSize(FromDIP(wxSize(1020, 600)));
    SetMinSize(FromDIP(wxSize(600, 360)));
    if (parent)
        CentreOnParent();
    m_table->SetFocus();
    ShowState();
    UpdateButtons();
}

dlgGameFiles::~dlgGameFiles()
{
    // Normally stopped on close already; a window destroyed with its parent
    // (the program ends) stops here. The thread sends nothing once joined.
    m_waiting.clear();
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

void dlgGameFiles::AddFiles(const wxArrayString& paths, const wxString& where)
{
    Request request{Request::Paths, {}, where};
    for (const wxString& path : paths)
        request.paths.push_back(FromWx(path));
    Start(std::move(request));
}

void dlgGameFiles::AddFolder(const wxString& folder)
{
    AddFiles(wxArrayString(1, &folder), "chosen folder");
}

void dlgGameFiles::Search()
{
    Start(Request{Request::Places, {}, wxString()});
}

void dlgGameFiles::Start(Request request)
{
    if (IsWorking())
    {
        m_waiting.push_back(std::move(request));
        return;
    }
    m_stop = false;
    m_stopped = false;
    m_listed = m_done = 0;
    m_listedBytes = m_doneBytes = 0;
    m_current.clear();
    if (request.kind == Request::Places)
    {
        m_searched = true;
        m_placesLooked.clear();
        m_placesMissing.clear();
    }
    m_worker = std::thread(&dlgGameFiles::Work, this, std::move(request));
    m_timer.Start(200);
    ShowState();
    UpdateButtons();
}

// On the thread of work: lists the files, then hands them to the pool and
// sends what it judges, a batch every few tens of milliseconds, so that a
// fast run doesn't flood the event loop. Reads only what the window doesn't
// change while it runs (the games, the stop flag).
void dlgGameFiles::Work(Request request)
{
    Listing* listing = new Listing;
    FileList files(false, &m_stop);
    if (request.kind == Request::Places)
    {
        for (const SearchPlace& place : StandardSearchPlaces(SearchEnvironment::FromSystem()))
        {
            const wxString shown = ShownPath(ToWx(place.folder)) + " (" + ShownPath(place.why) + ")";
            if (!place.Exists())
            {
                listing->missing.push_back(shown);
                continue;
            }
            listing->looked.push_back(shown);
            files.AddPlace(place.folder, place.recursive, place.label);
        }
    }
    else
        for (const fs::path& path : request.paths)
            files.Add(path, request.where);
    const std::vector<FileList::Entry>& entries = files.Entries();
    listing->files = entries.size();
    for (const FileList::Entry& entry : entries)
    {
        std::error_code ec;
        const uintmax_t size = fs::file_size(entry.path, ec);
        listing->bytes += ec ? 0 : size;
    }
    wxThreadEvent* listed = new wxThreadEvent(EVT_FILES_LISTED);
    listed->SetPayload(std::shared_ptr<Listing>(listing));
    wxQueueEvent(this, listed);

    using Clock = std::chrono::steady_clock;
    std::shared_ptr<Judged> batch = std::make_shared<Judged>();
    Clock::time_point sent = Clock::now();
    size_t next = 0;
    const auto send = [&](bool now)
    {
        if (!now && Clock::now() - sent < std::chrono::milliseconds(50))
            return;
        if (next < entries.size())
            batch->current = ShownPath(ToWx(entries[next].path));
        wxThreadEvent* event = new wxThreadEvent(EVT_FILES_JUDGED);
        event->SetPayload(batch);
        wxQueueEvent(this, event);
        batch = std::make_shared<Judged>();
        sent = Clock::now();
    };
    // What couldn't be listed gets its row: a folder that can't be read.
    for (const FileList::Error& error : files.Errors())
    {
        Row row;
        row.result.path = error.path;
        row.result.error = error.reason;
        row.where = error.where;
        row.verdict = Verdict::Unreadable;
        batch->rows.push_back(std::move(row));
    }
    if (!m_stop)
    {
        const DigestIndex index(m_games);
        FilePool pool(entries.size(), FilePool::DefaultJobs(),
                      [&](size_t i, const std::atomic<bool>& stop, std::atomic<uint64_t>& bytesRead)
                      {
                          IdentifyOptions how;
                          how.headerFirst = !entries[i].named; // a file given by name gets its MD5
                          return Examine(entries[i].path, index, how, &stop, true, &bytesRead);
                      });
        const auto wait = [&]
        {
            if (m_stop)
                pool.Stop();
            else
            {
                batch->bytes = pool.BytesDone();
                send(false);
            }
        };
        FileResult result;
        while (pool.Next(result, wait, std::chrono::milliseconds(50)) && !m_stop)
        {
            const FileList::Entry& entry = entries[next++];
            ++batch->files;
            batch->bytes = pool.BytesDone();
            if (WorthListing(result, entry.named))
            {
                Row row;
                row.verdict = VerdictOf(result);
                row.result = std::move(result);
                row.where = entry.where;
                batch->rows.push_back(std::move(row));
            }
            result = FileResult();
            send(false);
        }
    }
    send(true);
    wxQueueEvent(this, new wxThreadEvent(EVT_WORK_FINISHED));
}

void dlgGameFiles::OnListed(wxThreadEvent& event)
{
    const std::shared_ptr<Listing> listing = event.GetPayload<std::shared_ptr<Listing>>();
    m_listed = listing->files;
    m_listedBytes = listing->bytes;
    if (!listing->looked.empty() || !listing->missing.empty())
    {
        m_placesLooked = listing->looked;
        m_placesMissing = listing->missing;
    }
    ShowState();
}

void dlgGameFiles::OnResults(wxThreadEvent& event)
{
    const std::shared_ptr<Judged> judged = event.GetPayload<std::shared_ptr<Judged>>();
    m_done += judged->files;
    m_doneBytes = std::max(m_doneBytes, judged->bytes);
    m_current = judged->current;
    if (judged->rows.empty())
        return;
    m_table->Freeze();
    for (Row& row : judged->rows)
        AddRow(std::move(row));
    if (m_sortColumn >= 0)
        Sort();
    m_table->Thaw();
}

void dlgGameFiles::OnFinished(wxThreadEvent& WXUNUSED(event))
{
    if (m_worker.joinable())
        m_worker.join();
    m_current.clear();
    if (!m_waiting.empty() && !m_stop)
    {
        Request request = std::move(m_waiting.front());
        m_waiting.pop_front();
        Start(std::move(request));
        return;
    }
    m_timer.Stop();
    ShowState();
    UpdateButtons();
}

void dlgGameFiles::StopWork()
{
    if (!IsWorking())
        return;
    m_waiting.clear();
    m_stopped = true;
    m_stop = true;
    ShowState();
}

void dlgGameFiles::OnTimer(wxTimerEvent& WXUNUSED(event))
{
    ShowState();
}

// The threads end before the window: a file being read stops at its next
// block, and the window is gone only once nothing can send to it.
void dlgGameFiles::OnClose(wxCloseEvent& event)
{
    m_waiting.clear();
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
    m_timer.Stop();
    event.Skip(); // the frame's own handling destroys it
}

void dlgGameFiles::AddRow(Row row)
{
    if (!m_paths.insert(row.result.path).second)
        return; // already in the table, from an earlier search or drop
    const FileResult& r = row.result;
    const wxString path = ToWx(r.path);
    wxString game, version;
    if (row.verdict == Verdict::Unreadable)
        version = ShownText(wxString::FromUTF8(DescribeResult(r)));
    else if (r.id.status == Identification::Known)
    {
        game = ShownText(Joined(r.id.matches, &DigestMatch::name));
        version = ShownText(Joined(r.id.matches, &DigestMatch::version));
        if (row.verdict == Verdict::AddOn)
            version += " (add-on for " + ShownText(r.id.matches.front().forGame) + ")";
    }
    else
    {
        game = ShownText(r.id.diagnosis.game);
        version = ShownText(r.id.diagnosis.summary);
    }
    row.texts = {kVerdictWords[size_t(row.verdict)],
                 game,
                 version,
                 ShownPath(wxFileName(path).GetFullName()),
                 ShownPath(wxFileName(path).GetPath()),
                 ShownPath(row.where),
                 Size(r)};
    const long item = m_table->InsertItem(m_table->GetItemCount(), row.texts[ColVerdict], int(row.verdict));
    for (int column = ColGame; column < ColumnCount; ++column)
        m_table->SetItem(item, column, row.texts[column]);
    m_table->SetItemData(item, long(m_rows.size()));
    m_counts.Add(row.verdict);
    m_rows.push_back(std::move(row));
}

wxString dlgGameFiles::StateText() const
{
    return m_state->GetLabel();
}

void dlgGameFiles::ShowState()
{
    wxString text;
    const bool working = IsWorking() && !m_stop;
    if (working && m_listed == 0 && m_done == 0)
        text = L"Looking for game files\u2026";
    else if (working)
    {
        text = wxString::Format(
            "%s of %s files, %s of %s", GroupDigits(m_done), GroupDigits(m_listed),
            wxFileName::GetHumanReadableSize(wxULongLong(m_doneBytes), "0 B", 1, wxSIZE_CONV_SI),
            wxFileName::GetHumanReadableSize(wxULongLong(m_listedBytes), "0 B", 1, wxSIZE_CONV_SI));
        if (!m_current.empty())
            text += ": " + m_current;
    }
    else if (IsWorking())
        text = L"Stopping\u2026";
    else if (m_rows.empty() && m_searched && m_placesLooked.empty())
        text = "No game files: none of the places where games are installed is on this computer.";
    else if (m_rows.empty() && m_searched)
        text = wxString::Format("No game files in the %zu %s looked in.", m_placesLooked.size(),
                                m_placesLooked.size() == 1 ? "place" : "places");
    else if (m_rows.empty())
        text = m_stopped ? "Stopped." : "No game files.";
    else
        text = (m_stopped ? "Stopped: " : "") + wxString::FromUTF8(m_counts.Summary());
    if (m_state->GetLabel() != text)
        m_state->SetLabel(text);
    int done = working ? 0 : 1000;
    if (working && m_listedBytes)
        done = int(std::min<uint64_t>(1000, m_doneBytes * 1000 / m_listedBytes));
    else if (working && m_listed)
        done = int(std::min<size_t>(1000, m_done * 1000 / m_listed));
    if (m_gauge->GetValue() != done)
        m_gauge->SetValue(done);
    // Laid out again only when a control comes or goes: a layout repaints
    // the whole window, the table too.
    const bool gauge = m_gauge->Show(working);
    const bool places = m_places->Show(m_searched && !working);
    if (gauge || places)
        m_state->GetParent()->Layout();
}

void dlgGameFiles::UpdateButtons()
{
    m_stopButton->Enable(IsWorking());
    const std::vector<size_t> selected = SelectedRows();
    m_copy->Enable(!m_rows.empty());
    const bool one = selected.size() == 1;
    const Verdict verdict = one ? m_rows[selected.front()].verdict : Verdict::Known;
    m_copyDetails->Enable(one && verdict != Verdict::Known && verdict != Verdict::AddOn &&
                          verdict != Verdict::Unreadable);
}

std::vector<size_t> dlgGameFiles::SelectedRows() const
{
    std::vector<size_t> rows;
    for (long item = m_table->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = m_table->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(size_t(m_table->GetItemData(item)));
    return rows;
}

wxString dlgGameFiles::DetailsText() const
{
    return m_details->GetValue();
}

void dlgGameFiles::ShowDetails()
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.size() != 1)
    {
        m_details->ChangeValue(selected.empty() ? wxString()
                                                : wxString::Format("%zu files selected.", selected.size()));
        return;
    }
    const Row& row = m_rows[selected.front()];
    const FileResult& r = row.result;
    wxString text = "File: " + ShownPath(ToWx(r.path)) + "\n";
    if (row.verdict == Verdict::Unreadable)
        text += "Can't be read: " + ShownText(wxString::FromUTF8(DescribeResult(r))) + "\n";
    else if (r.id.status == Identification::Known)
        for (const DigestMatch& match : r.id.matches)
            text += "Known release: " + ShownText(DescribeMatch(match)) + "\n";
    else
    {
        text += "This IWAD is NOT valid!\n";
        for (const wxString& line : r.id.diagnosis.lines)
            text += ShownText(line) + "\n";
    }
    if (!r.id.digests.md5.empty())
        text += "MD5: " + r.id.digests.md5 + "\n";
    if (!row.where.empty())
        text += "Found in: " + ShownPath(row.where) + "\n";
    text.RemoveLast();
    m_details->ChangeValue(text);
}

void dlgGameFiles::OnSelected(wxListEvent& WXUNUSED(event))
{
    ShowDetails();
    UpdateButtons();
}

void dlgGameFiles::OnActivated(wxListEvent& event)
{
    const size_t row = size_t(m_table->GetItemData(event.GetIndex()));
    if (m_onShow && row < m_rows.size())
        m_onShow(ToWx(m_rows[row].result.path));
}

void dlgGameFiles::OnColumn(wxListEvent& event)
{
    const int column = event.GetColumn();
    if (column < 0)
        return;
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    Sort();
}

void dlgGameFiles::Sort()
{
    struct By
    {
        const dlgGameFiles* window;
        int column;
        bool ascending;
    };
    By by{this, m_sortColumn, m_sortAscending};
    // Ties keep the order in which the files were judged.
    const auto compare = [](wxIntPtr a, wxIntPtr b, wxIntPtr data) -> int
    {
        const By& by = *reinterpret_cast<const By*>(data);
        const Row& x = by.window->m_rows[size_t(a)];
        const Row& y = by.window->m_rows[size_t(b)];
        int order = 0;
        switch (by.column)
        {
        case ColVerdict:
            order = int(x.verdict) - int(y.verdict);
            break;
        case ColSize:
            order = x.result.id.facts.size < y.result.id.facts.size   ? -1
                    : x.result.id.facts.size > y.result.id.facts.size ? 1
                                                                      : 0;
            break;
        default:
            order = x.texts[by.column].CmpNoCase(y.texts[by.column]);
        }
        if (!by.ascending)
            order = -order;
        return order ? order : (a < b ? -1 : a > b ? 1 : 0);
    };
    m_table->SortItems(compare, reinterpret_cast<wxIntPtr>(&by));
    // The sorted column says so, with the arrow of its direction.
    m_table->ShowSortIndicator(m_sortColumn, m_sortAscending);
}

void dlgGameFiles::OnStop(wxCommandEvent& WXUNUSED(event))
{
    StopWork();
}

void dlgGameFiles::OnAddFolder(wxCommandEvent& WXUNUSED(event))
{
    wxDirDialog dialog(this, "Choose a folder to check", wxEmptyString,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        AddFolder(dialog.GetPath());
}

void dlgGameFiles::OnSearchAgain(wxCommandEvent& WXUNUSED(event))
{
    Search();
}

void dlgGameFiles::OnPlaces(wxCommandEvent& WXUNUSED(event))
{
    wxString text;
    for (const wxString& place : m_placesLooked)
        text += place + "\n";
    if (!m_placesMissing.empty())
    {
        text += "\nNot on this computer:\n";
        for (const wxString& place : m_placesMissing)
            text += place + "\n";
    }
    wxMessageDialog box(this, "Places where games are installed, looked in:", "Corvane",
                        wxOK | wxICON_INFORMATION);
    box.SetExtendedMessage(text.Strip(wxString::trailing));
    box.ShowModal();
}

void dlgGameFiles::CopyRows()
{
    std::vector<size_t> rows = SelectedRows();
    if (rows.empty())
        for (long item = 0; item < m_table->GetItemCount(); ++item)
            rows.push_back(size_t(m_table->GetItemData(item)));
    if (rows.empty())
        return;
    std::string text;
    VerdictCounts counts;
    for (size_t row : rows)
    {
        text += ResultLine(m_rows[row].result);
        counts.Add(m_rows[row].verdict);
    }
    text += counts.Summary() + "\n";
    PutOnClipboard(wxString::FromUTF8(text));
}

void dlgGameFiles::CopyDetails()
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.size() != 1)
        return;
    const size_t index = selected.front();
    const FileResult& r = m_rows[index].result;
    if (m_rows[index].verdict == Verdict::Unreadable || r.id.status == Identification::Known)
        return;
    ReportInput report;
    report.path = ToWx(r.path);
    report.md5 = r.id.digests.md5;
    report.facts = r.id.facts;
    report.diagnosis = r.id.diagnosis;
    // Taken now, as the check's box takes them, with the event loop running.
    wxWeakRef<dlgGameFiles> self(this);
    {
        wxBusyCursor busy;
        report.digests = ComputeReportDigests(report.path, true);
    }
    if (!self)
        return;
    PutOnClipboard(MakeReport(report));
}

void dlgGameFiles::PutOnClipboard(const wxString& text)
{
    if (!wxTheClipboard->Open())
    {
        wxMessageBox("The clipboard can't be opened: nothing was copied.", "Corvane", wxICON_ERROR, this);
        return;
    }
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Flush(); // keep the text on the clipboard after the program ends
    wxTheClipboard->Close();
}

void dlgGameFiles::OnCopy(wxCommandEvent& WXUNUSED(event))
{
    CopyRows();
}

void dlgGameFiles::OnCopyDetails(wxCommandEvent& WXUNUSED(event))
{
    CopyDetails();
}

// Ctrl+C copies the selected rows (all of them when none is selected), Ctrl+A
// selects every row, Escape closes the window. The details keep their own
// keys for their text.
void dlgGameFiles::OnCharHook(wxKeyEvent& event)
{
    const bool inTable = FindFocus() == m_table;
    if (event.GetModifiers() == wxMOD_CONTROL && inTable && event.GetKeyCode() == 'C')
        CopyRows();
    else if (event.GetModifiers() == wxMOD_CONTROL && inTable && event.GetKeyCode() == 'A')
    {
        for (long item = 0; item < m_table->GetItemCount(); ++item)
            m_table->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ShowDetails();
        UpdateButtons();
    }
    else if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_ESCAPE)
        Close();
    else
        event.Skip();
}
