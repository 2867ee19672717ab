#include "clipboard.h"
#include "digest.h"
#include "dlg_main.h"
#include "expect_diagnosis_box.h"
#include "expect_message_box.h"
#include "md5.h"
#include "memory_source.h"
#include "read_hook.h"
#include "wad_builder.h"
#include "window_fixture.h"

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/filefn.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Files whose digests are RFC 1321's test suite, and a list that stores them
// in every way the check must cope with.
const std::string kAbc = "abc";                             // 900150983CD24FB0D6963F7D28E17F72
const std::string kA = "a";                                 // 0CC175B9C0F1B6A831C399E269772661
const std::string kMessageDigest = "message digest";        // F96B697D7CB7938D525A2F31AAF161D0
const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz"; // C3FCD3D76192E4007DFB496CCA67E13B
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"; // D174AB98...
const std::string kDigits =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

const char* const kCheckHashes = "[Main]\n"
                                 "numsections=5\n"
                                 "section0=Doom\n"
                                 "section1=Doom Copy\n"
                                 "section2=Heretic\n"
                                 "section3=Hexen\n"
                                 "section4=Strife\n"
                                 "[Doom]\n"
                                 "num=3\n"
                                 "ver0=1.9\n"
                                 "hash0=900150983cd24fb0d6963f7d28e17f72\n"
                                 "ver1=1.2\n"
                                 "hash1=0Cc175b9C0f1b6a831c399E269772661\n"
                                 "ver2=Shared\n"
                                 "hash2=F96B697D7CB7938D525A2F31AAF161D0\n"
                                 "[Doom Copy]\n"
                                 "num=1\n"
                                 "ver0=BFG Edition\n"
                                 "hash0=900150983CD24FB0D6963F7D28E17F72\n"
                                 "[Heretic]\n"
                                 "num=3\n"
                                 "ver0=1.3\n"
                                 "hash0=C3FCD3D76192E4007DFB496CCA67E13B\n"
                                 "ver1=1.3 CD\n"
                                 "hash1=C3FCD3D76192E4007DFB496CCA67E13B\n"
                                 "ver2=Shared\n"
                                 "hash2=D174AB98D277D9F5A5611C2C9F419D9F\n"
                                 "[Hexen]\n"
                                 "num=1\n"
                                 "ver0=\n"
                                 "hash0=57EDF4A22BE3C955AC49DA2E2107B67A\n"
                                 "[Strife]\n"
                                 "num=1\n"
                                 "ver0=No digest\n";

class FileCheck : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteHashes(Hashes());
        Open();
        ASSERT_TRUE(m_frame);
        m_picker = Find<wxFilePickerCtrl>("wxID_FPWADFILE");
        m_names = Find<wxCheckListBox>("wxID_CLGAMENAME");
        m_versions = Find<wxCheckListBox>("wxID_CLVERSION");
        ASSERT_TRUE(m_picker && m_names && m_versions);
    }
    // The list the window reads at start-up.
    virtual std::string Hashes() { return kCheckHashes; }
    wxString Wad(const std::string& bytes, const wxString& name = "test.wad")
    {
        WriteFile(name, bytes);
        return Path(name);
    }
    void Choose(const wxString& path) { m_picker->SetPath(path); }
    void Check() { Click("wxID_BUFILECHECK"); }
    // A real click near the window's top left corner: the focus goes there.
    void ClickInto(wxWindow* window)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(window->GetScreenRect().GetLeftTop() + wxPoint(10, 10));
        Yield();
        sim.MouseClick();
        Yield();
    }

    static std::vector<wxString> Ticked(wxCheckListBox* list)
    {
        std::vector<wxString> ticked;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            if (list->IsChecked(i))
                ticked.push_back(list->GetString(i));
        return ticked;
    }
    void ExpectNoTicks()
    {
        EXPECT_TRUE(Ticked(m_names).empty());
        EXPECT_TRUE(Ticked(m_versions).empty());
    }
    void TickEverything()
    {
        for (wxCheckListBox* list : {m_names, m_versions})
            for (unsigned i = 0; i < list->GetCount(); ++i)
                list->Check(i, true);
    }

    // The check passes the icon flag alone; wxMessageBox adds the OK button.
    static ExpectMessageBox NoFile()
    {
        return ExpectMessageBox("File doesn't exist!", "Corvane", wxOK | wxICON_ERROR);
    }
    static ExpectDiagnosisBox NotValid() { return ExpectDiagnosisBox(); }
    static ExpectMessageBox Unreadable()
    {
        return ExpectMessageBox("File can't be read!", "Corvane", wxOK | wxICON_ERROR);
    }

    wxFilePickerCtrl* m_picker = nullptr;
    wxCheckListBox* m_names = nullptr;
    wxCheckListBox* m_versions = nullptr;
};

