#include "dlg_game_files.h"

#include "accessible_name.h"
#include "choosers.h"
#include "diagnosis.h"
#include "digest.h"
#include "dlg_places.h"
#include "file_work.h"
#include "game_files_model.h"
#include "native.h"
#include "report.h"
#include "search_places.h"
#include "shown_text.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{

// From the work's thread to the window.
wxDEFINE_EVENT(EVT_WORK_STARTED, wxThreadEvent);
wxDEFINE_EVENT(EVT_FILES_LISTED, wxThreadEvent);
wxDEFINE_EVENT(EVT_FILES_JUDGED, wxThreadEvent);
wxDEFINE_EVENT(EVT_WORK_FINISHED, wxThreadEvent);

using Column = GameFilesModel::Column;

// How long the rows waiting for the table may hold the window in one go: well
// within what a person takes for an instant answer.
const std::chrono::milliseconds kFillSlice(10);

// One small round mark a verdict, in colours that read at a glance; drawn
// here, so that every platform and theme shows the same, on any background.
// A file that isn't a WAD has the mark of one that is not valid.
std::vector<wxBitmapBundle> VerdictMarks(wxWindow* window)
{
    const wxColour known(46, 160, 67), addOn(37, 99, 235), notValid(234, 138, 0), damaged(200, 30, 30),
        unreadable(120, 120, 120);
    const wxColour colours[kVerdictCount] = {known, addOn, notValid, damaged, notValid, unreadable};
    const int size = window->FromDIP(16);
    const double centre = size / 2.0, radius = size / 2.0 - 1;
    std::vector<wxBitmapBundle> marks;
    for (const wxColour& colour : colours)
    {
        const wxColour rim = colour.ChangeLightness(70);
        wxImage image(size, size);
        image.InitAlpha();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // A disc with a darker rim, its edge smoothed over a pixel.
                const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
                const wxColour& c = d > radius - 1 ? rim : colour;
                image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
                image.SetAlpha(x, y, (unsigned char)(255 * std::clamp(radius + 0.5 - d, 0.0, 1.0)));
            }
        marks.push_back(wxBitmapBundle(wxBitmap(image)));
    }
    return marks;
}

} // namespace

// Hands the work's news to the window as events, from the work's thread:
// nothing here touches the window itself.
class dlgGameFiles::Relay : public FileSink
{
public:
    explicit Relay(wxEvtHandler* window) : m_window(window) {}

    void Started(size_t serial, const FileRequest& request) override
    {
        wxThreadEvent* event = Make(EVT_WORK_STARTED, serial);
        event->SetInt(request.IsSearch());
        wxQueueEvent(m_window, event);
    }
    void Listed(size_t serial, FileListing listing) override
    {
        wxThreadEvent* event = Make(EVT_FILES_LISTED, serial);
        event->SetPayload(std::make_shared<FileListing>(std::move(listing)));
        wxQueueEvent(m_window, event);
    }
    bool Judged(size_t serial, FileBatch batch) override
    {
        wxThreadEvent* event = Make(EVT_FILES_JUDGED, serial);
        event->SetPayload(std::make_shared<FileBatch>(std::move(batch)));
        wxQueueEvent(m_window, event);
        return true;
    }
    void Finished(size_t serial, bool) override { wxQueueEvent(m_window, Make(EVT_WORK_FINISHED, serial)); }

private:
    static wxThreadEvent* Make(wxEventType type, size_t serial)
    {
        wxThreadEvent* event = new wxThreadEvent(type);
        event->SetExtraLong(long(serial));
        return event;
    }

    wxEvtHandler* m_window;
};

