// The work over many files that the CLI runs and the game-files window posts
// to: a request's news in order (started, listed, its results in the files'
// order, finished), each name of a file once and the file read once, no more results
// made ahead than the pool's window while the sink is slow, and the one stop
// from any side: a stop, the requests waiting dropped, the sink saying stop.
// Also built with ThreadSanitizer (scripts/test.sh).

#include "digest.h"
#include "file_work.h"
#include "hash_list.h"
#include "memory_source.h"
#ifndef _WIN32
#include "read_hook.h"
#endif
#include "temp_dir.h"
#include "wad_builder.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string Md5Hex(const std::string& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    return ReadDigests(source, Digests::Md5).md5.utf8_string();
}

std::shared_ptr<const Catalogue> TestCatalogue(const std::string& md5 = std::string())
{
    const std::string ini =
        "[Main]\nnumsections=1\nsection0=Test\n[Test]\nnum=1\nver0=1.0\nhash0=" + md5 + "\n";
    wxMemoryInputStream stream(ini.data(), ini.size());
    HashList list = ReadHashList(stream);
    EXPECT_EQ(list.result, HashList::Loaded);
    return Catalogue::Make(std::move(list.games));
}

// Records what the work says, as one line an event: "started 1", "listed 1:
// 3 files", "a.wad NOT VALID", "finished 1"; every event of a request on one
// thread. gate, when set, holds each call of Judged until it returns.
class Recorder : public FileSink
{
public:
    void Started(size_t serial, const FileRequest&) override
    {
        Note(serial, "started " + std::to_string(serial));
    }
    void Listed(size_t serial, FileListing listing) override
    {
        std::string line =
            "listed " + std::to_string(serial) + ": " + std::to_string(listing.files) + " files";
        for (const FileList::Error& error : listing.errors)
            line += ", error " + error.path.filename().u8string();
        Note(serial, line);
    }
    bool Judged(size_t serial, FileBatch batch) override
    {
        if (gate)
            gate();
        std::lock_guard<std::mutex> lock(m_mutex);
        ++batches;
        files += batch.files;
        for (const FileFound& found : batch.found)
            m_lines.push_back(found.result.path.filename().u8string() + " " +
                              StatusWord(found.result.id.verdict) +
                              (found.where.empty() ? "" : " in " + found.where.utf8_string()));
        if (batch.found.empty() && batch.files == 0 && !batch.current.empty())
            waits.push_back(batch.current.filename().u8string());
        CheckThread(serial);
        return ++m_judged != stopAfter;
    }
    void Finished(size_t serial, bool stopped) override
    {
        Note(serial, "finished " + std::to_string(serial) + (stopped ? " stopped" : ""));
        m_ended.notify_all();
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Until the request has finished.
    void WaitFor(size_t serial)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::string end = "finished " + std::to_string(serial);
        m_ended.wait(lock,
                     [&]
                     {
                         for (const std::string& line : m_lines)
                             if (line.compare(0, end.size(), end) == 0)
                                 return true;
                         return false;
                     });
    }

    std::function<void()> gate;
    size_t stopAfter = 0; // Judged says stop on this call (from 1); 0: never
    size_t batches = 0;
    size_t files = 0;
    std::vector<std::string> waits; // the file being read, of each batch that only tells the progress
    bool oneThread = true;          // each request's events came on one thread

private:
    void Note(size_t serial, const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        CheckThread(serial);
    }
    void CheckThread(size_t serial)
    {
        if (m_threads.size() < serial)
            m_threads.resize(serial, std::thread::id());
        if (m_threads[serial - 1] == std::thread::id())
            m_threads[serial - 1] = std::this_thread::get_id();
        oneThread = oneThread && m_threads[serial - 1] == std::this_thread::get_id();
    }

    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<std::string> m_lines;
    std::vector<std::thread::id> m_threads;
    size_t m_judged = 0;
};

} // namespace