struct Verdict
{
    const char* what;
    std::string bytes;
    std::vector<wxString> names;    // ticked, in list order
    std::vector<wxString> versions; // ticked, in list order
};

class Verdicts : public FileCheck, public testing::WithParamInterface<Verdict>
{
};

TEST_P(Verdicts, TicksEveryMatchOrWarns)
{
    const Verdict& v = GetParam();
    Choose(Wad(v.bytes));
    TickEverything(); // ticks set by hand go, too
    if (v.names.empty())
    {
        wxTEST_DIALOG(Check(), NotValid());
    }
    else
    {
        Check(); // a match shows no box: any box fails the test
    }
    EXPECT_EQ(Ticked(m_names), v.names);
    EXPECT_EQ(Ticked(m_versions), v.versions);

    // The same file again leaves the same ticks.
    if (v.names.empty())
    {
        wxTEST_DIALOG(Check(), NotValid());
    }
    else
    {
        Check();
    }
    EXPECT_EQ(Ticked(m_names), v.names);
    EXPECT_EQ(Ticked(m_versions), v.versions);
}

INSTANTIATE_TEST_SUITE_P(FileCheck, Verdicts,
                         testing::Values(
                             // Stored in lower case; listed by two games under two labels.
                             Verdict{"SharedByTwoGames", kAbc, {"Doom", "Doom Copy"}, {"1.9", "BFG Edition"}},
                             Verdict{"StoredInMixedCase", kA, {"Doom"}, {"1.2"}},
                             // "Shared" is one item for two games: ticked with the game that matched.
                             Verdict{"SharedLabelFirstGame", kMessageDigest, {"Doom"}, {"Shared"}},
                             Verdict{"SharedLabelSecondGame", kAlnum, {"Heretic"}, {"Shared"}},
                             Verdict{"OneGameTwoLabels", kAlphabet, {"Heretic"}, {"1.3", "1.3 CD"}},
                             Verdict{"EmptyLabel", kDigits, {"Hexen"}, {""}},
                             Verdict{"NoMatch", "not an IWAD", {}, {}},
                             // Empty input digests like any other file; nothing lists it.
                             Verdict{"EmptyFile", "", {}, {}}),
                         [](const testing::TestParamInfo<Verdict>& info)
                         { return std::string(info.param.what); });

// An official add-on in the list (a group with "for"): a made-up No Rest for
// the Living, nine maps for Doom II in a PWAD.
class AddOnCheck : public FileCheck
{
protected:
    static std::string Nerve()
    {
        std::vector<TestLump> lumps = {{"INTERPIC", "pic"}};
        const std::vector<TestLump> maps = Maps(Numbered(1, 9));
        lumps.insert(lumps.end(), maps.begin(), maps.end());
        return BuildWad("PWAD", lumps);
    }

    std::string Hashes() override
    {
        const std::string nerve = Nerve();
        WriteFile("digest-me.wad", nerve);
        const wxString digest = wxMD5::GetFileDigest(wxFileName(Path("digest-me.wad")));
        return "[Main]\nnumsections=2\nsection0=Doom II\nsection1=No Rest for the Living\n"
               "[Doom II]\nnum=1\nver0=1.9\nhash0=900150983cd24fb0d6963f7d28e17f72\n"
               "[No Rest for the Living]\nfor=Doom II\nnum=1\nver0=BFG Edition\nhash0=" +
               digest.utf8_string() + "\nsize0=" + std::to_string(nerve.size()) + "\n";
    }
};

