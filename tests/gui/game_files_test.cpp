// The game-files window, in-process: a folder dropped on the main window and
// a search of made-up places fill its table (verdicts, games, where each file
// was found) and its closing line; Stop keeps the finished rows; closing it,
// or the program, in the middle of the work leaves no thread behind; Copy and
// Copy details put exact texts on the clipboard; Enter on a row, and a
// dropped file, check it in the main window.

#include "clipboard.h"
#include "diagnosis.h"
#include "digest.h"
#include "dlg_game_files.h"
#include "dlg_main.h"
#include "dlg_places.h"
#include "expect_diagnosis_box.h"
#include "file_facts.h"
#include "hash_list.h"
#include "memory_source.h"
#include "native.h"
#include "read_hook.h"
#include "wad_builder.h"
#include "window_fixture.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dataview.h>
#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

wxArrayString One(const wxString& path)
{
    return wxArrayString(1, &path);
}

std::string Md5Of(const std::string& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    return ReadDigests(source, Digests::Md5).md5.utf8_string();
}

// The running threads of this process that Corvane started (the toolkit's
// own come and go as they please).
size_t CorvaneThreads()
{
    wxDir tasks("/proc/self/task");
    size_t count = 0;
    wxString name;
    for (bool more = tasks.GetFirst(&name); more; more = tasks.GetNext(&name))
    {
        wxFile comm;
        char text[32] = {};
        if (comm.Open("/proc/self/task/" + name + "/comm") && comm.Read(text, sizeof text - 1) > 0 &&
            std::string(text).rfind("corvane-", 0) == 0)
            ++count;
    }
    return count;
}

// Every text of a list, one a line.
wxString Lines(const wxListBox* list)
{
    wxString text;
    for (unsigned n = 0; list && n < list->GetCount(); ++n)
        text += list->GetString(n) + "\n";
    return text;
}

// The dialog that lists the places a search looked in; keeps its lists.
class ExpectPlaces : public wxExpectModalBase<dlgPlaces, ExpectPlaces>
{
public:
    ExpectPlaces(wxString* looked, wxString* missing) : m_looked(looked), m_missing(missing) {}

protected:
    int OnInvoked(dlgPlaces* dialog) const override
    {
        *m_looked = Lines(dialog->Looked());
        *m_missing = Lines(dialog->Missing());
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override { return "the dialog of the places looked in"; }

private:
    wxString* m_looked;
    wxString* m_missing;
};

// Files of every verdict, as WADs: a folder walk lists only what may be a
// game file. The known and the add-on are in the list the fixture writes.
const std::string kKnown = BuildWad("IWAD", MapLumps("MAP01"));
const std::string kAddOn = BuildWad("PWAD", MapLumps("MAP05"));
const std::string kNotValid = BuildWad("IWAD", MapLumps("E1M1"));
const std::string kDamaged = BuildWad("IWAD", MapLumps("E2M1")).substr(0, 100);
const std::string kUnreadable = BuildWad("IWAD", MapLumps("E3M1"));

class GameFiles : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteHashes("[Main]\nnumsections=2\nsection0=Test Game\nsection1=Test Add-on\n"
                    "[Test Game]\nnum=1\nver0=1.0\nhash0=" +
                    Md5Of(kKnown) +
                    "\n"
                    "[Test Add-on]\nfor=Test Game\nnum=1\nver0=2.0\nhash0=" +
                    Md5Of(kAddOn) + "\n");
        ASSERT_TRUE(wxMkdir(Path("wads")));
        const std::pair<const char*, const std::string*> files[] = {{"wads/known.wad", &kKnown},
                                                                    {"wads/addon.wad", &kAddOn},
                                                                    {"wads/notvalid.wad", &kNotValid},
                                                                    {"wads/damaged.wad", &kDamaged},
                                                                    {"wads/unreadable.wad", &kUnreadable}};
        for (const auto& [name, bytes] : files)
            WriteFile(name, *bytes);
        WriteFile("wads/readme.txt", "not a game file: passed over in a folder");
        Open();
        ASSERT_TRUE(m_frame);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : m_oldEnvironment)
        {
            if (value.empty())
                wxUnsetEnv(name);
            else
                wxSetEnv(name, value);
        }
        WindowTest::TearDown();
    }

    // Made-up places: a home whose XDG data folder holds the games, nothing
    // else (the system's data folder holds none, and the system's own places
    // are under it, whatever this machine has installed: Debian's freedoom
    // puts IWADs in /usr/share/games/doom). The games' folder.
    wxString HomeForGames()
    {
        const wxString home = Path("home");
        const wxString doom = home + "/.local/share/games/doom";
        EXPECT_TRUE(wxFileName::Mkdir(doom, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        MakeSystemDataWithoutGames("nothing");
        SetEnvironment("HOME", home);
        SetEnvironment("XDG_DATA_HOME", "");
        SetEnvironment("XDG_DATA_DIRS", Path("nothing"));
        SetEnvironment("CORVANE_SYSTEM_ROOT", Path("nothing"));
        SetEnvironment("DOOMWADDIR", "");
        SetEnvironment("DOOMWADPATH", "");
        return doom;
    }

    void SetEnvironment(const wxString& name, const wxString& value)
    {
        wxString old;
        wxGetEnv(name, &old);
        m_oldEnvironment.emplace_back(name, old);
        if (value.empty())
            wxUnsetEnv(name);
        else
            wxSetEnv(name, value);
    }

    // A folder to stand for the system's data folders (XDG_DATA_DIRS): no
    // games there, but the toolkit's icons and the types of files, which GTK
    // reads from there too (a sortable table's header needs an icon, and
    // without one GTK ends the program).
    void MakeSystemDataWithoutGames(const wxString& name)
    {
        ASSERT_TRUE(wxMkdir(Path(name)));
        for (const char* shared : {"icons", "mime"})
            ASSERT_EQ(
                symlink((std::string("/usr/share/") + shared).c_str(), (Path(name) + "/" + shared).c_str()),
                0);
    }

    // Drops the files on the main window's control, as the toolkit does.
    void Drop(const wxArrayString& paths, wxWindow* on = nullptr)
    {
        wxFileDropTarget* target =
            dynamic_cast<wxFileDropTarget*>((on ? on : m_frame.get())->GetDropTarget());
        ASSERT_NE(target, nullptr) << "no drop target";
        EXPECT_TRUE(target->OnDropFiles(10, 10, paths));
        Yield();
    }

    static dlgGameFiles* Window()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* files = dynamic_cast<dlgGameFiles*>(window))
                if (!files->IsBeingDeleted())
                    return files;
        return nullptr;
    }

    // Lets the work run until the window is idle (a guard, not a timing:
    // a hang fails after a minute instead of hanging the run).
    static void WaitUntilIdle(dlgGameFiles* window)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (window->IsWorking() && std::chrono::steady_clock::now() < end)
        {
            Yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Yield();
        ASSERT_FALSE(window->IsWorking()) << "the work never ended";
    }

    template <class Condition> static void WaitFor(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!condition() && std::chrono::steady_clock::now() < end)
        {
            Yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(condition()) << "waited a minute in vain";
    }

    // The table's rows as shown, cells joined by " | ", in the table's order.
    static std::vector<std::string> Rows(dlgGameFiles* window, std::vector<int> columns = {0, 1, 2, 3, 5, 6})
    {
        std::vector<std::string> rows;
        for (unsigned row = 0; row < window->RowCount(); ++row)
        {
            std::string text;
            for (int column : columns)
                text += (text.empty() ? "" : " | ") + window->CellText(row, column).utf8_string();
            rows.push_back(text);
        }
        return rows;
    }

    static unsigned ItemOf(dlgGameFiles* window, const wxString& file)
    {
        for (unsigned row = 0; row < window->RowCount(); ++row)
            if (window->CellText(row, 3) == file)
                return row;
        ADD_FAILURE() << "no row for " << file;
        return window->RowCount();
    }

    static wxDataViewItem Item(dlgGameFiles* window, unsigned row)
    {
        return static_cast<wxDataViewVirtualListModel*>(window->Table()->GetModel())->GetItem(row);
    }

    // Selects the rows, then tells the window as the table does when the
    // player selects.
    static void Select(dlgGameFiles* window, std::vector<unsigned> rows)
    {
        wxDataViewCtrl* table = window->Table();
        wxDataViewItemArray items;
        for (unsigned row : rows)
            items.push_back(Item(window, row));
        table->SetSelections(items);
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, table,
                              items.empty() ? wxDataViewItem() : items.front());
        table->HandleWindowEvent(event);
        Yield();
    }

    static void Activate(dlgGameFiles* window, unsigned row)
    {
        wxDataViewCtrl* table = window->Table();
        wxDataViewEvent event(wxEVT_DATAVIEW_ITEM_ACTIVATED, table, Item(window, row));
        table->HandleWindowEvent(event);
        Yield();
    }

    // As a click on a column's header: the table takes the column as its sort
    // key (the other way round on a second click) and says so.
    static void ClickColumn(dlgGameFiles* window, int column)
    {
        wxDataViewCtrl* table = window->Table();
        wxDataViewColumn* clicked = table->GetColumn(unsigned(column));
        const bool again = table->GetSortingColumn() == clicked;
        if (wxDataViewColumn* before = table->GetSortingColumn(); before && !again)
            before->UnsetAsSortKey();
        clicked->SetSortOrder(again ? !clicked->IsSortOrderAscending() : true);
        wxDataViewEvent event(wxEVT_DATAVIEW_COLUMN_SORTED, table, clicked);
        table->HandleWindowEvent(event);
        Yield();
    }

    std::vector<wxString> Ticked(const char* list)
    {
        std::vector<wxString> ticked;
        wxCheckListBox* box = Find<wxCheckListBox>(list);
        for (unsigned i = 0; box && i < box->GetCount(); ++i)
            if (box->IsChecked(i))
                ticked.push_back(box->GetString(i));
        return ticked;
    }

    // The folder of the wads dropped, with its unreadable file's reads failing.
    dlgGameFiles* DropTheFolder()
    {
        ReadPlan failing(Path("wads/unreadable.wad").utf8_string());
        failing.failAt = 0;
        Drop(One(Path("wads")));
        dlgGameFiles* window = Window();
        EXPECT_NE(window, nullptr) << "a dropped folder opens the game-files window";
        if (window)
            WaitUntilIdle(window);
        return window;
    }