// One request, run on the caller's thread: the news in order; each file once
// however many paths lead to it; a file found in a folder listed only when it
// may be a game's (every file with all); one named always; what can't be
// listed said in the listing.
TEST(FileWork, RunsARequestAndListsEachFileOnceInOrder)
{
    TempDir dir;
    const std::string wad = BuildWad("IWAD", MapLumps("MAP01"));
    fs::create_directory(fs::u8path(dir.Path("tree")));
    dir.Write("tree/a.wad", wad);
    dir.Write("tree/b.wad", wad.substr(0, wad.size() / 2));
    dir.Write("tree/notes.txt", "text");
    dir.Write("named.txt", "text");
    struct Case
    {
        bool all;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {false,
         {"started 1", "listed 1: 4 files, error missing.wad", "a.wad NOT VALID in here",
          "b.wad NOT VALID in here", "named.txt NOT A WAD in here", "finished 1"}},
        {true,
         {"started 1", "listed 1: 4 files, error missing.wad", "a.wad NOT VALID in here",
          "b.wad NOT VALID in here", "notes.txt NOT A WAD in here", "named.txt NOT A WAD in here",
          "finished 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.all ? "every file" : "game files");
        Recorder sink;
        FileWorkOptions options;
        options.all = c.all;
        options.jobs = 3;
        FileWork work(TestCatalogue(), options, sink);
        FileRequest request;
        // The tree, a file in it again by another path, a named file, one
        // that isn't there.
        request.paths = {fs::u8path(dir.Path("tree")), fs::u8path(dir.Path("tree/../tree/a.wad")),
                         fs::u8path(dir.Path("named.txt")), fs::u8path(dir.Path("missing.wad"))};
        request.where = "here";
        work.Run(std::move(request));
        EXPECT_EQ(sink.Lines(), c.lines);
        EXPECT_EQ(sink.files, 4u) << "every file listed is judged once";
        EXPECT_TRUE(sink.oneThread);
    }
}

// Every name of a file is a result of its own, judged under that name as
// engines go by it (here one name engines take for another game); the
// file's bytes are read once, and one name met twice is one result.
TEST(FileWork, EachNameIsJudgedUnderItAndTheFileIsReadOnce)
{
    TempDir dir;
    const std::string wad = BuildWad(
        "IWAD", Join({EngineStartLumps(), Doom2TitleMusic(), Maps(Numbered(1, 32)), Named({"FREEDOOM"})}));
    const std::string path = dir.Write("freedoom2.wad", wad);
    std::error_code ec;
    fs::create_hard_link(fs::u8path(path), fs::u8path(dir.Path("doom.wad")), ec);
    ASSERT_FALSE(ec) << ec.message();
    struct Sink : FileSink
    {
        bool Judged(size_t, FileBatch batch) override
        {
            files += batch.files;
            bytes = batch.bytes;
            for (FileFound& found : batch.found)
                results.push_back(std::move(found.result));
            return true;
        }
        void Listed(size_t, FileListing listing) override
        {
            listed = listing.files;
            listedBytes = listing.bytes;
        }
        std::vector<FileResult> results;
        size_t files = 0, listed = 0;
        uint64_t bytes = 0, listedBytes = 0;
    } sink;
    FileWork work(TestCatalogue(Md5Hex(wad)), FileWorkOptions(), sink);
    FileRequest request;
    request.paths = {fs::u8path(path), fs::u8path(dir.Path("doom.wad")),
                     fs::u8path(dir.Path("./freedoom2.wad"))};
    work.Run(std::move(request));

    ASSERT_EQ(sink.results.size(), 2u);
    EXPECT_EQ(sink.results[0].path.filename().u8string(), "freedoom2.wad");
    EXPECT_EQ(sink.results[1].path.filename().u8string(), "doom.wad");
    EXPECT_EQ((std::vector<size_t>{sink.listed, sink.files}), (std::vector<size_t>{2, 2}));
    // Read once where the system tells the two names for one file (under
    // Wine a hard link has an identity of its own, and is read again).
    FileList both;
    both.Add(fs::u8path(path));
    both.Add(fs::u8path(dir.Path("doom.wad")));
    ASSERT_EQ(both.Entries().size(), 2u);
#ifndef _WIN32
    EXPECT_EQ(both.Entries()[1].sameAs, 0);
#endif
    const uint64_t read = both.Entries()[1].sameAs == 0 ? wad.size() : 2 * wad.size();
    EXPECT_EQ((std::vector<uint64_t>{sink.listedBytes, sink.bytes}), (std::vector<uint64_t>{read, read}));
    for (const FileResult& r : sink.results)
    {
        EXPECT_EQ(r.id.verdict, Verdict::Known);
        EXPECT_EQ(r.id.digests.md5, sink.results[0].id.digests.md5);
        ASSERT_EQ(r.id.engines.each.size(), 3u);
    }
    // Under its own name every engine plays it; as doom.wad Chocolate and
    // Crispy take it for Doom, whose title music it hasn't.
    EXPECT_TRUE(sink.results[0].id.engines.fail.empty());
    EXPECT_EQ(sink.results[1].id.engines.fail.size(), 2u);
    EXPECT_EQ(sink.results[1].id.engines.each[0].outcome, EngineRun::Refuses);
    EXPECT_EQ(sink.results[1].id.engines.each[2].outcome, EngineRun::Plays);
}

// A known file is known through the work as through the check; the
// catalogue the work was given outlives whoever made it.
TEST(FileWork, JudgesOnTheCatalogueItWasGiven)
{
    TempDir dir;
    const std::string wad = BuildWad("IWAD", MapLumps("MAP01"));
    const std::string path = dir.Write("known.wad", wad);
    std::shared_ptr<const Catalogue> catalogue = TestCatalogue(Md5Hex(wad));
    Recorder sink;
    FileWork work(catalogue, FileWorkOptions(), sink);
    catalogue.reset();
    FileRequest request;
    request.paths = {fs::u8path(path)};
    work.Run(std::move(request));
    EXPECT_EQ(sink.Lines(),
              (std::vector<std::string>{"started 1", "listed 1: 1 files", "known.wad OK", "finished 1"}));
}

// Requests posted run on the work's thread one after the other, each whole;
// a search while a search is in hand or waits is dropped; Stop ends the one
// in hand, drops those waiting, and a request posted after it runs.
TEST(FileWork, PostedRequestsRunInTurnAndStopEndsThem)
{
    TempDir dir;
    dir.Write("a.wad", BuildWad("PWAD", MapLumps("MAP01")));
    Recorder sink;
    FileWorkOptions options;
    options.batchEvery = std::chrono::milliseconds(50);
    FileWork work(TestCatalogue(), options, sink);

    // A search whose places take until the test lets them be found.
    std::mutex mutex;
    std::condition_variable cv;
    bool searching = false, release = false;
    FileRequest search;
    search.places = [&]
    {
        std::unique_lock<std::mutex> lock(mutex);
        searching = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        SearchPlace place;
        place.folder = fs::u8path(dir.Path(""));
        place.shown = "the place";
        SearchPlace missing;
        missing.folder = fs::u8path(dir.Path("not-there"));
        return std::vector<SearchPlace>{place, missing};
    };
    FileRequest files;
    files.paths = {fs::u8path(dir.Path("a.wad"))};

    ASSERT_EQ(work.Post(search), 1u);
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return searching; });
    }
    EXPECT_EQ(work.Post(search), 0u) << "a search while one is in hand";
    EXPECT_EQ(work.Post(files), 2u);
    EXPECT_EQ(work.Post(search), 0u) << "a search while one waits";
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    sink.WaitFor(2);
    EXPECT_EQ(sink.Lines(),
              (std::vector<std::string>{"started 1", "listed 1: 1 files", "a.wad NOT VALID in the place",
                                        "finished 1", "started 2", "listed 2: 1 files", "a.wad NOT VALID",
                                        "finished 2"}));

    // Stopped while its places are found: the search ends with nothing, the
    // request waiting behind it never starts, and one given after runs.
    searching = release = false;
    const size_t third = work.Post(search);
    ASSERT_EQ(third, 3u);
    ASSERT_EQ(work.Post(files), 4u);
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return searching; });
    }
    EXPECT_EQ(work.Stop(), 1u) << "the request waiting is dropped";
    EXPECT_EQ(work.Post(search), 5u) << "a search after a stopped one";
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    sink.WaitFor(5);
    const std::vector<std::string> lines = sink.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.end()),
              (std::vector<std::string>{"started 3", "listed 3: 0 files", "finished 3 stopped", "started 5",
                                        "listed 5: 1 files", "a.wad NOT VALID in the place", "finished 5"}));
    EXPECT_TRUE(sink.oneThread);
}