TEST_F(AddOnCheck, KnownAddOnIsTickedLikeAnyRelease)
{
    EXPECT_EQ(m_names->GetCount(), 2u);
    Choose(Wad(Nerve(), "nerve.wad"));
    TickEverything();
    Check(); // a match shows no box: any box fails the test
    EXPECT_EQ(Ticked(m_names), std::vector<wxString>{"No Rest for the Living"});
    EXPECT_EQ(Ticked(m_versions), std::vector<wxString>{"BFG Edition"});

    // A changed copy of it is named in the box.
    std::string changed = Nerve();
    changed[13] ^= 0x55;
    Choose(Wad(changed, "changed.wad"));
    wxTEST_DIALOG(Check(),
                  ExpectDiagnosisBox({"A mod (PWAD) for Doom II rather than a game",
                                      "\nSame size as No Rest for the Living BFG Edition (",
                                      "bytes), but other bytes: a changed or corrupted copy of it."}));
    ExpectNoTicks();
    EXPECT_TRUE(m_log->Errors().empty());
}

// A list of thousands of games, out of order, some names and labels met
// again in another case: the lists the window shows are those the toolkit's
// sorted insert gives one text after another, and a check ticks the rows
// that show the matching name and label.
class LongListCheck : public FileCheck
{
protected:
    static constexpr int kGames = 3000;
    static constexpr int kMatching = 1234; // the game whose second version is "abc"

    // Game numbers in a scattered order; every seventh game names the one
    // before it again, in capitals.
    static std::string Name(int n)
    {
        const bool again = n % 7 == 6;
        char name[32];
        std::snprintf(name, sizeof(name), "%s %04d", again ? "GAME" : "Game",
                      ((again ? n - 1 : n) * 7919) % kGames);
        return name;
    }
    // Labels shared by games 1700 apart, the later one's second in capitals.
    static std::string Label(int n, int m)
    {
        char label[32];
        std::snprintf(label, sizeof(label), "%s %d.%d",
                      m == 0     ? "Release"
                      : n < 1700 ? "release"
                                 : "RELEASE",
                      n % 1700, m);
        return label;
    }

    std::string Hashes() override
    {
        std::string ini = "[Main]\nnumsections=" + std::to_string(kGames) + "\n";
        for (int n = 0; n < kGames; ++n)
            ini += "section" + std::to_string(n) + "=" + Name(n) + "\n";
        for (int n = 0; n < kGames; ++n)
        {
            if (n % 7 == 6)
                continue; // a name met again reads the group of the first
            ini += "[" + Name(n) + "]\nnum=2\n";
            for (int m = 0; m < 2; ++m)
                ini += "ver" + std::to_string(m) + "=" + Label(n, m) + "\nhash" + std::to_string(m) + "=" +
                       (n == kMatching && m == 1 ? "900150983cd24fb0d6963f7d28e17f72" : "0") + "\n";
        }
        return ini;
    }

    static std::vector<wxString> Items(wxCheckListBox* list)
    {
        std::vector<wxString> items;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            items.push_back(list->GetString(i));
        return items;
    }

    // The items of a list filled by the toolkit one text after another, each
    // text once (the same letters in another case are the same text).
    static std::vector<wxString> OneByOne(wxWindow* parent, const std::vector<std::string>& texts)
    {
        wxCheckListBox* list =
            new wxCheckListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SORT);
        std::set<std::string> seen;
        for (const std::string& text : texts)
        {
            std::string folded = text;
            std::transform(folded.begin(), folded.end(), folded.begin(), ::tolower);
            if (seen.insert(folded).second)
                list->Append(wxString::FromUTF8(text));
        }
        return Items(list);
    }
};

