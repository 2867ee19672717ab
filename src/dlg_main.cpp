#include "dlg_main.h"

#include "diagnosis.h"
#include "digest.h"
#include "dlg_game_files.h"
#include "file_drop.h"
#include "file_facts.h"
#include "file_source.h"
#include "hash_list.h"
#include "identification.h"
#include "match.h"
#include "md5.h"
#include "native/accessible_name.h"
#include "native/choosers.h"
#include "native/sorted_fill.h"
#include "near_miss_digests.h"
#include "report.h"
#include "shown_text.h"
#include "version.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/clipbrd.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <functional>

// clang-format off
wxBEGIN_EVENT_TABLE(dlgMain, wxFrame)
    EVT_BUTTON(XRCID("wxID_BUFILECHECK"), dlgMain::OnCheck)
    EVT_BUTTON(XRCID("wxID_BUABOUT"), dlgMain::OnAbout)
wxEND_EVENT_TABLE()
// clang-format on

dlgMain::dlgMain(wxWindow* parent)
    : wxFrame(), m_clGameName(nullptr), m_clVersion(nullptr), m_fpWadFile(nullptr), m_stNote(nullptr),
      m_checking(false)
{
    wxXmlResource::Get()->LoadFrame(this, parent, "dlgmain");
    SetIcon(wxXmlResource::Get()->LoadIcon("mainicon"));

    m_clGameName = XRCCTRL(*this, "wxID_CLGAMENAME", wxCheckListBox);
    m_clVersion = XRCCTRL(*this, "wxID_CLVERSION", wxCheckListBox);
    m_fpWadFile = XRCCTRL(*this, "wxID_FPWADFILE", wxFilePickerCtrl);

    // Bound after the picker's own handler, so it runs first (see OnPathTyped).
    if (m_fpWadFile && m_fpWadFile->GetTextCtrl())
        m_fpWadFile->GetTextCtrl()->Bind(wxEVT_TEXT, &dlgMain::OnPathTyped, this);
    if (m_fpWadFile && m_fpWadFile->GetPickerCtrl())
    {
        m_fpWadFile->GetPickerCtrl()->Bind(wxEVT_FILEPICKER_CHANGED, &dlgMain::OnFileChosen, this);
        // Bound after the button's own handler, so it runs instead (see OnBrowse).
        m_fpWadFile->GetPickerCtrl()->Bind(wxEVT_BUTTON, &dlgMain::OnBrowse, this);
    }
    Bind(wxEVT_CHAR_HOOK, &dlgMain::OnCharHook, this);
    AddFindGames();
    AddNoteLine();
    NameForScreenReaders();

    // Files dropped anywhere on the window. GTK gives a drop to the control
    // under the pointer only, so each control takes them but the picker's
    // field, which takes dropped text.
    const std::function<void(wxWindow*)> takeDrops = [&](wxWindow* window)
    {
        if (!dynamic_cast<wxTextCtrl*>(window))
            window->SetDropTarget(
                new FileDrop([this](const wxArrayString& paths) { return DropFiles(paths); }));
        for (wxWindow* child : window->GetChildren())
            takeDrops(child);
    };
    takeDrops(this);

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

// A screen reader names a control by the text beside it only where the
// toolkit links the two, which the layout doesn't: the path field takes the
// title of its box, each list the title above it.
void dlgMain::NameForScreenReaders()
{
    if (m_fpWadFile && m_fpWadFile->GetTextCtrl())
        for (wxWindow* box = m_fpWadFile->GetParent(); box; box = box->GetParent())
            if (auto* titled = dynamic_cast<wxStaticBox*>(box))
            {
                SetAccessibleName(m_fpWadFile->GetTextCtrl(), titled->GetLabelText());
                break;
            }
    for (wxWindow* list : {static_cast<wxWindow*>(m_clGameName), static_cast<wxWindow*>(m_clVersion)})
        if (list)
            if (auto* title = dynamic_cast<wxStaticText*>(list->GetPrevSibling()))
            {
                SetAccessibleName(list, title->GetLabelText());
                LinkLabel(title, list);
            }
    LinkBoxTitles();
}

// Each box's title names its own box, rather than the control the toolkit
// finds after it (the next box; the game-files window, made later).
void dlgMain::LinkBoxTitles()
{
    const std::function<void(wxWindow*)> link = [&](wxWindow* window)
    {
        if (dynamic_cast<wxStaticBox*>(window))
            LinkLabel(window, nullptr);
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel())
                link(child);
    };
    link(this);
}