dlgGameFiles::dlgGameFiles(wxWindow* parent, std::shared_ptr<const Catalogue> catalogue,
                           std::function<void(const wxString&)> onShow)
    : wxFrame(parent, wxID_ANY, "Game files - Corvane"), m_catalogue(std::move(catalogue)),
      m_onShow(std::move(onShow)), m_timer(this)
{
    FileWorkOptions how;
    how.digestNamed = true; // a file given by name gets its MD5
    how.keepMaps = true;    // the details name them
    // A fast run mustn't flood the event loop.
    how.batchEvery = std::chrono::milliseconds(50);
    m_relay.reset(new Relay(this));
    m_work.reset(new FileWork(m_catalogue, how, *m_relay));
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
    m_copies = new wxStaticText(panel, wxID_ANY, "");
    m_copies->Hide(); // no room taken while there is nothing to say
    top->Add(m_copies, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));

    // Rows of one height (no wxDV_VARIABLE_LINE_HEIGHT) and columns of set
    // widths: the native table then never measures its rows.
    m_table =
        new wxDataViewCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_MULTIPLE | wxDV_ROW_LINES);
    m_model = new GameFilesModel(VerdictMarks(this));
    m_table->AssociateModel(m_model.get());
    const int columnFlags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE;
    m_table->AppendIconTextColumn("Verdict", Column::ColVerdict, wxDATAVIEW_CELL_INERT, FromDIP(110),
                                  wxALIGN_LEFT, columnFlags);
    const char* const names[] = {"Game", "Version", "File", "Folder", "Found in"};
    for (int column = Column::ColGame; column < Column::ColSize; ++column)
        m_table->AppendTextColumn(names[column - Column::ColGame], column, wxDATAVIEW_CELL_INERT,
                                  FromDIP(150), wxALIGN_LEFT, columnFlags);
    m_table->AppendTextColumn("Size", Column::ColSize, wxDATAVIEW_CELL_INERT, FromDIP(100), wxALIGN_RIGHT,
                              columnFlags);
    top->Add(m_table, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));

    // Tall enough for a whole diagnosis and where the file was found; a long
    // note wraps to the pane, and scrolls where it is longer still.
    m_details =
        new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
    m_details->SetMinSize(wxSize(-1, m_details->GetCharHeight() * 19 / 2 + FromDIP(12)));
    top->Add(m_details, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    SetAccessibleName(m_table, "Game files");
    SetAccessibleName(m_details, "Details of the selected file");
    SetAccessibleName(m_gauge, "Progress");
    // Lines that say something of their own, not labels of what follows them.
    LinkLabel(m_state, nullptr);
    LinkLabel(m_copies, nullptr);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_stopButton = new wxButton(panel, wxID_STOP, "&Stop");
    wxButton* addFolder = new wxButton(panel, wxID_ANY, L"Add &folder\u2026");
    wxButton* searchAgain = new wxButton(panel, wxID_ANY, "Search &again");
    m_copy = new wxButton(panel, wxID_COPY, "&Copy");
    m_copyDetails = new wxButton(panel, wxID_ANY, "Copy &details");
    // No marked letter (Escape closes): as the system's own Close button it
    // would take Alt+C, which is Copy's.
    wxButton* close = new wxButton(panel, wxID_ANY, "Close");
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
    m_table->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &dlgGameFiles::OnSelected, this);
    m_table->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &dlgGameFiles::OnActivated, this);
    m_table->Bind(wxEVT_DATAVIEW_COLUMN_SORTED, &dlgGameFiles::OnSorted, this);
    m_table->Bind(wxEVT_SIZE, &dlgGameFiles::OnTableSize, this);
    Bind(EVT_WORK_STARTED, &dlgGameFiles::OnStarted, this);
    Bind(EVT_FILES_LISTED, &dlgGameFiles::OnListed, this);
    Bind(EVT_FILES_JUDGED, &dlgGameFiles::OnResults, this);
    Bind(EVT_WORK_FINISHED, &dlgGameFiles::OnFinished, this);
    Bind(wxEVT_TIMER, &dlgGameFiles::OnTimer, this);
    Bind(wxEVT_IDLE, &dlgGameFiles::OnIdle, this);
    Bind(wxEVT_CLOSE_WINDOW, &dlgGameFiles::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &dlgGameFiles::OnCharHook, this);

    SetSize(FromDIP(wxSize(1020, 640)));
    SetMinSize(FromDIP(wxSize(600, 400)));
    if (parent)
        CentreOnParent();
    m_table->SetFocus();
    ShowState();
    UpdateButtons();
}