TEST_F(LongListCheck, ShowsTheToolkitsOrderAndTicksTheMatchingRows)
{
    std::vector<std::string> names, labels;
    for (int n = 0; n < kGames; ++n)
    {
        names.push_back(Name(n));
        for (int m = 0; n % 7 != 6 && m < 2; ++m)
            labels.push_back(Label(n, m));
    }
    wxFrame* reference = new wxFrame(nullptr, wxID_ANY, "Reference");
    const std::vector<wxString> wantNames = OneByOne(reference, names);
    const std::vector<wxString> wantLabels = OneByOne(reference, labels);
    reference->Destroy();
    ASSERT_GT(wantNames.size(), 2000u);
    ASSERT_GT(wantLabels.size(), 2000u);
    EXPECT_EQ(Items(m_names), wantNames);
    EXPECT_EQ(Items(m_versions), wantLabels);

    Yield(); // shown and drawn
    Choose(Wad(kAbc));
    TickEverything();
    Check(); // a match shows no box: any box fails the test
    EXPECT_EQ(Ticked(m_names), std::vector<wxString>{wxString(Name(kMatching))});
    EXPECT_EQ(Ticked(m_versions), std::vector<wxString>{wxString(Label(kMatching, 1))});
    EXPECT_TRUE(m_log->Records().empty()) << m_log->Records().front().message;
}

TEST_F(FileCheck, PathThatNamesNoFile)
{
    ASSERT_TRUE(wxMkdir(Path("folder.wad")));
    const wxString gone = Wad(kAbc, "gone.wad");
    const struct
    {
        const char* what;
        wxString path;
    } paths[] = {
        {"empty path", ""},
        {"a directory", Path("folder.wad")},
        {"nothing there", Path("missing.wad")},
        {"deleted after it was chosen", gone},
    };
    for (const auto& p : paths)
    {
        SCOPED_TRACE(p.what);
        Choose(p.path);
        if (p.path == gone)
        {
            ASSERT_TRUE(wxRemoveFile(gone));
        }
        TickEverything();
        {
            wxTEST_DIALOG(Check(), NoFile());
        }
        ExpectNoTicks();
    }
    EXPECT_TRUE(m_log->Errors().empty());
}

TEST_F(FileCheck, EveryCheckClearsTheLastOnesTicks)
{
    const wxString known = Wad(kAbc, "known.wad");
    Choose(known);
    Check();
    ASSERT_FALSE(Ticked(m_names).empty());

    Choose(Path("missing.wad")); // ends in an error
    wxTEST_DIALOG(Check(), NoFile());
    ExpectNoTicks();

    Choose(known);
    Check();
    ASSERT_FALSE(Ticked(m_names).empty());
    Choose(Wad(kA, "other.wad")); // another match
    Check();
    EXPECT_EQ(Ticked(m_names), std::vector<wxString>{"Doom"});
    EXPECT_EQ(Ticked(m_versions), std::vector<wxString>{"1.2"});
}

// A read that fails part-way gives no digest: no verdict about half a file,
// and never a match for a version whose digest is missing from the list.
TEST_F(FileCheck, ReadFailingPartWayEndsAsNoFile)
{
    const wxString path = Wad(std::string(100000, 'x'));
    Choose(path);
    TickEverything();
    ReadPlan plan(path.utf8_string());
    plan.failAt = 1; // the first block arrives, the second read fails
    wxTEST_DIALOG(Check(), NoFile());
    ASSERT_GE(plan.calls.size(), 2u);
    EXPECT_EQ(plan.calls[1].result, -1);
    ExpectNoTicks();
}

// Runs the body with the effective user "nobody", so that file permissions
// hold even when the tests run as root.
template <class Body> void AsNobody(Body body)
{
    const uid_t nobody = 65534;
    if (geteuid() == 0 && seteuid(nobody) != 0)
    {
        FAIL() << "can't become nobody";
    }
    body();
    if (getuid() == 0)
    {
        ASSERT_EQ(seteuid(0), 0);
    }
}

TEST_F(FileCheck, FileThatCannotBeReadGetsNoVerdict)
{
    // The list holds the digest of empty input, which an unread file would give.
    ASSERT_EQ(chmod(m_dir.fn_str(), 0755), 0);
    const wxString path = Wad("");
    ASSERT_EQ(chmod(path.fn_str(), 0), 0);
    Choose(path);
    TickEverything();
    AsNobody([&] { wxTEST_DIALOG(Check(), Unreadable()); });
    ExpectNoTicks();
}

