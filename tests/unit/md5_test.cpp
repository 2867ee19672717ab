#include "md5.h"
#include "md5_support.h"
#include "read_hook.h"
#include "rfc1321_suite.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

const char* const kEmptyDigest = "D41D8CD98F00B204E9800998ECF8427E";
const size_t kBlock = 16384;

class Md5Files : public ::testing::Test
{
protected:
    TempDir dir;
};

// ---------------------------------------------------------------------------
// RFC 1321's own suite

TEST(Md5Rfc1321, SuiteAsTexts)
{
    for (const Rfc1321Case& c : kRfc1321Suite)
    {
        SCOPED_TRACE(c.message);
        // An empty text has nothing to digest: the empty string, not the
        // digest of empty input.
        const wxString expected = *c.message ? c.digest : "";
        EXPECT_EQ(wxMD5::GetTextDigest(c.message), expected);
        wxMD5 md5{wxString(c.message)};
        EXPECT_EQ(md5.GetDigest(), expected);
    }
}

TEST_F(Md5Files, Rfc1321SuiteAsFiles)
{
    int n = 0;
    for (const Rfc1321Case& c : kRfc1321Suite)
    {
        SCOPED_TRACE(c.message);
        const std::string path = dir.Write("rfc" + std::to_string(n++), c.message);
        EXPECT_EQ(wxMD5::GetFileDigest(FileNameOf(path)), c.digest);
    }
}

// ---------------------------------------------------------------------------
// Files against the oracle

// Around the padding boundaries (55/56/57, 63/64/65, 119/120, 128) and the
// read size (16383/16384/16385, 32768).
TEST_F(Md5Files, SizesAroundBlockAndReadBoundaries)
{
    const size_t sizes[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 16383, 16384, 16385, 32768};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        const std::string bytes = RandomBytes(size, static_cast<uint32_t>(size) + 1);
        const std::string path = dir.Write("sized", bytes);
        EXPECT_EQ(wxMD5::GetFileDigest(FileNameOf(path)), OracleMd5(bytes));
    }
}

// Reads of 16384 bytes into one buffer until a read delivers nothing: a file
// that is a multiple of the block still ends with an empty read, and one
// byte more takes a read of its own.
TEST_F(Md5Files, ReadsWholeBlocksThenOneEmptyRead)
{
    struct Case
    {
        size_t size;
        std::vector<ssize_t> reads;
    };
    const Case cases[] = {
        {0, {0}},
        {100, {100, 0}},
        {kBlock, {kBlock, 0}},
        {kBlock + 1, {kBlock, 1, 0}},
        {2 * kBlock, {kBlock, kBlock, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string bytes = RandomBytes(c.size, 7);
        const std::string path = dir.Write("blocks", bytes);
        ReadPlan plan(path);
        EXPECT_EQ(wxMD5::GetFileDigest(FileNameOf(path)), OracleMd5(bytes));
        EXPECT_EQ(plan.Asked(), std::vector<size_t>(c.reads.size(), kBlock));
        EXPECT_EQ(plan.Results(), c.reads);
    }
}

// Short reads cut the file into pieces of random sizes, so the digest gets
// fed from every offset within a 64-byte block: it must not depend on where
// the pieces end.
TEST_F(Md5Files, RandomLengthsWithRandomSplits)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<size_t> length(0, 3 * kBlock + 200);
    for (int round = 0; round < 40; ++round)
    {
        const size_t size = length(rng);
        const std::string bytes = RandomBytes(size, rng());
        const std::string path = dir.Write("split", bytes);
        // Mostly small pieces, sometimes a whole read, so that buffered
        // leftovers meet whole blocks hashed in place.
        const int small = round % 3 == 0 ? 3 : round % 3 == 1 ? 70 : 200;
        std::uniform_int_distribution<size_t> piece(1, static_cast<size_t>(small));
        ReadPlan plan(path);
        plan.limit = [&](size_t, size_t asked) { return rng() % 8 == 0 ? asked : piece(rng); };
        const wxString digest = wxMD5::GetFileDigest(FileNameOf(path));
        SCOPED_TRACE(::testing::Message() << "size " << size << ", " << plan.calls.size() << " reads");
        EXPECT_EQ(digest, OracleMd5(bytes));
    }
}

// Past 4 GiB neither the byte count nor the bit count (past 512 MiB) fits 32
// bits. The file is sparse: only its last bytes take room on disk.
TEST_F(Md5Files, SparseFileBeyond4GiB)
{
    const uint64_t zeros = (uint64_t(1) << 32) + 4097;
    const std::string tail = "the end of a file past 4 GiB";
    const std::string path = dir.Path("sparse");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fseeko(f, static_cast<off_t>(zeros), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), f), tail.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    EXPECT_EQ(wxMD5::GetFileDigest(FileNameOf(path)), OracleMd5OfZerosThen(zeros, tail));
}