dlgGameFiles::~dlgGameFiles()
{
    // Normally stopped on close already; a window destroyed with its parent
    // (the program ends) stops here. The work sends nothing once gone.
    m_work.reset();
    // Once the rows are gone with the window, what they took goes back to
    // the system.
    if (wxTheApp)
        wxTheApp->CallAfter([] { ReleaseFreeMemory(); });
}

void dlgGameFiles::AddFiles(const wxArrayString& paths, const wxString& where)
{
    FileRequest request;
    for (const wxString& path : paths)
        request.paths.push_back(FromWx(path));
    request.where = where;
    Start(std::move(request));
}

void dlgGameFiles::AddFolder(const wxString& folder)
{
    AddFiles(wxArrayString(1, &folder), "chosen folder");
}

void dlgGameFiles::Search()
{
    FileRequest request;
    request.places = [] { return StandardSearchPlaces(SearchEnvironment::FromSystem()); };
    Start(std::move(request));
}

void dlgGameFiles::Start(FileRequest request)
{
    const size_t serial = m_work->Post(std::move(request));
    if (!serial)
        return; // the search in hand, or waiting, finds the same
    m_lastGiven = serial;
    m_stopped = false;
    if (m_outstanding++ == 0)
    {
        ClearProgress(); // "Looking for game files..." until the work says more
        m_timer.Start(200);
    }
    ShowState();
    UpdateButtons();
}

// The news of a request that was stopped, which isn't shown.
bool dlgGameFiles::FromStoppedWork(const wxThreadEvent& event) const
{
    return size_t(event.GetExtraLong()) <= m_stoppedThrough;
}

void dlgGameFiles::ClearProgress()
{
    m_listed = m_done = 0;
    m_listedBytes = m_doneBytes = 0;
    m_current.clear();
}

// A request given earlier is taken up: the state line counts its files.
void dlgGameFiles::OnStarted(wxThreadEvent& event)
{
    if (FromStoppedWork(event))
        return;
    ClearProgress();
    if (event.GetInt())
    {
        m_searched = true;
        m_placesLooked.clear();
        m_placesMissing.clear();
    }
    ShowState();
}

void dlgGameFiles::OnListed(wxThreadEvent& event)
{
    if (FromStoppedWork(event))
        return;
    const std::shared_ptr<FileListing> listing = event.GetPayload<std::shared_ptr<FileListing>>();
    m_listed = listing->files;
    m_listedBytes = listing->bytes;
    if (!listing->looked.empty() || !listing->missing.empty())
    {
        m_placesLooked = listing->looked;
        m_placesMissing = listing->missing;
    }
    // What couldn't be listed gets its row: a folder that can't be read.
    for (const FileList::Error& error : listing->errors)
    {
        FileFound found;
        found.result.path = error.path;
        found.result.error = error.reason;
        found.where = error.where;
        m_pending.push_back(std::move(found));
    }
    if (!m_pending.empty())
        wxWakeUpIdle();
    ShowState();
}

void dlgGameFiles::OnResults(wxThreadEvent& event)
{
    if (FromStoppedWork(event))
        return;
    const std::shared_ptr<FileBatch> batch = event.GetPayload<std::shared_ptr<FileBatch>>();
    m_done += batch->files;
    m_doneBytes = std::max(m_doneBytes, batch->bytes);
    m_current = batch->current.empty() ? wxString() : ShownPath(ToWx(batch->current));
    for (FileFound& found : batch->found)
        m_pending.push_back(std::move(found));
    if (!m_pending.empty())
        wxWakeUpIdle();
}

// The rows waiting go into the table a slice at a time: the event loop runs
// between slices, so input, the timer and Stop come first.
void dlgGameFiles::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (AddSomeRows())
        event.RequestMore();
}

// True while rows are still waiting.
bool dlgGameFiles::AddSomeRows()
{
    if (m_pending.empty())
        return false;
    const auto end = std::chrono::steady_clock::now() + kFillSlice;
    size_t added = 0;
    do
    {
        FileFound& found = m_pending.front();
        m_model->Add(std::move(found.result), found.where, found.identity);
        m_pending.pop_front();
        ++added;
    } while (!m_pending.empty() && (added % 8 != 0 || std::chrono::steady_clock::now() < end));
    if (m_pending.empty() && m_outstanding == 0)
        WorkDone();
    else if (added == m_model->GetCount())
        UpdateButtons(); // the first rows: Copy can copy
    return !m_pending.empty();
}