private:
    std::vector<std::pair<wxString, wxString>> m_oldEnvironment;
};

TEST_F(GameFiles, ADroppedFolderFillsTheTableAndItsClosingLine)
{
    dlgGameFiles* window = DropTheFolder();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(
        Rows(window),
        (std::vector<std::string>{
            "Add-on | Test Add-on | 2.0 (add-on for Test Game) | addon.wad | dropped | 288",
            "Damaged |  | WAD (IWAD), damaged or cut short (100 of 288 bytes) | damaged.wad | dropped | 100",
            "Known | Test Game | 1.0 | known.wad | dropped | 288",
            "Not valid | Doom | mod (IWAD) for Doom | notvalid.wad | dropped | 288",
            "Unreadable |  | Input/output error | unreadable.wad | dropped | 288",
        }));
    EXPECT_EQ(window->CellText(0, 4), Path("wads"));
    EXPECT_EQ(window->StateText(),
              "5 files: 1 known release, 1 add-on, 1 not valid, 1 damaged, 1 unreadable");

    // A second drop of the same folder adds no row twice; another name of
    // one of its files (a hard link in another folder) is a row of its own,
    // since engines go by the name.
    Drop(One(Path("wads")));
    WaitUntilIdle(window);
    EXPECT_EQ(window->RowCount(), 5u);
    ASSERT_TRUE(wxMkdir(Path("other")));
    ASSERT_EQ(link(Path("wads/known.wad").utf8_str(), Path("other/known.wad").utf8_str()), 0);
    Drop(One(Path("other")));
    WaitUntilIdle(window);
    EXPECT_EQ(window->RowCount(), 6u);
    Drop(One(Path("other")));
    WaitUntilIdle(window);
    EXPECT_EQ(window->RowCount(), 6u);
    EXPECT_EQ(Window(), window) << "one game-files window at a time";
}

TEST_F(GameFiles, DetailsOfTheSelectedRow)
{
    dlgGameFiles* window = DropTheFolder();
    ASSERT_NE(window, nullptr);
    Select(window, {ItemOf(window, "known.wad")});
    EXPECT_EQ(window->DetailsText(), "File: " + Path("wads/known.wad") +
                                         "\nKnown release: Test Game 1.0\nMD5: " + Md5Of(kKnown) +
                                         "\nFound in: dropped");

    // The diagnosis lines, as the check's box shows them.
    wxArrayString lines;
    HashList list = ReadHashListFile("hashes.ini");
    const FileFacts facts = ReadFileFacts(Path("wads/notvalid.wad"));
    const EngineOutlook engines = OutlookOf(Path("wads/notvalid.wad"), facts);
    for (const wxString& line : Diagnose(facts, list.games, nullptr, &engines).lines)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    Select(window, {ItemOf(window, "notvalid.wad")});
    EXPECT_EQ(window->DetailsText(), "File: " + Path("wads/notvalid.wad") + "\nThis IWAD is NOT valid!\n" +
                                         wxJoin(lines, '\n', '\0') + "\nMD5: " + Md5Of(kNotValid) +
                                         "\nFound in: dropped");

    Select(window, {ItemOf(window, "unreadable.wad")});
    EXPECT_EQ(window->DetailsText(), "File: " + Path("wads/unreadable.wad") +
                                         "\nCan't be read: Input/output error\nFound in: dropped");
}