// ---------------------------------------------------------------------------
// Text input: bytes from characters

// Switches LC_CTYPE to a Latin-1 locale for the scope, built into a temporary
// folder when the system has none.
class Latin1Locale
{
public:
    Latin1Locale() : m_before(std::setlocale(LC_CTYPE, nullptr))
    {
        if (const char* locpath = std::getenv("LOCPATH"))
            m_locpath = locpath;
        const char* const name = "en_US.ISO-8859-1";
        if (std::setlocale(LC_CTYPE, name) != nullptr)
            return;
        const std::string command =
            "localedef -c -i en_US -f ISO-8859-1 '" + m_dir.Path(name) + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
        {
            m_why = "no Latin-1 locale, and localedef can't make one (the locales package brings it)";
            return;
        }
        setenv("LOCPATH", m_dir.Path("").c_str(), 1);
        if (std::setlocale(LC_CTYPE, name) == nullptr)
            m_why = "the Latin-1 locale made by localedef can't be loaded";
    }
    ~Latin1Locale()
    {
        std::setlocale(LC_CTYPE, m_before.c_str());
        if (m_locpath.empty())
            unsetenv("LOCPATH");
        else
            setenv("LOCPATH", m_locpath.c_str(), 1);
    }
    // Empty when the locale is in force.
    const std::string& Why() const { return m_why; }

private:
    std::string m_before;
    std::string m_locpath;
    TempDir m_dir;
    std::string m_why;
};

struct TextCase
{
    const char* what;
    wxString text;
    std::string bytes; // what gets digested
};

void ExpectTextDigests(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wxMD5::GetTextDigest(c.text), OracleMd5(c.bytes));
    }
}

std::string Ascii1To127()
{
    std::string s;
    for (int c = 1; c < 128; ++c)
        s += static_cast<char>(c);
    return s;
}

// The unit tests run in the C locale, whose narrow encoding is ASCII: no
// other character has a single byte there. CJK and emoji have none in any
// single-byte encoding.
TEST(Md5Text, AsciiAsIsOthersAsQuestionMarkInTheCLocale)
{
    ExpectTextDigests({
        {"abc", "abc", "abc"},
        {"every ASCII character but NUL", wxString(Ascii1To127()), Ascii1To127()},
        {"CJK", wxString(L"x\u4E2Dy"), "x?y"},
        {"outside the BMP", wxString(L"a\U0001F600b"), "a?b"},
        {"Latin-1 letter", wxString(L"caf\u00E9"), "caf?"},
    });
}

TEST(Md5Text, NulEndsTheBytes)
{
    ExpectTextDigests({
        {"NUL in the middle", wxString(L"ab\0cd", 5), "ab"},
        {"NUL after a character with no byte", wxString(L"\u4E2D\0x", 3), "?"},
    });
    // The text is not empty, so there is something to digest: the empty input.
    EXPECT_EQ(wxMD5::GetTextDigest(wxString(L"\0abc", 4)), kEmptyDigest);
}