void dlgGameFiles::OnFinished(wxThreadEvent& WXUNUSED(event))
{
    --m_outstanding;
    m_current.clear();
    if (m_outstanding == 0 && m_pending.empty())
        WorkDone();
}

// The work, and the rows it found, are all done.
void dlgGameFiles::WorkDone()
{
    m_timer.Stop();
    ShowState();
    UpdateButtons();
}

void dlgGameFiles::StopWork()
{
    if (!IsWorking())
        return;
    m_outstanding -= m_work->Stop(); // those that waited never start
    m_stoppedThrough = m_lastGiven;
    m_pending.clear();
    m_stopped = true;
    ShowState();
    UpdateButtons();
}

void dlgGameFiles::OnTimer(wxTimerEvent& WXUNUSED(event))
{
    ShowState();
}

// The work stops with the window: a file being read stops at its next block,
// and the window is gone only once the work, which sends to it, is.
void dlgGameFiles::OnClose(wxCloseEvent& event)
{
    m_pending.clear();
    m_work->Stop(); // the window is destroyed once the work is gone
    m_timer.Stop();
    event.Skip(); // the frame's own handling destroys it
}

unsigned dlgGameFiles::RowCount() const
{
    return m_model->GetCount();
}

wxString dlgGameFiles::CellText(unsigned row, int column) const
{
    wxVariant value;
    m_model->GetValueByRow(value, row, unsigned(column));
    if (column != Column::ColVerdict)
        return value.GetString();
    wxDataViewIconText verdict;
    verdict << value;
    return verdict.GetText();
}

wxString dlgGameFiles::CopiesText() const
{
    return m_copies->GetLabelText();
}

wxString dlgGameFiles::StateText() const
{
    return m_state->GetLabel();
}

void dlgGameFiles::ShowState()
{
    wxString text;
    const bool working = IsWorking() && !m_stopped;
    const VerdictCounts& counts = m_model->Counts();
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
    else if (counts.Total() == 0 && m_searched && !m_stopped && m_placesLooked.empty())
        text = "No game files: none of the places where games are installed is on this computer.";
    else if (counts.Total() == 0 && m_searched && !m_stopped)
        text = wxString::Format("No game files in the %zu %s looked in.", m_placesLooked.size(),
                                m_placesLooked.size() == 1 ? "place" : "places");
    else if (counts.Total() == 0)
        text = m_stopped ? "Stopped." : "No game files.";
    else
        text = (m_stopped ? "Stopped: " : "") + wxString::FromUTF8(counts.Summary());
    if (m_state->GetLabel() != text)
        m_state->SetLabel(text);
    // Under it, once the work is done, for each game found in two copies that
    // differ the copy for demos and netgames.
    wxString copies;
    if (!working)
        for (const std::string& line : m_model->Copies().Lines(m_catalogue->Games()))
            copies += (copies.empty() ? "" : "\n") + wxString::FromUTF8(line);
    const bool copiesChanged = m_copies->GetLabelText() != copies;
    if (copiesChanged)
    {
        m_copies->SetLabelText(copies);
        m_copies->Show(!copies.empty());
    }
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
    if (gauge || places || copiesChanged)
        m_state->GetParent()->Layout();
}

void dlgGameFiles::UpdateButtons()
{
    wxWindow* focus = FindFocus();
    m_stopButton->Enable(IsWorking() && !m_stopped);
    const std::vector<size_t> selected = SelectedRows();
    m_copy->Enable(m_model->GetCount() > 0);
    const bool one = selected.size() == 1;
    const Verdict verdict = one ? m_model->Rows()[selected.front()].result.id.verdict : Verdict::Known;
    m_copyDetails->Enable(one && verdict != Verdict::Unreadable);
    // A button the keyboard was on, now off (Stop pressed, or the work
    // done): the keyboard goes on in the table rather than nowhere.
    for (wxButton* button : {m_stopButton, m_copy, m_copyDetails})
        if (focus == button && !button->IsEnabled())
            m_table->SetFocus();
}