TEST_F(GameFiles, ColumnsSortOnAClickAndTiesKeepTheirOrder)
{
    dlgGameFiles* window = DropTheFolder();
    ASSERT_NE(window, nullptr);
    const std::vector<int> fileAndVerdict = {3, 0};
    ClickColumn(window, 0);
    EXPECT_EQ(Rows(window, fileAndVerdict),
              (std::vector<std::string>{"known.wad | Known", "addon.wad | Add-on", "notvalid.wad | Not valid",
                                        "damaged.wad | Damaged", "unreadable.wad | Unreadable"}));
    ClickColumn(window, 0);
    EXPECT_EQ(
        Rows(window, fileAndVerdict),
        (std::vector<std::string>{"unreadable.wad | Unreadable", "damaged.wad | Damaged",
                                  "notvalid.wad | Not valid", "addon.wad | Add-on", "known.wad | Known"}));
    // By size, as numbers; those of one size in the order judged.
    ClickColumn(window, 6);
    EXPECT_EQ(Rows(window, {3}), (std::vector<std::string>{"damaged.wad", "addon.wad", "known.wad",
                                                           "notvalid.wad", "unreadable.wad"}));
}

// A file that isn't a WAD, given by name, is not valid in the window, as a
// WAD that is no release is: its word, its place when sorted by verdict (a
// tie with the other, in the order judged) and its count.
TEST_F(GameFiles, AFileThatIsntAWadIsNotValidThere)
{
    wxArrayString files;
    for (const char* name : {"wads/readme.txt", "wads/damaged.wad", "wads/notvalid.wad", "wads/known.wad"})
        files.push_back(Path(name));
    Drop(files);
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    std::vector<std::string> notValid;
    for (const std::string& row : Rows(window, {3, 0}))
        if (row.find("| Not valid") != std::string::npos)
            notValid.push_back(row);
    ASSERT_EQ(notValid.size(), 2u);
    EXPECT_NE(std::find(notValid.begin(), notValid.end(), "readme.txt | Not valid"), notValid.end());
    ClickColumn(window, 0);
    EXPECT_EQ(Rows(window, {3, 0}), (std::vector<std::string>{"known.wad | Known", notValid[0], notValid[1],
                                                              "damaged.wad | Damaged"}));
    EXPECT_EQ(window->StateText(), "4 files: 1 known release, 2 not valid, 1 damaged");
}

// The selection stays on the same files when a click sorts the table, and
// while rows come into a sorted table.
TEST_F(GameFiles, SortingKeepsTheSelection)
{
    dlgGameFiles* window = DropTheFolder();
    ASSERT_NE(window, nullptr);
    const auto selected = [&]
    {
        wxDataViewItemArray items;
        window->Table()->GetSelections(items);
        std::vector<std::string> files;
        for (const wxDataViewItem& item : items)
            files.push_back(
                window
                    ->CellText(
                        static_cast<wxDataViewVirtualListModel*>(window->Table()->GetModel())->GetRow(item),
                        3)
                    .utf8_string());
        std::sort(files.begin(), files.end());
        return files;
    };
    Select(window, {ItemOf(window, "known.wad"), ItemOf(window, "unreadable.wad")});
    const std::vector<std::string> both = {"known.wad", "unreadable.wad"};
    ASSERT_EQ(selected(), both);
    ClickColumn(window, 0);
    EXPECT_EQ(selected(), both);
    ClickColumn(window, 0);
    EXPECT_EQ(selected(), both);
    EXPECT_EQ(window->DetailsText(), "2 files selected.");

    // More files, sorted in among the rows as they come.
    ASSERT_TRUE(wxMkdir(Path("more")));
    for (const char* name : {"a.wad", "m.wad", "z.wad"})
        WriteFile(wxString("more/") + name, kNotValid);
    ClickColumn(window, 3);
    Drop(One(Path("more")));
    WaitUntilIdle(window);
    EXPECT_EQ(Rows(window, {3}),
              (std::vector<std::string>{"a.wad", "addon.wad", "damaged.wad", "known.wad", "m.wad",
                                        "notvalid.wad", "unreadable.wad", "z.wad"}));
    EXPECT_EQ(selected(), both);
}

TEST_F(GameFiles, CopyGivesTheCommandLineTextAndCopyDetailsTheBoxReport)
{
    dlgGameFiles* window = DropTheFolder();
    ASSERT_NE(window, nullptr);
    const auto line = [&](const char* status, std::string description, const char* file)
    {
        description.resize(std::max<size_t>(description.size(), 44), ' ');
        char word[16];
        std::snprintf(word, sizeof word, "%-9s", status);
        return std::string(word) + "  " + description + "  " + Path(file).utf8_string() + "\n";
    };
    // Nothing selected: every row; Ctrl+A then Ctrl+C the same.
    window->CopyRows();
    const std::string all =
        line("OK", "Test Add-on 2.0 (add-on for Test Game)", "wads/addon.wad") +
        line("NOT VALID", "WAD (IWAD), damaged or cut short (100 of 288 bytes)", "wads/damaged.wad") +
        line("OK", "Test Game 1.0", "wads/known.wad") +
        line("NOT VALID", "mod (IWAD) for Doom", "wads/notvalid.wad") +
        line("ERROR", "Input/output error", "wads/unreadable.wad") +
        "5 files: 1 known release, 1 add-on, 1 not valid, 1 damaged, 1 unreadable\n";
    EXPECT_EQ(Clipboard::Get(), all);

    Select(window, {ItemOf(window, "known.wad"), ItemOf(window, "notvalid.wad")});
    window->CopyRows();
    EXPECT_EQ(Clipboard::Get(), line("OK", "Test Game 1.0", "wads/known.wad") +
                                    line("NOT VALID", "mod (IWAD) for Doom", "wads/notvalid.wad") +
                                    "2 files: 1 known release, 1 not valid\n");

    // Copy details: the report the check's box copies for the same file.
    Select(window, {ItemOf(window, "notvalid.wad")});
    window->CopyDetails();
    const std::string details = Clipboard::Get();
    m_frame->Raise();
    Find<wxFilePickerCtrl>("wxID_FPWADFILE")->SetPath(Path("wads/notvalid.wad"));
    wxTEST_DIALOG(Click("wxID_BUFILECHECK"), ExpectDiagnosisBox({}, wxID_HELP));
    EXPECT_EQ(details, Clipboard::Get());
    EXPECT_NE(details.find("SHA-1: "), std::string::npos) << details;
}