TEST(Md5Text, NonAsciiGoesThroughTheNarrowEncoding)
{
    Latin1Locale latin1;
    if (!latin1.Why().empty())
        GTEST_SKIP() << latin1.Why();
    ExpectTextDigests({
        {"Latin-1 letters", wxString(L"Gr\u00FC\u00DFe \u00FF"),
         "Gr\xFC\xDF"
         "e \xFF"},
        {"not in Latin-1", wxString(L"5 \u20AC"), "5 ?"},
    });
}

// ---------------------------------------------------------------------------
// Nothing to digest

TEST(Md5Empty, EmptyTextAndDefaultObjectGiveTheEmptyString)
{
    wxMD5 unset;
    EXPECT_EQ(unset.GetDigest(), "");
    EXPECT_EQ(unset.GetDigest(true), "");
    wxMD5 empty{wxString()};
    EXPECT_EQ(empty.GetDigest(), "");
    EXPECT_EQ(wxMD5::GetTextDigest(""), "");
    // Nothing was held: text given later is digested.
    unset.SetText("abc");
    EXPECT_EQ(unset.GetDigest(), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(Md5Files, EmptyFileGivesTheDigestOfEmptyInput)
{
    const std::string path = dir.Write("empty", "");
    EXPECT_EQ(wxMD5::GetFileDigest(FileNameOf(path)), kEmptyDigest);
}

TEST_F(Md5Files, MissingFileOrDirectoryGivesNothingUntilAFileIsThere)
{
    struct Case
    {
        const char* what;
        bool makeDirectory;
    };
    for (const Case& c : {Case{"missing", false}, Case{"directory", true}})
    {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path(c.what);
        if (c.makeDirectory)
        {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
        wxMD5 md5(FileNameOf(path));
        EXPECT_EQ(md5.GetDigest(), "");
        EXPECT_EQ(md5.GetDigest(true), "");

        if (c.makeDirectory)
        {
            ASSERT_EQ(rmdir(path.c_str()), 0);
        }
        dir.Write(c.what, "abc");
        EXPECT_EQ(md5.GetDigest(), "900150983CD24FB0D6963F7D28E17F72");
    }
}

// ---------------------------------------------------------------------------
// The held digest and the setters

TEST_F(Md5Files, HeldDigestIsReturnedWithoutReadingAgain)
{
    const std::string path = dir.Write("held", "abc");
    wxMD5 md5(FileNameOf(path));
    ASSERT_EQ(md5.GetDigest(), "900150983CD24FB0D6963F7D28E17F72");

    dir.Write("held", "changed");
    {
        ReadPlan plan(path);
        EXPECT_EQ(md5.GetDigest(true), "900150983CD24FB0D6963F7D28E17F72");
        EXPECT_TRUE(plan.calls.empty());
    }
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(md5.GetDigest(), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(Md5Files, SettersSwitchInputAndDropTheHeldDigest)
{
    const std::string path = dir.Write("input", "a");
    const wxString fileA = "0CC175B9C0F1B6A831C399E269772661";
    const wxString textAbc = "900150983CD24FB0D6963F7D28E17F72";
    const wxString textDigest = "F96B697D7CB7938D525A2F31AAF161D0";

    wxMD5 md5{wxString("abc")};
    EXPECT_EQ(md5.GetDigest(), textAbc);
    md5.SetFile(FileNameOf(path));
    EXPECT_EQ(md5.GetDigest(), fileA);
    md5.SetText("message digest");
    EXPECT_EQ(md5.GetDigest(), textDigest);

    // Each setter drops what was held, even for the same input: the file is
    // read afresh.
    dir.Write("input", "abc");
    md5.SetFile(FileNameOf(path));
    EXPECT_EQ(md5.GetDigest(), textAbc);
    dir.Write("input", "a");
    md5.SetFile(FileNameOf(path));
    EXPECT_EQ(md5.GetDigest(), fileA);

    // And a text after a file, from an object made with a file.
    wxMD5 fromFile(FileNameOf(path));
    EXPECT_EQ(fromFile.GetDigest(), fileA);
    fromFile.SetText("abc");
    EXPECT_EQ(fromFile.GetDigest(), textAbc);
}

// ---------------------------------------------------------------------------
// Files that can't be read

TEST_F(Md5Files, FileThatCannotBeOpenedGivesTheDigestOfEmptyInput)
{
    const std::string path = dir.Write("locked", "abc");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    if (access(path.c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user can read a file without read permission (running as root?), so no "
                        "unopenable file can be made; run the tests as another user to cover it";
    wxLogNull quiet; // wxFile logs the failed open
    wxMD5 md5(FileNameOf(path));
    EXPECT_EQ(md5.GetDigest(true), kEmptyDigest);
    // That digest is held like any other.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(md5.GetDigest(), kEmptyDigest);
}

// A read that fails stops the loop at once and leaves nothing held: the empty
// string tells the caller that there is no digest, and the next call reads
// the file again.
TEST_F(Md5Files, ReadFailingPartWayGivesNothingAndHoldsNothing)
{
    // 2 full reads, 1 short, then the empty one: index 3.
    const std::string bytes = RandomBytes(2 * kBlock + 500, 11);
    const std::string path = dir.Write("faulty", bytes);
    for (bool processEvents : {false, true})
    {
        for (long failAt : {0L, 1L, 2L, 3L})
        {
            SCOPED_TRACE(::testing::Message() << "read " << failAt << " fails, events " << processEvents);
            wxMD5 md5(FileNameOf(path));
            {
                wxLogNull quiet; // wxFile logs the failed read
                ReadPlan plan(path);
                plan.failAt = failAt;
                EXPECT_EQ(md5.GetDigest(processEvents), "");
                EXPECT_EQ(plan.calls.size(), static_cast<size_t>(failAt) + 1);
            }
            EXPECT_EQ(md5.GetDigest(processEvents), OracleMd5(bytes));
        }
    }
}

// ---------------------------------------------------------------------------
// The event loop during a read

// Each read queues an event; the next read (or the return) finds out whether
// it was handled in between, i.e. whether the event loop ran.
TEST_F(Md5Files, EventLoopRunsAfterEveryReadOnlyWhenAsked)
{
    wxAppConsole* const app = wxAppConsole::GetInstance();
    ASSERT_NE(app, nullptr);
    const std::string bytes = RandomBytes(3 * kBlock + 10, 5);
    const std::string path = dir.Write("events", bytes);

    for (bool processEvents : {true, false})
    {
        SCOPED_TRACE(processEvents ? "with events" : "without events");
        std::vector<bool> handled;
        std::vector<bool> handledByNextRead;
        ReadPlan plan(path);
        plan.onRead = [&, app](size_t index)
        {
            if (index > 0)
                handledByNextRead.push_back(handled[index - 1]);
            handled.push_back(false);
            app->CallAfter([&handled, index] { handled[index] = true; });
        };
        const wxString digest = wxMD5(FileNameOf(path)).GetDigest(processEvents);
        EXPECT_EQ(digest, OracleMd5(bytes));
        ASSERT_EQ(handled.size(), 5u); // 3 full reads, 1 short, the empty one
        EXPECT_EQ(handledByNextRead, std::vector<bool>(4, processEvents));
        // The yield follows the last, empty read too.
        EXPECT_EQ(handled.back(), processEvents);

        app->ProcessPendingEvents();
        EXPECT_EQ(handled, std::vector<bool>(5, true));
    }
}

TEST_F(Md5Files, ProcessingEventsGivesTheSameDigest)
{
    for (size_t size : {size_t(0), size_t(1000), 2 * kBlock + 3})
    {
        SCOPED_TRACE(size);
        const std::string path = dir.Write("same", RandomBytes(size, 3));
        const wxString quiet = wxMD5(FileNameOf(path)).GetDigest(false);
        EXPECT_EQ(wxMD5(FileNameOf(path)).GetDigest(true), quiet);
        EXPECT_EQ(quiet.length(), 32u);
    }
}

} // namespace