namespace
{

// Where the window sits among its sizer's items (the item count when it isn't
// there): controls added in code go beside the layout's own.
size_t IndexInSizer(wxSizer& sizer, const wxWindow* window)
{
    size_t index = 0;
    while (index < sizer.GetItemCount() && sizer.GetItem(index)->GetWindow() != window)
        ++index;
    return index;
}

// Why the list couldn't be opened, in the words the toolkit's own file class
// uses, as its own message: the loader's records are its two failures alone.
void LogNotOpened(const wxString& path, const wxString& why)
{
    wxLogError("can't open file '%s' (%s)", path, why);
}

// A property of an object in the main window's layout ("message" of the
// picker), as written there; empty where it has none.
wxString LayoutProperty(const wxString& object, const wxString& property)
{
    const std::function<const wxXmlNode*(const wxXmlNode*)> find = [&](const wxXmlNode* node)
    {
        for (const wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext())
        {
            if (child->GetName() == "object" && child->GetAttribute("name") == object)
                return child;
            if (const wxXmlNode* found = find(child))
                return found;
        }
        return static_cast<const wxXmlNode*>(nullptr);
    };
    const wxXmlNode* found = find(wxXmlResource::Get()->GetResourceNode("dlgmain"));
    for (const wxXmlNode* child = found ? found->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetName() == property)
            return child->GetNodeContent();
    return wxString();
}

} // namespace

// "Find games..." beside Check: it opens the game-files window on the
// places where games are installed.
void dlgMain::AddFindGames()
{
    wxButton* check = XRCCTRL(*this, "wxID_BUFILECHECK", wxButton);
    wxSizer* column = check ? check->GetContainingSizer() : nullptr;
    if (!column)
        return;
    const size_t index = IndexInSizer(*column, check);
    wxSizerItem* item = column->GetItem(index);
    const int flags = item->GetFlag() & ~wxALIGN_CENTER;
    const int border = item->GetBorder();
    wxButton* find =
        new wxButton(check->GetParent(), XRCID("wxID_BUFINDGAMES"), L"&Find games\u2026", wxDefaultPosition,
                     wxDefaultSize, 0, wxDefaultValidator, "wxID_BUFINDGAMES");
    find->MoveAfterInTabOrder(check);
    // The row of the two buttons takes Check's place, centred as it was.
    column->Detach(check);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(check, 0, flags, border);
    row->Add(find, 0, flags, border);
    column->Insert(index, row, 0, wxALIGN_CENTER);
    const wxSize before = GetSize();
    GetSizer()->SetSizeHints(this);
    if (GetSize() != before)
        Centre();
    find->Bind(wxEVT_BUTTON, &dlgMain::OnFindGames, this);
}