// The window and corvane-identify are two sinks of one work: the window's
// Copy of every row is, line for line, what corvane-identify prints for the
// same folder, with the closing line after; names that mislead and a name
// engines go by included.
TEST_F(GameFiles, CopyOfEveryRowIsWhatCorvaneIdentifyPrints)
{
    ASSERT_TRUE(wxMkdir(Path("same")));
    // An unknown Freedoom: Phase 1 under Doom II's name: what engines will do.
    const std::string doom = BuildWad(
        "IWAD", Join({EngineStartLumps(), DoomTitleMusic(), Maps(Episodes(4)), {{"FREEDOOM", "x"}}}));
    const std::pair<std::string, const std::string*> files[] = {{"same/addon.wad", &kAddOn},
                                                                {"same/damaged.wad", &kDamaged},
                                                                {"same/doom2.wad", &doom},
                                                                {"same/known.wad", &kKnown},
                                                                {"same/notvalid.wad", &kNotValid},
                                                                {"same/x\xe2\x80\xae"
                                                                 "y.wad",
                                                                 &kNotValid}};
    for (const auto& [name, bytes] : files)
        WriteFile(wxString::FromUTF8(name), *bytes);
    WriteFile("same/readme.txt", "not a game file: passed over by both");
    Drop(One(Path("same")));
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    window->CopyRows();
    const std::string copied = Clipboard::Get();

    const std::string command = std::string("'") + CORVANE_IDENTIFY + "' --list '" +
                                Path("hashes.ini").utf8_string() + "' '" + Path("same").utf8_string() +
                                "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        printed.append(buffer, got);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 1) << "files that are no known release";
    EXPECT_EQ(copied, printed + "6 files: 1 known release, 1 add-on, 3 not valid, 1 damaged\n") << printed;
    EXPECT_NE(printed.find("\\u202e"), std::string::npos) << printed;
    EXPECT_NE(printed.find("named doom2.wad"), std::string::npos) << printed;
}

// A list whose releases carry roles and notes: 1.9 the reference copy, 1.666
// one the player should read about, 1.8 none.
class GameFilesNotes : public GameFiles
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteHashes("[Main]\nnumsections=1\nsection0=Doom II\n[Doom II]\nnum=3\n"
                    "ver0=1.9\nhash0=" +
                    Md5Of(kKnown) +
                    "\nrole0=reference\nnote0=The one servers expect.\n"
                    "ver1=1.666\nhash1=" +
                    Md5Of(kAddOn) +
                    "\nrole1=outdated\nnote1=Servers expect 1.9: patch it.\n"
                    "ver2=1.8\nhash2=" +
                    Md5Of(kNotValid) + "\n");
        ASSERT_TRUE(wxMkdir(Path("wads")));
        WriteFile("wads/19.wad", kKnown);
        WriteFile("wads/1666.wad", kAddOn);
        WriteFile("wads/18.wad", kNotValid);
        WriteFile("wads/cut.wad", kDamaged);
        Open();
        ASSERT_TRUE(m_frame);
    }
};

TEST_F(GameFilesNotes, RowDetailsSummaryAndCopiesCarryTheNote)
{
    Drop(One(Path("wads")));
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    // The mark is words, which a screen reader says; only where there is a note to read.
    EXPECT_EQ(Rows(window, {3, 2}),
              (std::vector<std::string>{"1666.wad | 1.666 (see note)", "18.wad | 1.8", "19.wad | 1.9",
                                        "cut.wad | WAD (IWAD), damaged or cut short (100 of 288 bytes)"}));
    EXPECT_EQ(window->StateText().utf8_string(), "4 files: 3 known releases, 1 damaged, 1 with a note");
    // Doom II is here in three versions: under the summary, the copy for demos and netgames.
    EXPECT_EQ(window->CopiesText().utf8_string(),
              ("Doom II: for demos and netgames use " + Path("wads/19.wad") + " (1.9)").utf8_string());

    // The details give every note, the reference copy's too.
    Select(window, {ItemOf(window, "1666.wad")});
    EXPECT_EQ(window->DetailsText().utf8_string(),
              ("File: " + Path("wads/1666.wad") +
               "\nKnown release: Doom II 1.666\nNote: Servers expect 1.9: patch it.\nMD5: " + Md5Of(kAddOn) +
               "\nFound in: dropped")
                  .utf8_string());
    Select(window, {ItemOf(window, "19.wad")});
    EXPECT_NE(window->DetailsText().Find("\nKnown release: Doom II 1.9\nNote: The one servers expect.\n"),
              wxNOT_FOUND)
        << window->DetailsText();
    Select(window, {ItemOf(window, "18.wad")});
    EXPECT_EQ(window->DetailsText().Find("Note:"), wxNOT_FOUND) << window->DetailsText();

    // Copy: the note under its file's line, as on a terminal, and the count.
    Select(window, {ItemOf(window, "1666.wad"), ItemOf(window, "18.wad")});
    window->CopyRows();
    const std::string rows = Clipboard::Get();
    EXPECT_NE(rows.find("  " + Path("wads/1666.wad").utf8_string() + "\n" + std::string(11, ' ') +
                        "Note: Servers expect 1.9: patch it.\nOK "),
              std::string::npos)
        << rows;
    EXPECT_EQ(rows.substr(rows.rfind('\n', rows.size() - 2) + 1),
              "2 files: 2 known releases, 1 with a note\n");

    // Copy details of a known release: what it is, its role and its note.
    Select(window, {ItemOf(window, "1666.wad")});
    window->CopyDetails();
    const std::string report = Clipboard::Get();
    EXPECT_NE(
        report.find("Known release: Doom II 1.666\nRole: outdated\nNote: Servers expect 1.9: patch it.\n"
                    "Verdict: Known release\n"),
        std::string::npos)
        << report;
}