// Presses Check or closes the window while a large file is being read.
class DuringCheck : public FileCheck
{
protected:
    wxString LargeFile()
    {
        // Sparse: large to read, nothing on disk.
        const wxString path = Path("large.wad");
        FILE* f = fopen(path.fn_str(), "wb");
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(ftruncate(fileno(f), 256 << 20), 0);
        fclose(f);
        return path;
    }
    // Runs action once, from the event loop, shortly after the check starts.
    void During(std::function<void()> action)
    {
        m_timer.Bind(wxEVT_TIMER,
                     [this, action](wxTimerEvent&)
                     {
                         ++m_fired;
                         action();
                     });
        m_timer.StartOnce(20);
    }
    // A zip whose member takes many reads to digest, after the file's own digest.
    wxString BigZip() { return Wad(StoredZip({{"DOOM2.WAD", std::string(4 << 20, 'x')}}), "big.zip"); }
    // Runs action once, from the event loop, at the first read after the
    // check's digest has read the file to its end: the box's read of the
    // file's facts.
    void AfterTheDigest(ReadPlan& plan, std::function<void()> action)
    {
        plan.onRead = [this, &plan, action](size_t)
        {
            ++m_reads;
            const bool digested = std::any_of(plan.calls.begin(), plan.calls.end(),
                                              [](const ReadPlan::Call& c) { return c.result == 0; });
            if (m_posted || !digested)
                return;
            m_posted = true;
            wxTheApp->CallAfter(
                [this, action]
                {
                    ++m_fired;
                    m_readsThen = m_reads;
                    action();
                });
        };
    }
    wxTimer m_timer;
    int m_fired = 0;
    bool m_posted = false;
    size_t m_reads = 0;     // reads of the file so far
    size_t m_readsThen = 0; // when the action ran
};

TEST_F(DuringCheck, SecondPressIsIgnored)
{
    Choose(LargeFile());
    During([this] { Check(); });
    // One verdict: the running check's; the second press neither starts a
    // check of its own nor yields inside the first.
    wxTEST_DIALOG(Check(), NotValid());
    EXPECT_EQ(m_fired, 1);
    EXPECT_TRUE(m_frame);

    // Once it has ended, Check works again.
    Choose(Wad(kAbc));
    Check();
    EXPECT_EQ(Ticked(m_names), (std::vector<wxString>{"Doom", "Doom Copy"}));
}

TEST_F(DuringCheck, ClosingTheWindowEndsTheCheckQuietly)
{
    Choose(LargeFile());
    During([this] { m_frame->Close(); });
    Check(); // no box: the window is gone before the verdict
    EXPECT_EQ(m_fired, 1);
    EXPECT_FALSE(m_frame) << "the window was destroyed during the check";
    EXPECT_TRUE(m_log->Errors().empty());
}

// A zip's members are inflated for the box: that takes as long as their
// unpacked size, and the window stays responsive meanwhile.
TEST_F(DuringCheck, EventLoopRunsWhileTheBoxReadsAZip)
{
    Choose(BigZip());
    ReadPlan plan(m_picker->GetPath().utf8_string());
    AfterTheDigest(plan, [this] { Check(); }); // ignored, as during the digest
    wxTEST_DIALOG(Check(), ExpectDiagnosisBox({"DOOM2.WAD (4,194,304 bytes) matches no known release."}));
    ASSERT_TRUE(m_posted);
    EXPECT_EQ(m_fired, 1) << "the event loop didn't run while the box's facts were read";
    EXPECT_LT(m_readsThen, m_reads) << "the event ran only after the reading";
}

TEST_F(DuringCheck, ClosingTheWindowWhileTheBoxReadsAZipStopsIt)
{
    Choose(BigZip());
    ReadPlan plan(m_picker->GetPath().utf8_string());
    AfterTheDigest(plan, [this] { m_frame->Close(); });
    Check(); // no box: the window is gone before the verdict
    EXPECT_EQ(m_fired, 1);
    EXPECT_FALSE(m_frame) << "the window was destroyed during the check";
    // The member takes 256 reads; it stopped within one.
    EXPECT_LE(m_reads - m_readsThen, 1u);
    EXPECT_TRUE(m_log->Errors().empty());
}