// A line under the lists for the notes of the release a check ticks ("Doom
// II 1.666: servers and demos expect 1.9..."): a known file gets no box, so
// what it means for play goes here. Hidden, and taking no room, while empty.
void dlgMain::AddNoteLine()
{
    wxWindow* splitter = FindWindow("m_splitter1");
    wxSizer* box = splitter ? splitter->GetContainingSizer() : nullptr;
    if (!box)
        return;
    const size_t index = IndexInSizer(*box, splitter);
    m_stNote = new wxStaticText(splitter->GetParent(), XRCID("wxID_STNOTE"), wxString(), wxDefaultPosition,
                                wxDefaultSize, 0, "wxID_STNOTE");
    box->Insert(index + 1, m_stNote, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    m_stNote->Hide();
}

// The note in at most kNoteLines lines of the width, cut at a word with "…"
// where it needs more; a line that no word break brings within the width
// (a long file name) is cut too.
wxString dlgMain::FitNote(const wxString& text, int width)
{
    m_stNote->SetLabelText(text);
    m_stNote->Wrap(width);
    const wxArrayString wrapped = wxSplit(m_stNote->GetLabelText(), '\n', '\0');
    wxArrayString lines;
    const wxString more = L"\u2026";
    for (size_t i = 0; i < wrapped.size() && i < kNoteLines; ++i)
    {
        wxString line = wrapped[i];
        const bool cut = i + 1 == kNoteLines && wrapped.size() > kNoteLines;
        if (!cut && m_stNote->GetTextExtent(line).GetWidth() <= width)
        {
            lines.push_back(line);
            continue;
        }
        // Words off its end, or letters from a word longer than the width.
        while (!line.empty() && m_stNote->GetTextExtent(line + more).GetWidth() > width)
        {
            const size_t space = line.find_last_of(' ');
            line.erase(space != wxString::npos && space > 0 ? space : line.size() - 1);
        }
        lines.push_back(line + more);
    }
    return wxJoin(lines, '\n', '\0');
}

void dlgMain::ShowNote(const wxString& text)
{
    if (!m_stNote || (text.empty() && !m_stNote->IsShown()))
        return;
    if (!m_stNote->IsShown())
        m_sizeWithoutNote = GetSize();
    if (text.empty())
    {
        m_stNote->Hide();
        m_stNote->UnsetToolTip();
        SetSize(m_sizeWithoutNote);
        Layout();
        return;
    }
    // A cut note is whole in its tooltip, and for a screen reader.
    const wxString shown = FitNote(
        text, std::max(m_stNote->GetParent()->GetClientSize().GetWidth() - FromDIP(20), FromDIP(200)));
    m_stNote->SetLabelText(shown);
    if (shown != text)
        m_stNote->SetToolTip(text);
    else
        m_stNote->UnsetToolTip();
    SetAccessibleName(m_stNote, text);
    m_stNote->Show();
    // Taller by the note's lines, rather than squeezing the links below the
    // lists out of sight.
    const int height = m_sizeWithoutNote.GetHeight() + m_stNote->GetBestSize().GetHeight() + FromDIP(5);
    SetSize(wxSize(m_sizeWithoutNote.GetWidth(), std::min(height, wxGetClientDisplayRect().GetHeight())));
    Layout();
}

void dlgMain::OnFindGames(wxCommandEvent& WXUNUSED(event))
{
    GameFiles()->Search();
}

// The hash list as the core's work shares it, copied once: m_games stays the
// window's own.
std::shared_ptr<const Catalogue> dlgMain::Catalog()
{
    if (!m_catalogue)
        m_catalogue = Catalogue::Make(m_games);
    return m_catalogue;
}

dlgGameFiles* dlgMain::GameFiles()
{
    if (!m_gameFiles)
        m_gameFiles = new dlgGameFiles(this, Catalog(), [this](const wxString& path) { CheckFile(path); });
    m_gameFiles->Show();
    m_gameFiles->Raise();
    return m_gameFiles;
}

void dlgMain::CheckFile(const wxString& path)
{
    if (m_checking)
        return; // the check in hand goes on; its path stays in the picker
    Raise();
    m_fpWadFile->SetPath(path);
    wxCommandEvent click(wxEVT_BUTTON, XRCID("wxID_BUFILECHECK"));
    OnCheck(click);
}

bool dlgMain::DropFiles(const wxArrayString& paths)
{
    // Checked once the drop is over: the check may show a box, which must not
    // run inside the drag and drop.
    if (paths.size() == 1 && wxFileExists(paths[0]))
        CallAfter([this, path = paths[0]] { CheckFile(path); });
    else
    {
        wxArrayString copy = paths;
        CallAfter([this, copy] { GameFiles()->AddFiles(copy, "dropped"); });
    }
    return true;
}

void dlgMain::OnAbout(wxCommandEvent& WXUNUSED(event))
{
    const wxString text = "Corvane " CORVANE_VERSION " by Greyfen Software\n"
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

void dlgMain::OnCheck(wxCommandEvent& WXUNUSED(event))
{
    // The digest below lets the event loop run; a second press meanwhile would
    // start a nested check inside it.
    if (m_checking)
        return;

    ClearChecks(m_clGameName);
    ClearChecks(m_clVersion);
    ShowNote(wxString());

    const wxString path = m_fpWadFile->GetPath();
    if (!wxFileExists(path))
    {
        wxMessageBox("File doesn't exist!", "Corvane", wxICON_ERROR);
        return;
    }

    // A file that can't be opened would digest as empty input and get a
    // verdict about bytes that were never read.
    {
        wxLogNull quiet;
        wxFile probe;
        if (!probe.Open(path, wxFile::read))
        {
            wxMessageBox("File can't be read!", "Corvane", wxICON_ERROR);
            return;
        }
    }

    wxMD5 md5;
    md5.SetFile(wxFileName(path));
    wxWeakRef<dlgMain> self(this);
    m_checking = true;
    const wxString digest = md5.GetDigest(true);
    if (!self)
        return; // the window was closed while the file was read
    m_checking = false;

    // Empty: the file vanished, or a read failed part-way.
    if (digest.empty())
    {
        wxMessageBox("File doesn't exist!", "Corvane", wxICON_ERROR);
        return;
    }

    bool matched = false;
    int firstGame = wxNOT_FOUND;
    wxString notes;
    const std::vector<DigestMatch> matches = FindMatches(m_games, digest);
    for (const DigestMatch& match : matches)
    {
        const int name = m_clGameName->FindString(ShownText(match.name), false);
        const int version = m_clVersion->FindString(ShownText(match.version), false);
        if (name != wxNOT_FOUND && version != wxNOT_FOUND)
        {
            m_clGameName->Check(name, true);
            m_clVersion->Check(version, true);
            matched = true;
            if (firstGame == wxNOT_FOUND || name < firstGame)
                firstGame = name;
            if (!match.note.empty())
                notes += (notes.empty() ? "" : "\n") + ShownText(DescribeMatch(match) + ": " + match.note);
        }
    }
    if (!matched)
        ShowNotValid(path, digest);
    else
    {
        // The file is that release; what engines make of it under its name
        // is read from its directory, a few reads.
        Identification id;
        id.facts = ReadFileFacts(path);
        id.digests.md5 = digest;
        id.matches = matches;
        JudgeDigest(id, Catalog()->Index(), path);
        if (id.engines.ForAKnownRelease())
            notes += (notes.empty() ? "" : "\n") + ShownText(id.engines.line);
        ShowNote(notes);
        // The keyboard goes on from the game found, which is read out with its tick.
        FocusRow(m_clGameName, firstGame);
    }
}

// The verdict, with what the file's own bytes tell about why, and a button
// that copies a report for a forum post. The extra digests of the report are
// taken only when it is asked for, so the verdict comes as fast as before.
void dlgMain::ShowNotValid(const wxString& path, const wxString& digest)
{
    ReportInput report;
    report.path = path;
    report.md5 = digest;
    // A zip's members are inflated to be digested, which takes as long as a
    // digest of their unpacked size: the event loop runs meanwhile, as it does
    // during the check's own digest, and a closed window stops the reading.
    wxWeakRef<dlgMain> self(this);
    StopToken closed;
    BlockWatch whileShown;
    whileShown.idle = [&]
    {
        YieldToEventLoop();
        if (!self)
            closed.Stop();
    };
    whileShown.stop = &closed;
    m_checking = true;
    FileSource file(path);
    if (file.IsOpened())
        report.facts = ReadFileFacts(file, whileShown);
    if (!self)
        return;
    // The check's digest is wxMD5's: a WAD is read once more for what the
    // core's pass keeps beside the whole digest (a release with bytes
    // appended, or its header word switched), as a run over many files has it.
    // A read failing now, after the whole file was read, leaves out only that.
    const std::shared_ptr<const Catalogue> catalogue = Catalog();
    if (file.IsOpened())
        ReadNearMiss(file, report.facts, catalogue->Index(), report.facts.nearMiss, whileShown);
    if (!self)
        return;
    m_checking = false;
    Identification id;
    id.facts = report.facts;
    id.digests.md5 = digest;
    JudgeDigest(id, catalogue->Index(), path);
    report.engines = id.engines;
    report.diagnosis = id.diagnosis;

    wxMessageDialog box(nullptr, "This IWAD is NOT valid!", "Corvane", wxOK | wxHELP | wxICON_WARNING);
    wxArrayString lines;
    for (const wxString& line : report.diagnosis.lines)
        lines.push_back(ShownText(line));
    box.SetExtendedMessage(wxJoin(lines, '\n', '\0'));
    box.SetHelpLabel("Copy details");
    if (box.ShowModal() != wxID_HELP)
        return;

    wxBusyCursor busy;
    m_checking = true;
    report.digests = ComputeReportDigests(path, true);
    if (!self)
        return;
    m_checking = false;

    if (!wxTheClipboard->Open())
    {
        wxMessageBox("The clipboard can't be opened: the details were not copied.", "Corvane", wxICON_ERROR);
        return;
    }
    wxTheClipboard->SetData(new wxTextDataObject(MakeReport(report)));
    wxTheClipboard->Flush(); // keep the text on the clipboard after the program ends
    wxTheClipboard->Close();
}

// The picker makes every text typed into its field the working directory,
// with an error box for each partial path that isn't a folder. Typing only
// sets the path; choosing a file in the picker's dialog still changes folder.
void dlgMain::OnPathTyped(wxCommandEvent& WXUNUSED(event))
{
    const long style = m_fpWadFile->GetWindowStyleFlag();
    m_fpWadFile->SetWindowStyleFlag(style & ~wxFLP_CHANGE_DIR);
    m_fpWadFile->UpdatePickerFromTextCtrl();
    m_fpWadFile->SetWindowStyleFlag(style);
}

// The picker's button opens the system's chooser as Add folder does, which
// writes nothing and remembers nothing, rather than the toolkit's dialog,
// which adds the file to the system's recently used files and keeps its own
// settings. Asked with the picker's title and filter from the layout, on the
// path in the field; the file chosen is reported as the picker reports it.
void dlgMain::OnBrowse(wxCommandEvent& WXUNUSED(event))
{
    wxWindow* button = m_fpWadFile->GetPickerCtrl();
    const wxString path = ChooseFile(this, LayoutProperty("wxID_FPWADFILE", "message"),
                                     LayoutProperty("wxID_FPWADFILE", "wildcard"), m_fpWadFile->GetPath());
    if (path.empty())
        return;
    m_fpWadFile->SetPath(path);
    wxFileDirPickerEvent chosen(wxEVT_FILEPICKER_CHANGED, button, button->GetId(), path);
    button->GetEventHandler()->ProcessEvent(chosen);
}

// A file chosen in the picker's dialog makes its folder the working
// directory: the system's chooser leaves that to the program.
void dlgMain::OnFileChosen(wxFileDirPickerEvent& event)
{
    event.Skip(); // the picker then shows the path in its field
    if (!m_fpWadFile->HasFlag(wxFLP_CHANGE_DIR))
        return;
    const wxString folder = wxFileName(event.GetPath()).GetPath();
    if (!folder.empty() && wxFileName::DirExists(folder))
        wxSetWorkingDirectory(folder);
}

// Alt with a button's marked letter (_Check, _Find games, _About) presses that button. GTK
// does this by itself; Windows does it only for the children of a panel, and
// these buttons sit on the frame. The hook also hears the keys of the windows
// this one owns (the game-files window, its dialogs), since a key goes on up
// from a top-level window to its parent: those are theirs.
void dlgMain::OnCharHook(wxKeyEvent& event)
{
    wxWindow* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (event.GetModifiers() == wxMOD_ALT && from && wxGetTopLevelParent(from) == this)
    {
        for (const char* name : {"wxID_BUFILECHECK", "wxID_BUFINDGAMES", "wxID_BUABOUT"})
        {
            wxButton* button = wxDynamicCast(FindWindow(XRCID(name)), wxButton);
            if (!button || !button->IsShownOnScreen() || !button->IsEnabled())
                continue;
            wxString text;
            const int marked = wxControl::FindAccelIndex(button->GetLabel(), &text);
            if (marked != wxNOT_FOUND && wxToupper(text[marked]) == wxToupper(event.GetKeyCode()))
            {
                wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                click.SetEventObject(button);
                button->Command(click);
                return;
            }
        }
    }
    event.Skip();
}

void dlgMain::ClearChecks(wxCheckListBox* list)
{
    for (unsigned int i = 0; i < list->GetCount(); ++i)
        list->Check(i, false);
}

int dlgMain::LoadHashes()
{
    const wxString path = "hashes.ini";
    HashList list = ReadHashListFile(path);
    if (list.result != HashList::Loaded)
    {
        if (!list.openError.empty())
            LogNotOpened(path, list.openError);
        wxLogError("%s", HashListMessage(list));
        return list.result;
    }

    m_games = std::move(list.games);
    // The reader already kept each text once, judged as FindString(text, false)
    // judges; asking the lists again costs a scan of the list for every text,
    // which a long list turns into seconds at start-up. Shown with control
    // characters as escapes, which keeps texts that differ apart (OnCheck
    // finds them the same way).
    for (wxArrayString* texts : {&list.names, &list.labels})
        for (wxString& text : *texts)
            if (!ShowsAsItIs(text))
                text = ShownText(text);
    AppendSorted(m_clGameName, list.names);
    AppendSorted(m_clVersion, list.labels);
    return 0;
}