// The main window's check shows the ticked release's note on a line under the
// lists, with no box; a check without one hides the line again.
TEST_F(GameFilesNotes, MainWindowShowsTheNoteUnderTheListsWithoutABox)
{
    wxStaticText* note = Find<wxStaticText>("wxID_STNOTE");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->IsShown());
    wxCheckListBox* versions = Find<wxCheckListBox>("wxID_CLVERSION");
    const auto check = [&](const char* file)
    {
        Find<wxFilePickerCtrl>("wxID_FPWADFILE")->SetPath(Path(file));
        Click("wxID_BUFILECHECK");
        Yield();
    };
    check("wads/1666.wad");
    EXPECT_TRUE(versions->IsChecked(versions->FindString("1.666")));
    EXPECT_TRUE(note->IsShown());
    EXPECT_EQ(note->GetLabelText(), "Doom II 1.666: Servers expect 1.9: patch it.");
    EXPECT_GT(note->GetSize().GetHeight(), 0);

    check("wads/18.wad");
    EXPECT_TRUE(versions->IsChecked(versions->FindString("1.8")));
    EXPECT_FALSE(note->IsShown());

    check("wads/19.wad");
    EXPECT_TRUE(note->IsShown());
    EXPECT_EQ(note->GetLabelText(), "Doom II 1.9: The one servers expect.");
}

// The selected file's details wrap to their pane and scroll when long: a
// note as long as the longest bundled one (176 characters) is read whole,
// nothing past the pane's right edge, and a longer text scrolls.
class GameFilesDetails : public GameFiles
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteHashes("[Main]\nnumsections=1\nsection0=Doom II\n[Doom II]\nnum=2\n"
                    "ver0=1.666\nhash0=" +
                    Md5Of(kKnown) + "\nrole0=outdated\nnote0=" + Words(176) +
                    "\nver1=1.7\nhash1=" + Md5Of(kAddOn) + "\nrole1=outdated\nnote1=" + Words(3000) + "\n");
        ASSERT_TRUE(wxMkdir(Path("wads")));
        WriteFile("wads/1666.wad", kKnown);
        WriteFile("wads/17.wad", kAddOn);
        Open();
        ASSERT_TRUE(m_frame);
    }

    static std::string Words(size_t length)
    {
        std::string words;
        for (int word = 0; words.size() < length; ++word)
            words += (words.empty() ? "" : " ") + std::string("note") + std::to_string(word);
        return words.substr(0, length);
    }

    static GtkTextView* DetailsView(dlgGameFiles* window)
    {
        for (wxWindow* child : window->GetChildren().front()->GetChildren())
            if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && text->IsMultiLine())
                return GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(text->GetHandle())));
        return nullptr;
    }
};

TEST_F(GameFilesDetails, WrapAndScroll)
{
    Drop(One(Path("wads")));
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    GtkTextView* view = DetailsView(window);
    ASSERT_NE(view, nullptr);
    GtkScrollable* scrolled = GTK_SCROLLABLE(view);
    const auto fits = [](GtkAdjustment* adjustment)
    { return gtk_adjustment_get_upper(adjustment) <= gtk_adjustment_get_page_size(adjustment) + 1; };

    Select(window, {ItemOf(window, "1666.wad")});
    ASSERT_NE(window->DetailsText().Find("Note: " + Words(176) + "\n"), wxNOT_FOUND) << window->DetailsText();
    EXPECT_NE(gtk_text_view_get_wrap_mode(view), GTK_WRAP_NONE);
    // Laid out at idle time; once its lines are, none is past the edge.
    WaitFor(
        [&]
        {
            return gtk_text_view_get_wrap_mode(view) != GTK_WRAP_NONE &&
                   fits(gtk_scrollable_get_hadjustment(scrolled)) &&
                   gtk_adjustment_get_upper(gtk_scrollable_get_vadjustment(scrolled)) > 0;
        });
    EXPECT_TRUE(fits(gtk_scrollable_get_hadjustment(scrolled)));

    Select(window, {ItemOf(window, "17.wad")});
    WaitFor([&] { return !fits(gtk_scrollable_get_vadjustment(scrolled)); });
    GtkWidget* bar =
        gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(gtk_widget_get_parent(GTK_WIDGET(view))));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(bar)) << "no scroll bar for the long details";
    EXPECT_TRUE(fits(gtk_scrollable_get_hadjustment(scrolled)));
}

// A known release under a name engines take for another game: still that
// release (ticks, no box, an OK row), with what engines will do said wherever
// its verdict is; a file that matches nothing says it in its box and row.
class GameFilesEngineNames : public GameFiles
{
protected:
    static std::vector<TestLump> Phase1()
    {
        // All an engine needs to start it, and the whole game's maps.
        return Join({EngineStartLumps(), DoomTitleMusic(), Maps(Episodes(4)), {{"FREEDOOM", "x"}}});
    }

    void SetUp() override
    {
        WindowTest::SetUp();
        m_phase1 = BuildWad("IWAD", Phase1());
        WriteHashes("[Main]\nnumsections=1\nsection0=Freedoom: Phase 1\n[Freedoom: Phase 1]\nnum=1\n"
                    "ver0=0.12.1\nhash0=" +
                    Md5Of(m_phase1) + "\n");
        ASSERT_TRUE(wxMkdir(Path("wads")));
        WriteFile("wads/doom2.wad", m_phase1);
        WriteFile("wads/freedoom1.wad", m_phase1);
        std::vector<TestLump> changed = Phase1();
        changed.push_back({"EXTRA", "y"});
        WriteFile("wads/tnt.wad", BuildWad("IWAD", changed));
        Open();
        ASSERT_TRUE(m_frame);
    }

    std::string m_phase1;
};

const char* const kDoom2Warning =
    "named doom2.wad: Chocolate Doom and Crispy Doom go by the name and will fail; name it freedoom1.wad";