// The sink saying stop (output that can't be written) ends the request: no
// further batch comes, and it finishes stopped.
TEST(FileWork, TheSinkCanStopIt)
{
    TempDir dir;
    const std::string wad = BuildWad("PWAD", MapLumps("MAP01"));
    for (const char* name : {"a.wad", "b.wad", "c.wad", "d.wad"})
        dir.Write(name, wad);
    Recorder sink;
    sink.stopAfter = 2;
    FileWork work(TestCatalogue(), FileWorkOptions(), sink);
    FileRequest request;
    request.paths = {fs::u8path(dir.Path(""))};
    work.Run(std::move(request));
    EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"started 1", "listed 1: 4 files", "a.wad NOT VALID",
                                                      "b.wad NOT VALID", "finished 1 stopped"}));
    EXPECT_EQ(sink.batches, 2u);
}

#ifndef _WIN32

// While the sink is slow, the threads make no more results ahead of it than
// the pool's window: the files are removed while the sink holds the first
// result, so that only those already judged are listed (Windows doesn't
// remove a file that is open).
TEST(FileWork, MakesNoMoreResultsAheadThanItsWindowWhileTheSinkIsSlow)
{
    TempDir dir;
    fs::create_directory(fs::u8path(dir.Path("tree")));
    const std::string wad = BuildWad("PWAD", MapLumps("MAP01"));
    const size_t count = 600;
    for (size_t i = 0; i < count; ++i)
        dir.Write("tree/" + std::to_string(10000 + i) + ".wad", wad);
    Recorder sink;
    bool first = true;
    sink.gate = [&]
    {
        if (!first)
            return;
        first = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        fs::remove_all(fs::u8path(dir.Path("tree")));
    };
    FileWorkOptions options;
    options.jobs = 2;
    FileWork work(TestCatalogue(), options, sink);
    FileRequest request;
    request.paths = {fs::u8path(dir.Path("tree"))};
    work.Run(std::move(request));
    const std::vector<std::string> lines = sink.Lines();
    ASSERT_GE(lines.size(), 4u);
    const size_t listed = lines.size() - 3; // started, listed, finished
    const size_t window = 256 + 4 * options.jobs;
    EXPECT_LE(listed, 1 + window) << "results made ahead of a sink that waits";
    EXPECT_EQ(sink.files, count) << "the files removed are judged all the same, and passed over";
}