// A release in the list with its size, large enough that reading it takes
// many blocks: the box names a copy with bytes appended, its header word
// switched or its directory damaged, from one more read of the file beside
// the check's digest.
class NearMissCheck : public DuringCheck
{
protected:
    static const std::string& Release()
    {
        static const std::string release = BuildWad("IWAD", {{"FILLER", std::string(4 << 20, 'f')}});
        return release;
    }
    std::string Hashes() override
    {
        MemorySource source(Release().data(), Release().size());
        return "[Main]\nnumsections=1\nsection0=Doom II\n[Doom II]\nnum=1\nver0=1.9\nhash0=" +
               ReadDigests(source, Digests::Md5).md5.utf8_string() +
               "\nsize0=" + std::to_string(Release().size()) + "\n";
    }
};

TEST_F(NearMissCheck, BoxNamesTheReleaseAndHowTheFileDiffers)
{
    std::string switched = Release();
    switched.replace(0, 4, "PWAD");
    std::string damaged = Release();
    damaged[4] = 2; // one lump more than it has: its directory reaches past the end
    const std::string size = "(4,194,332 bytes)";
    const struct
    {
        const char* what;
        std::string bytes;
        std::string line;
    } cases[] = {
        {"appended", Release() + std::string(12, '\0'),
         "\nDoom II 1.9 with 12 bytes appended; engines load it as it is."},
        {"header word switched", switched,
         "\nDoom II 1.9 with its header word switched to PWAD; engines load it as it is."},
        {"directory damaged", damaged,
         "\nSame size as Doom II 1.9 " + size + ", but its directory is damaged: a damaged copy of it."},
    };
    ASSERT_EQ(Release().size(), 4194332u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Choose(Wad(c.bytes));
        wxTEST_DIALOG(Check(), ExpectDiagnosisBox({c.line}));
        ExpectNoTicks();
    }
}

TEST_F(NearMissCheck, ClosingTheWindowWhileTheBoxReadsTheWadAgainStopsIt)
{
    Choose(Wad(Release() + "x"));
    ReadPlan plan(m_picker->GetPath().utf8_string());
    AfterTheDigest(plan, [this] { m_frame->Close(); });
    Check(); // no box: the window is gone before the verdict
    EXPECT_EQ(m_fired, 1);
    EXPECT_FALSE(m_frame) << "the window was destroyed during the check";
    // The release's bytes take 257 reads; it stopped within one, beside the
    // few that read the header and the directory.
    EXPECT_LE(m_reads - m_readsThen, 3u);
    EXPECT_TRUE(m_log->Errors().empty());
}

// Typing a path into the picker's field, key by key, as a user does.
TEST_F(FileCheck, TypedPathIsCheckedWithoutChangingFolder)
{
    const wxString path = Wad(kAbc, "typed.wad");
    // Elsewhere, so that typing through the file's folder would show.
    ASSERT_TRUE(wxSetWorkingDirectory("/"));
    const wxString cwd = wxGetCwd();
    wxTextCtrl* field = m_picker->GetTextCtrl();
    ASSERT_NE(field, nullptr);

    wxUIActionSimulator sim;
    ClickInto(field);
    ASSERT_TRUE(sim.Text(path.utf8_str()));
    Yield();

    EXPECT_EQ(field->GetValue(), path);
    EXPECT_EQ(m_picker->GetPath(), path);
    EXPECT_EQ(wxGetCwd(), cwd) << "typing moved the working directory";
    EXPECT_TRUE(m_log->Errors().empty()) << m_log->Errors().front();
    Check();
    EXPECT_EQ(Ticked(m_names), (std::vector<wxString>{"Doom", "Doom Copy"}));
}