TEST_F(GameFilesEngineNames, MainWindowSaysItUnderTheListsWithoutABox)
{
    wxStaticText* note = Find<wxStaticText>("wxID_STNOTE");
    ASSERT_NE(note, nullptr);
    wxCheckListBox* games = Find<wxCheckListBox>("wxID_CLGAMENAME");
    const auto check = [&](const char* file)
    {
        Find<wxFilePickerCtrl>("wxID_FPWADFILE")->SetPath(Path(file));
        Click("wxID_BUFILECHECK");
        Yield();
    };
    check("wads/doom2.wad");
    EXPECT_TRUE(games->IsChecked(games->FindString("Freedoom: Phase 1")));
    EXPECT_TRUE(note->IsShown());
    // Wrapped to the window's width.
    wxString shown = note->GetLabelText();
    shown.Replace("\n", " ");
    EXPECT_EQ(shown, "N" + wxString(kDoom2Warning + 1) + ".");
    // The window grew for it: the links and About below stay in sight.
    wxWindow* about = Find<wxWindow>("wxID_BUABOUT");
    ASSERT_NE(about, nullptr);
    EXPECT_GT(about->GetSize().GetHeight(), 0);
    EXPECT_LE(about->GetScreenRect().GetBottom(), m_frame->GetScreenRect().GetBottom());
    EXPECT_LE(about->GetScreenRect().GetBottom(),
              m_frame->ClientToScreen(wxPoint(0, m_frame->GetClientSize().GetHeight())).y);

    check("wads/freedoom1.wad");
    EXPECT_TRUE(games->IsChecked(games->FindString("Freedoom: Phase 1")));
    EXPECT_FALSE(note->IsShown());

    // A download not finished: the release, and no engine starts it so named.
    ASSERT_TRUE(wxMkdir(Path("part")));
    WriteFile("part/freedoom1.wad.part", m_phase1);
    check("part/freedoom1.wad.part");
    EXPECT_TRUE(games->IsChecked(games->FindString("Freedoom: Phase 1")));
    EXPECT_TRUE(note->IsShown());
    shown = note->GetLabelText();
    shown.Replace("\n", " ");
    EXPECT_EQ(shown.utf8_string(),
              "Named freedoom1.wad.part: Chocolate Doom, Crispy Doom and DSDA-Doom read it as a "
              "single lump and will fail; name it freedoom1.wad.");

    // No release: the box says it among the rest.
    Find<wxFilePickerCtrl>("wxID_FPWADFILE")->SetPath(Path("wads/tnt.wad"));
    wxTEST_DIALOG(
        Click("wxID_BUFILECHECK"),
        ExpectDiagnosisBox({"Freedoom: Phase 1 game data (IWAD, ",
                            "\nNamed tnt.wad: Chocolate Doom and Crispy Doom go by the name and will "
                            "fail; name it freedoom1.wad.\n"}));
}

TEST_F(GameFilesEngineNames, RowDetailsAndCopyDetailsSayIt)
{
    Drop(One(Path("wads")));
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    EXPECT_EQ(
        Rows(window, {0, 3, 2}),
        (std::vector<std::string>{
            "Known | doom2.wad | 0.12.1, " + std::string(kDoom2Warning), "Known | freedoom1.wad | 0.12.1",
            "Not valid | tnt.wad | Freedoom: Phase 1, named tnt.wad: Chocolate Doom and Crispy Doom go by "
            "the name and will fail; name it freedoom1.wad"}));

    Select(window, {ItemOf(window, "doom2.wad")});
    EXPECT_NE(window->DetailsText().Find("\nKnown release: Freedoom: Phase 1 0.12.1\nN" +
                                         wxString(kDoom2Warning + 1) + ".\n"),
              wxNOT_FOUND)
        << window->DetailsText();
    window->CopyDetails();
    EXPECT_NE(Clipboard::Get().find("\nEngines: N" + std::string(kDoom2Warning + 1) + ".\n"),
              std::string::npos)
        << Clipboard::Get();

    Select(window, {ItemOf(window, "freedoom1.wad")});
    EXPECT_EQ(window->DetailsText().Find("Engines"), wxNOT_FOUND) << window->DetailsText();
    EXPECT_EQ(window->DetailsText().Find("named"), wxNOT_FOUND) << window->DetailsText();
}

// Names made to mislead: a line separator that would start a fake "Known
// release" line in the details, a zero-width space that hides in a
// well-known name, bytes that aren't UTF-8. The table, the details and Copy
// show each escaped, and the same way.
TEST_F(GameFiles, NamesThatCouldMisleadAreShownEscapedEverywhere)
{
    ASSERT_TRUE(wxMkdir(Path("names")));
    const std::string folder = Path("names").utf8_string();
    const struct
    {
        std::string name; // as the file system holds it
        std::string shown;
    } cases[] = {
        {"doom2.wad\xE2\x80\xA8Known release: Doom II 1.9", "doom2.wad\\u2028Known release: Doom II 1.9"},
        {"free\xE2\x80\x8B"
         "doom2.wad",
         "free\\u200bdoom2.wad"},
        {"join\xE2\x81\xA0"
         "er.wad",
         "join\\u2060er.wad"},
        {"para\xE2\x80\xA9.wad", "para\\u2029.wad"},
        {"latin\xFF.wad", "latin\\xff.wad"},
    };
    for (const auto& c : cases)
    {
        std::ofstream out(folder + "/" + c.name, std::ios::binary);
        out << kNotValid;
        ASSERT_TRUE(out.good()) << c.shown;
    }
    Drop(One(Path("names")));
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    ASSERT_EQ(window->RowCount(), std::size(cases));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        const unsigned row = ItemOf(window, wxString::FromUTF8(c.shown));
        ASSERT_LT(row, window->RowCount());
        Select(window, {row});
        EXPECT_TRUE(window->DetailsText().StartsWith(
            "File: " + Path("names") + "/" + wxString::FromUTF8(c.shown) + "\nThis IWAD is NOT valid!\n"))
            << window->DetailsText();
        window->CopyRows();
        EXPECT_NE(Clipboard::Get().find("  " + folder + "/" + c.shown + "\n"), std::string::npos)
            << Clipboard::Get();
    }
}

TEST_F(GameFiles, EnterOnARowChecksItInTheMainWindow)
{
    dlgGameFiles* window = DropTheFolder();
    ASSERT_NE(window, nullptr);
    Activate(window, ItemOf(window, "known.wad"));
    EXPECT_EQ(Find<wxFilePickerCtrl>("wxID_FPWADFILE")->GetPath(), Path("wads/known.wad"));
    EXPECT_EQ(Ticked("wxID_CLGAMENAME"), std::vector<wxString>{"Test Game"});
    EXPECT_EQ(Ticked("wxID_CLVERSION"), std::vector<wxString>{"1.0"});

    wxTEST_DIALOG(Activate(window, ItemOf(window, "notvalid.wad")), ExpectDiagnosisBox());
    EXPECT_TRUE(Ticked("wxID_CLGAMENAME").empty());
}

// Alt with a marked letter presses that button of the window the key is
// pressed in: the game-files window's Copy and Search again, never the main
// window's Check (whose empty field would say "File doesn't exist!") or
// About, whose boxes would fail the test at once.
TEST_F(GameFiles, EachWindowsKeysActInThatWindowOnly)
{
    HomeForGames();
    WriteFile("home/.local/share/games/doom/installed.wad", kKnown);
    dlgGameFiles* window = DropTheFolder();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->RowCount(), 5u);
    Find<wxFilePickerCtrl>("wxID_FPWADFILE")->SetPath(wxString());
    window->Raise();
    window->Table()->SetFocus();
    wxUIActionSimulator sim;
    sim.MouseMove(window->Table()->GetScreenRect().GetLeftTop() + wxPoint(20, 40));
    Yield();
    ASSERT_TRUE(Clipboard::Put("before"));

    ASSERT_TRUE(sim.Char('c', wxMOD_ALT));
    WaitFor([] { return Clipboard::Get() != "before"; });
    EXPECT_NE(Clipboard::Get().find("5 files: 1 known release, 1 add-on"), std::string::npos)
        << Clipboard::Get();

    ASSERT_TRUE(sim.Char('a', wxMOD_ALT));
    WaitFor([&] { return window->RowCount() == 6; });
    WaitUntilIdle(window);
    EXPECT_EQ(Rows(window, {3, 5}).back(), "installed.wad | your games folder (~/.local/share/games/doom)");
    EXPECT_TRUE(Ticked("wxID_CLGAMENAME").empty());
}