// The rows selected, in the order shown.
std::vector<size_t> dlgGameFiles::SelectedRows() const
{
    wxDataViewItemArray items;
    m_table->GetSelections(items);
    std::vector<unsigned> shown;
    for (const wxDataViewItem& item : items)
        shown.push_back(m_model->GetRow(item));
    std::sort(shown.begin(), shown.end());
    std::vector<size_t> rows;
    for (unsigned position : shown)
        if (position < m_model->GetCount())
            rows.push_back(m_model->RowAt(position));
    return rows;
}

// Selects the rows (and makes current the one given) where they are shown now.
void dlgGameFiles::Select(const std::vector<size_t>& rows, size_t current)
{
    const bool hasCurrent = current < m_model->Rows().size();
    std::vector<size_t> all = rows;
    if (hasCurrent)
        all.push_back(current);
    const std::vector<unsigned> shown = m_model->ShownAt(all);
    wxDataViewItemArray items;
    for (size_t i = 0; i < rows.size(); ++i)
        items.push_back(m_model->GetItem(shown[i]));
    m_table->SetSelections(items);
    if (hasCurrent)
    {
        m_table->SetCurrentItem(m_model->GetItem(shown.back()));
        m_table->EnsureVisible(m_model->GetItem(shown.back()));
    }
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
        m_details->ChangeValue(selected.empty()
                                   ? wxString()
                                   : wxString::Format("%s files selected.", GroupDigits(selected.size())));
        return;
    }
    const GameFilesModel::Row& row = m_model->Rows()[selected.front()];
    const FileResult& r = row.result;
    wxString text = "File: " + ShownPath(ToWx(r.path)) + "\n";
    if (r.id.verdict == Verdict::Unreadable)
        text += "Can't be read: " + ShownText(wxString::FromUTF8(DescribeResult(r))) + "\n";
    else if (IsKnownRelease(r.id.verdict))
    {
        for (const DigestMatch& match : r.id.matches)
        {
            text += "Known release: " + ShownText(DescribeMatch(match)) + "\n";
            if (!match.note.empty())
                text += "Note: " + ShownText(match.note) + "\n";
        }
        if (r.id.engines.ForAKnownRelease())
            text += ShownText(r.id.engines.line) + "\n";
    }
    else
    {
        text += "This IWAD is NOT valid!\n";
        for (const wxString& line : r.id.diagnosis.lines)
            text += ShownText(line) + "\n";
    }
    if (!r.id.digests.md5.empty())
        text += "MD5: " + r.id.digests.md5 + "\n";
    if (!row.where.empty())
        text += "Found in: " + row.where + "\n";
    text.RemoveLast();
    m_details->ChangeValue(text);
}

void dlgGameFiles::OnSelected(wxDataViewEvent& WXUNUSED(event))
{
    ShowDetails();
    UpdateButtons();
}

void dlgGameFiles::OnActivated(wxDataViewEvent& event)
{
    const unsigned shown = m_model->GetRow(event.GetItem());
    if (m_onShow && shown < m_model->GetCount())
        m_onShow(ToWx(m_model->Rows()[m_model->RowAt(shown)].result.path));
}

// A click on a column's header has set the table's order: the rows follow
// it, and the selection stays on the same files.
void dlgGameFiles::OnSorted(wxDataViewEvent& WXUNUSED(event))
{
    const wxDataViewColumn* column = m_table->GetSortingColumn();
    const std::vector<size_t> selected = SelectedRows();
    const wxDataViewItem currentItem = m_table->GetCurrentItem();
    const unsigned current = currentItem.IsOk() ? m_model->GetRow(currentItem) : m_model->GetCount();
    const size_t currentRow =
        current < m_model->GetCount() ? m_model->RowAt(current) : m_model->Rows().size();
    m_model->SortBy(column ? int(column->GetModelColumn()) : -1, !column || column->IsSortOrderAscending());
    Select(selected, currentRow);
}

// The columns share the table's width: the verdict and the size take what
// their longest texts need, the others the rest, the version and the folder
// most. Only when the table's width changes, so that a column the player
// widened stays so until then.
void dlgGameFiles::OnTableSize(wxSizeEvent& event)
{
    event.Skip();
    FitColumns();
}