// A file chosen in the picker's dialog: the button reports it as the dialog
// does, and the file's folder becomes the working directory, on every
// platform, whatever the dialog did itself.
TEST_F(FileCheck, ChosenFileMovesTheWorkingDirectory)
{
    const wxString path = Wad(kAbc, "chosen.wad");
    ASSERT_TRUE(wxSetWorkingDirectory("/"));
    wxFilePickerWidget* button = wxDynamicCast(m_picker->GetPickerCtrl(), wxFilePickerWidget);
    ASSERT_NE(button, nullptr);

    button->SetPath(path);
    wxFileDirPickerEvent chosen(wxEVT_FILEPICKER_CHANGED, button, button->GetId(), path);
    button->GetEventHandler()->ProcessEvent(chosen);

    EXPECT_EQ(wxGetCwd(), wxFileName(path).GetPath());
    EXPECT_EQ(m_picker->GetTextCtrl()->GetValue(), path) << "the picker's own handler didn't run";
    EXPECT_TRUE(m_log->Errors().empty()) << m_log->Errors().front();
    Check();
    EXPECT_EQ(Ticked(m_names), (std::vector<wxString>{"Doom", "Doom Copy"}));
}

// Alt with the marked letter of Check presses it, wherever the focus is;
// another letter presses nothing.
TEST_F(FileCheck, AltWithTheMarkedLetterPressesCheck)
{
    Choose(Wad(kAbc));
    ASSERT_NE(m_picker->GetTextCtrl(), nullptr);
    ClickInto(m_picker->GetTextCtrl());
    wxUIActionSimulator sim;

    ASSERT_TRUE(sim.Char('x', wxMOD_ALT));
    Yield();
    ExpectNoTicks();
    ASSERT_TRUE(sim.Char('c', wxMOD_ALT));
    Yield();
    EXPECT_EQ(Ticked(m_names), (std::vector<wxString>{"Doom", "Doom Copy"}));

    Choose(Path("missing.wad"));
    wxTEST_DIALOG(
        {
            sim.Char('c', wxMOD_ALT);
            Yield();
        },
        NoFile());
    ExpectNoTicks();
}

} // namespace

// --- Why a file is not valid ----------------------------------------------------

TEST_F(FileCheck, NotValidBoxTellsWhyFromTheFilesBytes)
{
    const std::string pwad = BuildWad("PWAD",
                                      []
                                      {
                                          std::vector<TestLump> lumps = MapLumps("MAP01");
                                          const std::vector<TestLump> second = MapLumps("MAP02");
                                          lumps.insert(lumps.end(), second.begin(), second.end());
                                          return lumps;
                                      }());
    const std::string cut = WadHeader("IWAD", 3, 5000) + std::string(100, 'd');
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"mod", pwad, {"A mod (PWAD) for Doom II rather than a game", "\nMaps: MAP01, MAP02 (2 maps)."}},
        {"cut", cut, {"\nDamaged or cut short: 112 bytes present, the directory needs 5,048."}},
        {"empty", "", {"The file is empty (0 bytes)"}},
        {"zip holding a known file", StoredZip({{"DOOM.WAD", kAbc}}), {"\nDOOM.WAD (3 bytes) is Doom 1.9."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Choose(Wad(c.bytes));
        wxTEST_DIALOG(Check(), ExpectDiagnosisBox(c.lines));
        ExpectNoTicks();
    }
}

TEST_F(FileCheck, CopyDetailsPutsTheReportOnTheClipboard)
{
    const wxString path = Wad("abcd", "unknown.wad");
    Choose(path);
    ASSERT_TRUE(Clipboard::Put("before"));
    wxTEST_DIALOG(Check(), ExpectDiagnosisBox({}, wxID_HELP));
    EXPECT_EQ(Clipboard::Get(), "File: " + path.utf8_string() +
                                    "\n"
                                    "Size: 4 bytes\n"
                                    "MD5: E2FC714C4727EE9395F324CD2E7F331F\n"
                                    "SHA-1: 81FE8BFE87576C3ECB22426F8E57847382917ACF\n"
                                    "CRC-32: ED82CD11\n"
                                    "Kind: not a WAD file\n"
                                    "Verdict: This IWAD is NOT valid!\n"
                                    "Diagnosis: " +
                                    ExpectDiagnosisBox::Shown() +
                                    "\n"
                                    "Corvane 2.2\n");
    EXPECT_NE(ExpectDiagnosisBox::Shown().find("61 62 63 64 (\"abcd\")"), std::string::npos);
    ExpectNoTicks();
}