// A file that takes long: the batches that come meanwhile say which file is
// being read, and a Stop from another thread ends its reading at the next
// block; nothing after it is handed on.
TEST(FileWork, AFileBeingReadTellsItsProgressAndStops)
{
    TempDir dir;
    const std::string big = dir.Write("a-big.wad", BuildWad("PWAD", {{"DATA", std::string(4 << 20, 'x')}}));
    dir.Write("b.wad", BuildWad("PWAD", MapLumps("MAP01")));
    std::atomic<bool> held{false};
    std::atomic<bool> stopped{false};
    ReadPlan plan(big);
    plan.onRead = [&](size_t read)
    {
        if (read != 8)
            return;
        held = true;
        while (!stopped)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    Recorder sink;
    FileWorkOptions options;
    options.jobs = 1;
    options.batchEvery = std::chrono::milliseconds(20);
    FileWork work(TestCatalogue(), options, sink);
    FileRequest request;
    request.paths = {fs::u8path(dir.Path(""))};
    ASSERT_EQ(work.Post(std::move(request)), 1u);
    while (!held)
        std::this_thread::yield();
    // Long enough for a batch or two that only tell the progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(work.Stop(), 0u);
    stopped = true;
    sink.WaitFor(1);
    EXPECT_EQ(sink.Lines(),
              (std::vector<std::string>{"started 1", "listed 1: 2 files", "finished 1 stopped"}));
    ASSERT_FALSE(sink.waits.empty());
    EXPECT_EQ(sink.waits.front(), "a-big.wad");
    // The read held was the digest's; none came after it (a 4 MiB file
    // takes some twenty).
    EXPECT_EQ(plan.calls.size(), 9u) << "the file was read on after the stop";
}

#endif