TEST_F(GameFiles, ADroppedFileIsCheckedAsCheckDoes)
{
    Drop(One(Path("wads/addon.wad")), Find<wxCheckListBox>("wxID_CLVERSION"));
    EXPECT_EQ(Find<wxFilePickerCtrl>("wxID_FPWADFILE")->GetPath(), Path("wads/addon.wad"));
    EXPECT_EQ(Ticked("wxID_CLGAMENAME"), std::vector<wxString>{"Test Add-on"});
    EXPECT_EQ(Window(), nullptr) << "one file is checked, not listed";

    wxTEST_DIALOG(Drop(One(Path("wads/notvalid.wad"))), ExpectDiagnosisBox());

    // Two files: the game-files window, with both.
    wxArrayString two;
    two.push_back(Path("wads/known.wad"));
    two.push_back(Path("wads/readme.txt"));
    Drop(two);
    ASSERT_NE(Window(), nullptr);
    WaitUntilIdle(Window());
    EXPECT_EQ(Rows(Window(), {0, 3}),
              (std::vector<std::string>{"Known | known.wad", "Not valid | readme.txt"}));
}

// What can't be read inside a place says which place it was met in, as the
// place's files do: a link that leads to itself, which no system can follow.
TEST_F(GameFiles, WhatCantBeReadInAPlaceSaysWhichPlace)
{
    if (WindowsHost())
        GTEST_SKIP() << "links";
    const wxString doom = HomeForGames();
    ASSERT_TRUE(wxCopyFile(Path("wads/known.wad"), doom + "/known.wad"));
    std::filesystem::create_symlink("loop", FromWx(doom + "/loop"));
    Click("wxID_BUFINDGAMES");
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    std::vector<std::string> rows = Rows(window, {0, 3, 5});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Known | known.wad | your games folder (~/.local/share/games/doom)",
                        "Unreadable | loop | your games folder (~/.local/share/games/doom)"}));
    Select(window, {ItemOf(window, "loop")});
    EXPECT_NE(window->DetailsText().Find("Found in: your games folder (~/.local/share/games/doom)"),
              wxNOT_FOUND)
        << window->DetailsText();
}

TEST_F(GameFiles, FindGamesSearchesTheStandardPlaces)
{
    const wxString doom = HomeForGames();
    ASSERT_TRUE(wxCopyFile(Path("wads/known.wad"), doom + "/known.wad"));
    Click("wxID_BUFINDGAMES");
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    // The place in a player's words, the folder beside it, the home as ~:
    // in the table and in the details alike.
    EXPECT_EQ(Rows(window, {0, 3, 5}),
              std::vector<std::string>{"Known | known.wad | your games folder (~/.local/share/games/doom)"});
    EXPECT_EQ(window->StateText(), "1 file: 1 known release");
    Select(window, {ItemOf(window, "known.wad")});
    EXPECT_TRUE(window->DetailsText().EndsWith("\nFound in: your games folder (~/.local/share/games/doom)"))
        << window->DetailsText();

    // Nothing there: the line says where it looked.
    ASSERT_TRUE(wxRemoveFile(doom + "/known.wad"));
    window->Close();
    Yield();
    Click("wxID_BUFINDGAMES");
    window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    EXPECT_EQ(window->RowCount(), 0u);
    EXPECT_EQ(window->StateText(), "No game files in the 1 place looked in.");
    // And a button lists every place, those that aren't on this computer too.
    wxButton* places = nullptr;
    for (wxWindow* child : window->GetChildren().front()->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child))
            if (button->GetLabelText().StartsWith("Places"))
                places = button;
    ASSERT_NE(places, nullptr);
    EXPECT_TRUE(places->IsShown());
    wxString looked, missing;
    wxTEST_DIALOG(
        {
            wxCommandEvent click(wxEVT_BUTTON, places->GetId());
            click.SetEventObject(places);
            places->HandleWindowEvent(click);
        },
        ExpectPlaces(&looked, &missing));
    EXPECT_EQ(looked, "your games folder (~/.local/share/games/doom)\n");
    EXPECT_TRUE(missing.Contains("installed for all users (" + Path("nothing") + "/games/doom)\n"))
        << missing;
    EXPECT_TRUE(missing.Contains("installed by a package (" + Path("nothing") + "/usr/share/games/doom)\n"))
        << missing;
}