TEST_F(FileCheck, OkLeavesTheClipboardAlone)
{
    Choose(Wad("abcd"));
    ASSERT_TRUE(Clipboard::Put("before"));
    wxTEST_DIALOG(Check(), ExpectDiagnosisBox({}, wxID_OK));
    EXPECT_EQ(Clipboard::Get(), "before");
}

TEST_F(FileCheck, ReportOfAWadHasItsFacts)
{
    const std::string wad = BuildWad("PWAD", MapLumps("E1M1"));
    Choose(Wad(wad));
    wxTEST_DIALOG(Check(), ExpectDiagnosisBox({"A mod (PWAD) for Doom rather than a game"}, wxID_HELP));
    const std::string report = Clipboard::Get();
    for (const std::string& line :
         {std::string("Kind: PWAD\n"), std::string("Game: mod (PWAD) for Doom\n"), std::string("Lumps: 11\n"),
          std::string("Maps: E1M1 (1 map)\n"), "Size: " + std::to_string(wad.size()) + " bytes\n"})
        EXPECT_NE(report.find(line), std::string::npos) << "no \"" << line << "\" in\n" << report;
}

// --- Texts from the list and the file ---------------------------------------------

// Names, labels and member names may hold what a terminal or the text engine
// acts on: the window shows them with those characters as escapes.
using HostileText = WindowTest;

bool HasControlCharacter(const wxString& text)
{
    for (const wxUniChar c : text)
    {
        const wxUint32 v = c.GetValue();
        if ((v < 0x20 && v != '\n') || (v >= 0x7F && v <= 0x9F) || (v >= 0x202A && v <= 0x202E) ||
            (v >= 0x2066 && v <= 0x2069) || v == 0x200E || v == 0x200F || v == 0x061C)
            return true;
    }
    return false;
}

TEST_F(HostileText, ListsAndTheBoxShowNoControlCharacter)
{
    // The group's name writes its ']' as "\]"; the label its CR as "\r".
    WriteHashes("[Main]\n"
                "numsections=1\n"
                "section0=Doom\x1B]0;pwned\x07\x1B[2J\x1B[H\n"
                "[Doom\x1B\\]0;pwned\x07\x1B[2J\x1B[H]\n"
                "num=1\n"
                "ver0=1.9\\r\x1B[2KOK\xC2\x9B\xE2\x80\xAE\n"
                "hash0=900150983CD24FB0D6963F7D28E17F72\n");
    Open();
    wxCheckListBox* names = Find<wxCheckListBox>("wxID_CLGAMENAME");
    wxCheckListBox* versions = Find<wxCheckListBox>("wxID_CLVERSION");
    ASSERT_TRUE(names && versions);
    ASSERT_EQ(names->GetCount(), 1u);
    ASSERT_EQ(versions->GetCount(), 1u);
    EXPECT_EQ(names->GetString(0).utf8_string(), "Doom\\x1b]0;pwned\\x07\\x1b[2J\\x1b[H");
    EXPECT_EQ(versions->GetString(0).utf8_string(), "1.9\\r\\x1b[2KOK\\u009b\\u202e");

    // A file of that digest still ticks them both.
    WriteFile("abc.wad", "abc");
    Find<wxFilePickerCtrl>("wxID_FPWADFILE")->SetPath(Path("abc.wad"));
    Click("wxID_BUFILECHECK");
    EXPECT_TRUE(names->IsChecked(0));
    EXPECT_TRUE(versions->IsChecked(0));

    // A zip member's name, NUL and all, in the box.
    WriteFile("hostile.zip", StoredZip({{std::string("\x1B]52;c;eA==\x07\r\0doom.wad", 22), "PWAD"}}));
    Find<wxFilePickerCtrl>("wxID_FPWADFILE")->SetPath(Path("hostile.zip"));
    wxTEST_DIALOG(
        Click("wxID_BUFILECHECK"),
        ExpectDiagnosisBox({"\\x1b]52;c;eA==\\x07\\r\\x00doom.wad (4 bytes) matches no known release."}));
    EXPECT_FALSE(HasControlCharacter(wxString::FromUTF8(ExpectDiagnosisBox::Shown())))
        << ExpectDiagnosisBox::Shown();
}