void dlgGameFiles::FitColumns()
{
    // Room for a scroll bar, and for the frame the generic table draws
    // inside its client area on Windows.
    const int width =
        m_table->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_table) - FromDIP(8);
    if (width <= 0 || width == m_tableWidth)
        return;
    m_tableWidth = width;
    const int padding = FromDIP(24);
    const int verdict = m_table->GetTextExtent("Unreadable").x + FromDIP(16) + padding + FromDIP(4);
    const int size = m_table->GetTextExtent("9,999,999,999,999").x + padding;
    const int rest = std::max(width - verdict - size, FromDIP(400));
    // Game, Version, File, Folder, Found in.
    const int shares[] = {16, 30, 16, 24, 14};
    m_table->GetColumn(Column::ColVerdict)->SetWidth(verdict);
    int given = 0;
    for (int column = Column::ColGame; column < Column::ColSize; ++column)
    {
        const int share = column == Column::ColWhere ? rest - given : rest * shares[column - 1] / 100;
        m_table->GetColumn(column)->SetWidth(share);
        given += share;
    }
    m_table->GetColumn(Column::ColSize)->SetWidth(size);
}

void dlgGameFiles::OnStop(wxCommandEvent& WXUNUSED(event))
{
    StopWork();
}

void dlgGameFiles::OnAddFolder(wxCommandEvent& WXUNUSED(event))
{
    const wxString folder = ChooseFolder(this, "Choose a folder to check");
    if (!folder.empty())
        AddFolder(folder);
}

void dlgGameFiles::OnSearchAgain(wxCommandEvent& WXUNUSED(event))
{
    Search();
}

void dlgGameFiles::OnPlaces(wxCommandEvent& WXUNUSED(event))
{
    {
        dlgPlaces places(this, m_placesLooked, m_placesMissing);
        places.ShowModal();
    }
    m_places->SetFocus(); // where the keyboard was before
}

void dlgGameFiles::CopyRows()
{
    std::vector<size_t> rows = SelectedRows();
    if (rows.empty())
        for (unsigned shown = 0; shown < m_model->GetCount(); ++shown)
            rows.push_back(m_model->RowAt(shown));
    if (rows.empty())
        return;
    std::string text;
    VerdictCounts counts;
    for (size_t row : rows)
    {
        // As a terminal shows them: the notes under their file's line.
        const FileResult& result = m_model->Rows()[row].result;
        text += ResultLine(result) + NoteLines(result);
        counts.Add(result.id.verdict, HasNoteToRead(result));
    }
    text += counts.Summary() + "\n";
    PutOnClipboard(wxString::FromUTF8(text));
}

void dlgGameFiles::CopyDetails()
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.size() != 1)
        return;
    const GameFilesModel::Row& row = m_model->Rows()[selected.front()];
    const FileResult& r = row.result;
    if (r.id.verdict == Verdict::Unreadable)
        return;
    ReportInput report;
    report.path = ToWx(r.path);
    report.md5 = r.id.digests.md5;
    if (IsKnownRelease(r.id.verdict))
        report.matches = r.id.matches;
    report.engines = r.id.engines;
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
// keys for their text, and the window's dialogs theirs: their keys come up
// here too.
void dlgGameFiles::OnCharHook(wxKeyEvent& event)
{
    wxWindow* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!from || wxGetTopLevelParent(from) != this)
    {
        event.Skip();
        return;
    }
    // The table's keys reach it through a child window on some ports.
    const wxWindow* focus = FindFocus();
    const bool inTable = focus && (focus == m_table || focus->GetParent() == m_table);
    if (event.GetModifiers() == wxMOD_CONTROL && inTable && event.GetKeyCode() == 'C')
        CopyRows();
    else if (event.GetModifiers() == wxMOD_CONTROL && inTable && event.GetKeyCode() == 'A')
    {
        m_table->SelectAll();
        ShowDetails();
        UpdateButtons();
    }
    else if (event.GetModifiers() == wxMOD_NONE && event.GetKeyCode() == WXK_ESCAPE)
        Close();
    else
        event.Skip();
}