// Find games pressed again while its search runs finds nothing more to do:
// each file of the places is read as often as by one search.
TEST_F(GameFiles, FindGamesWhileASearchRunsStartsNoOther)
{
    const wxString games = HomeForGames();
    WriteFile("home/.local/share/games/doom/big.wad",
              BuildWad("PWAD", {{"DATA", std::string(4 << 20, 'x')}}));
    ReadPlan reads((games + "/big.wad").utf8_string());

    Click("wxID_BUFINDGAMES");
    ASSERT_NE(Window(), nullptr);
    WaitUntilIdle(Window());
    const size_t once = reads.calls.size();
    ASSERT_GT(once, 0u);
    Window()->Close();
    Yield();

    reads.onRead = [](size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    for (int press = 0; press < 5; ++press)
        Click("wxID_BUFINDGAMES");
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    WaitUntilIdle(window);
    EXPECT_EQ(reads.calls.size() - once, once) << "the file was read by more than one search";
    EXPECT_EQ(window->StateText(), "1 file: 1 not valid");
}

// A file whose reads crawl, so that the work is surely in the middle.
class SlowFile
{
public:
    explicit SlowFile(const wxString& path) : m_plan(path.utf8_string())
    {
        m_plan.onRead = [](size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    }

private:
    ReadPlan m_plan;
};

TEST_F(GameFiles, StopKeepsTheFinishedRows)
{
    // Files a.wad ... t.wad, then the slow one, then more: the rows come in
    // order, so those before the slow file are shown, the others never.
    for (char c = 'a'; c <= 't'; ++c)
        WriteFile(wxString::Format("wads/%c.wad", c),
                  BuildWad("PWAD", MapLumps(std::string("MAP0") + char('1' + c % 9))));
    WriteFile("wads/u-slow.wad", BuildWad("PWAD", {{"DATA", std::string(64 << 20, 'x')}}));
    for (char c = 'v'; c <= 'z'; ++c)
        WriteFile(wxString::Format("wads/%c.wad", c), kKnown);
    SlowFile slow(Path("wads/u-slow.wad"));
    Drop(One(Path("wads")));
    dlgGameFiles* window = Window();
    ASSERT_NE(window, nullptr);
    // Up to t.wad, with addon, damaged, known and notvalid among them.
    WaitFor([&] { return window->RowCount() >= 24; });
    EXPECT_TRUE(window->IsWorking());
    wxButton* stop = dynamic_cast<wxButton*>(window->FindWindow(wxID_STOP));
    ASSERT_NE(stop, nullptr);
    window->Raise();
    stop->SetFocus();
    Yield();
    ASSERT_EQ(wxWindow::FindFocus(), stop);
    {
        wxCommandEvent click(wxEVT_BUTTON, wxID_STOP);
        click.SetEventObject(stop);
        stop->HandleWindowEvent(click);
    }
    // Stop is off: the keyboard goes on in the table, not nowhere.
    EXPECT_FALSE(stop->IsEnabled());
    const wxWindow* focus = wxWindow::FindFocus();
    EXPECT_TRUE(focus && (focus == window->Table() || focus->GetParent() == window->Table()));
    WaitUntilIdle(window);
    const std::vector<std::string> rows = Rows(window, {3});
    EXPECT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows.back(), "t.wad");
    EXPECT_TRUE(window->StateText().StartsWith("Stopped: 24 files:")) << window->StateText();

    // Work given right after Stop, while the stopped work winds down, is done.
    ASSERT_TRUE(wxMkdir(Path("after")));
    WriteFile("after/later.wad", kKnown);
    Drop(One(Path("wads")));
    WaitFor([&] { return window->StateText().Contains("u-slow.wad"); });
    {
        wxCommandEvent click(wxEVT_BUTTON, wxID_STOP);
        stop->HandleWindowEvent(click);
    }
    Drop(One(Path("after")));
    WaitUntilIdle(window);
    EXPECT_EQ(Rows(window, {3}).back(), "later.wad");
    EXPECT_TRUE(window->StateText().StartsWith("25 files:")) << window->StateText();
}

TEST_F(GameFiles, ClosingInTheMiddleOfTheWorkLeavesNoThread)
{
    WriteFile("wads/slow.wad", BuildWad("PWAD", {{"DATA", std::string(64 << 20, 'x')}}));
    SlowFile slow(Path("wads/slow.wad"));
    for (const bool program : {false, true})
    {
        SCOPED_TRACE(program ? "the program's window closed" : "the game-files window closed");
        Drop(One(Path("wads")));
        dlgGameFiles* window = Window();
        ASSERT_NE(window, nullptr);
        WaitFor([&] { return CorvaneThreads() > 0; });
        EXPECT_TRUE(window->IsWorking());
        if (program)
            m_frame->Close();
        else
            window->Close();
        Yield();
        EXPECT_EQ(Window(), nullptr);
        EXPECT_EQ(CorvaneThreads(), 0u);
    }
    EXPECT_FALSE(m_frame) << "the main window closed";
}

// A collector's library: 20,000 files in 200 folders. The rows come as they
// are judged, and the main window's timer keeps firing while they do: the
// window never holds the event loop for long (a bound far above a busy
// machine's hiccups, far below the seconds a table filled in one go took).
// Stop in the middle keeps what is shown and ends the work.
TEST_F(GameFiles, AtScaleRowsComeWhileTheWindowAnswersAndStopStops)
{
    const int folders = 200, files = 100;
    ASSERT_TRUE(wxMkdir(Path("library")));
    for (int folder = 0; folder < folders; ++folder)
    {
        const wxString name = wxString::Format("library/%03d", folder);
        ASSERT_TRUE(wxMkdir(Path(name)));
        for (int file = 0; file < files; ++file)
            WriteFile(wxString::Format("%s/%02d.wad", name, file),
                      BuildWad("PWAD", {{"DATA", std::to_string(folder * files + file)}}));
    }

    // How late a timer of the main window comes, while the window fills.
    class Ticks : public wxTimer
    {
    public:
        void Notify() override
        {
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, now - last);
            last = now;
        }
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration longest{};
    };

    for (const bool stop : {true, false})
    {
        SCOPED_TRACE(stop ? "stopped" : "to the end");
        Ticks ticks;
        ticks.Start(10);
        Drop(One(Path("library")));
        dlgGameFiles* window = Window();
        ASSERT_NE(window, nullptr);
        WaitFor([&] { return window->RowCount() >= 100 || !window->IsWorking(); });
        EXPECT_TRUE(window->IsWorking()) << "rows are shown before the end";
        if (stop)
        {
            wxCommandEvent click(wxEVT_BUTTON, wxID_STOP);
            window->FindWindow(wxID_STOP)->HandleWindowEvent(click);
            const unsigned shown = window->RowCount();
            EXPECT_TRUE(window->StateText().StartsWith("Stopped: ")) << window->StateText();
            WaitUntilIdle(window);
            EXPECT_EQ(window->RowCount(), shown) << "no row comes after Stop";
            EXPECT_LT(shown, unsigned(folders * files));
            EXPECT_TRUE(window->StateText().StartsWith("Stopped: " + GroupDigits(shown) + " files: "))
                << window->StateText();
            window->Close();
            Yield();
            continue;
        }
        WaitUntilIdle(window);
        ticks.Stop();
        EXPECT_EQ(window->RowCount(), unsigned(folders * files));
        EXPECT_EQ(window->StateText(), "20,000 files: 20,000 not valid");
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ticks.longest).count(), 1500)
            << "the event loop was held";
    }
}

TEST_F(GameFiles, FindGamesSitsBesideCheck)
{
    wxButton* check = Find<wxButton>("wxID_BUFILECHECK");
    wxButton* find = Find<wxButton>("wxID_BUFINDGAMES");
    ASSERT_TRUE(check && find);
    EXPECT_EQ(find->GetLabel(), L"&Find games\u2026");
    EXPECT_EQ(find->GetScreenPosition().y, check->GetScreenPosition().y);
    EXPECT_GT(find->GetScreenPosition().x, check->GetScreenRect().GetRight());
    EXPECT_EQ(m_frame->GetMinSize(), m_frame->GetSize());
}

} // namespace
