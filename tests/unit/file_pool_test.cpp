// The pool that judges many files on a few threads: every result once and in
// the files' order whatever the threads' speeds, never more results waiting
// than its window, and a stop from either side that ends the work at once,
// a file being read included. Also built with ThreadSanitizer (scripts/test.sh).

#include "file_list.h"
#include "file_pool.h"
#include "hash_list.h"
#ifndef _WIN32
#include "read_hook.h"
#endif
#include "temp_dir.h"
#include "wad_builder.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A result that says which file it is for.
FileResult Numbered(size_t i)
{
    FileResult result;
    result.path = std::to_string(i);
    result.id.digests.bytes = i;
    return result;
}

TEST(FilePool, EveryResultOnceInOrderWithinTheWindow)
{
    struct Case
    {
        size_t files;
        unsigned jobs;
        bool slowConsumer; // the reader of the results lags, so the window fills
    };
    const Case cases[] = {{0, 4, false},    {1, 1, false},    {1, 8, false},
                          {2000, 1, false}, {2000, 3, false}, {2000, 8, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.files << " files, " << c.jobs << " jobs");
        std::atomic<size_t> handed{0};
        std::atomic<size_t> furthest{0}; // the most a file taken was ahead of those handed out
        FilePool pool(c.files, c.jobs,
                      [&](size_t i, const StopToken&, std::atomic<uint64_t>& bytesRead)
                      {
                          bytesRead += i;
                          const size_t ahead = i - handed.load();
                          size_t seen = furthest.load();
                          while (ahead > seen && !furthest.compare_exchange_weak(seen, ahead))
                          {
                          }
                          // Uneven speeds: later files often finish first.
                          if (i % 7 == 0)
                              std::this_thread::yield();
                          return Numbered(i);
                      });
        FileResult result;
        size_t count = 0;
        uint64_t bytes = 0;
        while (pool.Next(result))
        {
            ASSERT_EQ(result.path, std::to_string(count));
            bytes += count;
            handed = ++count;
            if (c.slowConsumer && count % 100 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(count, c.files);
        EXPECT_FALSE(pool.Next(result)) << "the end stays the end";
        EXPECT_EQ(pool.BytesDone(), bytes);
        EXPECT_LE(furthest.load(), pool.Window());
    }
}

// Stopped by the reader of the results, or by a third thread while the reader
// waits on a file that only ends when stopped: Next returns false, no further
// file is taken, and the pool's end waits for no file.
TEST(FilePool, StopEndsTheWorkFromEitherSide)
{
    for (const bool fromAnotherThread : {false, true})
    {
        SCOPED_TRACE(fromAnotherThread ? "stopped by another thread" : "stopped by the reader");
        std::atomic<size_t> taken{0};
        std::atomic<bool> sawStop{false};
        std::thread stopper;
        {
            FilePool pool(100000, 4,
                          [&](size_t i, const StopToken& stop, std::atomic<uint64_t>&)
                          {
                              ++taken;
                              if (i == 3) // a file that is read until the work stops
                              {
                                  while (!stop.Stopped())
                                      std::this_thread::yield();
                                  sawStop = true;
                              }
                              return Numbered(i);
                          });
            FileResult result;
            size_t count = 0;
            // Files are taken in order: once four are, the one that never
            // ends is being read.
            const auto stopOnceItIsRead = [&]
            {
                while (taken < 4)
                    std::this_thread::yield();
                pool.Stop();
            };
            if (fromAnotherThread)
                stopper = std::thread(stopOnceItIsRead);
            while (pool.Next(result))
            {
                EXPECT_EQ(result.path, std::to_string(count));
                if (++count == 2 && !fromAnotherThread)
                    stopOnceItIsRead();
            }
            EXPECT_TRUE(pool.Stopped());
            EXPECT_LE(count, 3u) << "results past the file that never ends";
            if (stopper.joinable())
                stopper.join();
        }
        EXPECT_TRUE(sawStop) << "the file being read saw the stop";
        const size_t takenAtEnd = taken;
        EXPECT_LT(takenAtEnd, 100000u);
    }
}

// Whatever waits on the pool hears from it while a file takes long: the
// progress of a run.
TEST(FilePool, CallsTheWaiterWhileAFileTakesLong)
{
    std::atomic<bool> release{false};
    FilePool pool(1, 1,
                  [&](size_t i, const StopToken& stop, std::atomic<uint64_t>&)
                  {
                      while (!release && !stop.Stopped())
                          std::this_thread::yield();
                      return Numbered(i);
                  });
    int calls = 0;
    FileResult result;
    ASSERT_TRUE(pool.Next(
        result,
        [&]
        {
            if (++calls == 3)
                release = true;
        },
        std::chrono::milliseconds(1)));
    EXPECT_GE(calls, 3); // and more while the file's thread comes round to its end
}

#ifndef _WIN32 // the read hook is the Linux build's

// The bytes done grow with each block read, not only when a file is done:
// the progress moves during one long file. The read hook holds the file's
// ninth read until the bytes done were looked at.
TEST(FilePool, BytesDoneMovesWithinALongFile)
{
    TempDir dir;
    const std::string path = dir.Write("big.wad", BuildWad("PWAD", {{"DATA", std::string(4 << 20, 'x')}}));
    const uint64_t size = std::filesystem::file_size(std::filesystem::u8path(path));
    const std::vector<GameEntry> games;
    const DigestIndex index(games);
    std::atomic<bool> holding{false}, released{false};
    ReadPlan plan(path);
    plan.onRead = [&](size_t read)
    {
        if (read != 8)
            return;
        holding = true;
        while (!released)
            std::this_thread::yield();
    };
    FilePool pool(1, 1,
                  [&](size_t, const StopToken& stop, std::atomic<uint64_t>& bytesRead) {
                      return Examine(std::filesystem::u8path(path), index, IdentifyOptions(), &stop, false,
                                     &bytesRead);
                  });
    uint64_t during = 0;
    FileResult result;
    ASSERT_TRUE(pool.Next(
        result,
        [&]
        {
            if (holding && !released)
            {
                during = pool.BytesDone();
                released = true;
            }
        },
        std::chrono::milliseconds(1)));
    EXPECT_TRUE(released) << "the hook held no read";
    EXPECT_GT(during, 0u);
    EXPECT_LT(during, size);
    EXPECT_EQ(pool.BytesDone(), size) << "each byte of the file once";
    EXPECT_EQ(result.id.digests.bytes, size);
}

#endif

// The real judge on real files: the walk names where each file was found, and
// a stop flag set while a file is read ends its reading (the result is then
// dropped, and its reading stopped short).
TEST(FilePool, JudgesAWalkedFolderAndStopsAFileBeingRead)
{
    TempDir dir;
    const std::string wad = BuildWad("IWAD", MapLumps("MAP01"));
    dir.Write("a.wad", wad);
    dir.Write("b.wad", wad.substr(0, wad.size() / 2));
    dir.Write("notes.txt", "text");
    dir.Write("big.wad", BuildWad("PWAD", {{"DATA", std::string(4 << 20, 'x')}}));
    const std::string ini = "[Main]\nnumsections=1\nsection0=Test\n[Test]\nnum=0\n";
    wxMemoryInputStream stream(ini.data(), ini.size());
    const HashList list = ReadHashList(stream);
    ASSERT_EQ(list.result, HashList::Loaded);
    const DigestIndex index(list.games);

    FileList files;
    files.Add(std::filesystem::u8path(dir.Path("")), "chosen folder");
    ASSERT_EQ(files.Entries().size(), 4u);
    for (const FileList::Entry& entry : files.Entries())
        EXPECT_EQ(entry.where, "chosen folder");

    FilePool pool(files.Entries().size(), 2,
                  [&](size_t i, const StopToken& stop, std::atomic<uint64_t>&)
                  { return Examine(files.Entries()[i].path, index, IdentifyOptions(), &stop); });
    std::vector<std::string> names;
    FileResult result;
    while (pool.Next(result))
        names.push_back(result.path.filename().u8string() + " " + StatusWord(result.id.verdict));
    EXPECT_EQ(names, (std::vector<std::string>{"a.wad NOT VALID", "b.wad NOT VALID", "big.wad NOT VALID",
                                               "notes.txt NOT A WAD"}));

    StopToken stopped;
    stopped.Stop();
    const FileResult cut = Examine(files.Entries()[2].path, index, IdentifyOptions(), &stopped);
    EXPECT_EQ(cut.id.verdict, Verdict::Unreadable);
    EXPECT_FALSE(cut.error.empty());
}

// Files removed while a run goes on, each just before its turn (the judge
// removes it, as another program might between the listing and the read):
// one found in a folder is passed over, with every file listed or not; one
// named stays an error.
TEST(FilePool, FilesRemovedDuringAWalkArePassedOver)
{
    TempDir dir;
    const std::string wad = BuildWad("PWAD", MapLumps("MAP01"));
    std::filesystem::create_directory(std::filesystem::u8path(dir.Path("tree")));
    for (const char* name : {"tree/a.wad", "tree/gone.wad", "tree/gone.txt", "tree/z.wad", "gone-named.wad"})
        dir.Write(name, wad);
    const std::vector<GameEntry> games;
    const DigestIndex index(games);
    for (const bool all : {false, true})
    {
        SCOPED_TRACE(all ? "every file" : "game files");
        FileList files;
        files.Add(std::filesystem::u8path(dir.Path("tree")));
        files.Add(std::filesystem::u8path(dir.Path("gone-named.wad")));
        ASSERT_EQ(files.Entries().size(), 5u);
        const std::vector<FileList::Entry>& entries = files.Entries();
        FilePool pool(entries.size(), 2,
                      [&](size_t i, const StopToken& stop, std::atomic<uint64_t>&)
                      {
                          if (entries[i].path.filename().u8string().compare(0, 4, "gone") == 0)
                              std::filesystem::remove(entries[i].path);
                          return Examine(entries[i].path, index, IdentifyOptions(), &stop);
                      });
        std::vector<std::string> listed;
        FileResult result;
        for (size_t i = 0; pool.Next(result); ++i)
            if (WorthListing(result, entries[i].named, all))
                listed.push_back(result.path.filename().u8string() + " " + StatusWord(result.id.verdict));
        EXPECT_EQ(listed,
                  (std::vector<std::string>{"a.wad NOT VALID", "z.wad NOT VALID", "gone-named.wad ERROR"}));
        for (const char* name : {"tree/gone.wad", "tree/gone.txt", "gone-named.wad"})
            dir.Write(name, wad);
    }
}

// A run's closing line: each verdict counted, none that didn't occur named.
TEST(VerdictCounts, Summary)
{
    struct Case
    {
        std::vector<Verdict> verdicts;
        const char* summary;
    };
    const Case cases[] = {
        {{}, "0 files"},
        {{Verdict::Known}, "1 file: 1 known release"},
        {{Verdict::Damaged}, "1 file: 1 damaged"},
        {{Verdict::Known, Verdict::Known, Verdict::AddOn, Verdict::AddOn, Verdict::NotValid},
         "5 files: 2 known releases, 2 add-ons, 1 not valid"},
        {{Verdict::Unreadable, Verdict::NotValid, Verdict::NotValid, Verdict::Damaged, Verdict::AddOn},
         "5 files: 1 add-on, 2 not valid, 1 damaged, 1 unreadable"},
        // A file that isn't a WAD is told as the window shows it: not valid.
        {{Verdict::NotAWad}, "1 file: 1 not valid"},
        {{Verdict::NotAWad, Verdict::Damaged, Verdict::NotValid}, "3 files: 2 not valid, 1 damaged"},
    };
    for (const Case& c : cases)
    {
        VerdictCounts counts;
        for (Verdict v : c.verdicts)
            counts.Add(v);
        EXPECT_EQ(counts.Summary(), c.summary);
    }
    // A collector's numbers, grouped in threes as the progress groups them.
    VerdictCounts many;
    for (size_t n = 0; n < 1234567; ++n)
        many.Add(n < 20003 ? Verdict::NotValid : Verdict::Known);
    EXPECT_EQ(many.Summary(), "1,234,567 files: 1,214,564 known releases, 20,003 not valid");
}

// The files with a note to read, counted apart: they are among the known
// releases and add-ons counted before them.
TEST(VerdictCounts, SummaryCountsTheFilesWithANoteLast)
{
    VerdictCounts counts;
    counts.Add(Verdict::Known, true);
    counts.Add(Verdict::Known);
    counts.Add(Verdict::AddOn, true);
    counts.Add(Verdict::NotValid);
    EXPECT_EQ(counts.Noted(), 2u);
    EXPECT_EQ(counts.Summary(), "4 files: 2 known releases, 1 add-on, 1 not valid, 2 with a note");
    VerdictCounts one;
    one.Add(Verdict::Known, true);
    EXPECT_EQ(one.Summary(), "1 file: 1 known release, 1 with a note");
}

// A note is to be read where the version isn't the reference copy; a
// reference copy's note only confirms it, and a file that isn't known has none.
TEST(FileResultNotes, OnlyNotesOfVersionsOtherThanTheReferenceAreToBeRead)
{
    const auto known = [](std::vector<DigestMatch> matches)
    {
        FileResult r;
        r.opened = true;
        r.id.verdict = Verdict::Known;
        r.id.matches = std::move(matches);
        return r;
    };
    const DigestMatch reference{"Doom II", "1.9", "", VersionRole::Reference, "The one servers expect."};
    const DigestMatch outdated{"Doom II", "1.666", "", VersionRole::Outdated, "Patch it to 1.9."};
    const DigestMatch unnoted{"Doom II", "1.8", "", VersionRole::Outdated, ""};
    const DigestMatch noRole{"Doom II", "Copy", "", VersionRole::None, "Read me\x1b[2J."};
    const std::string indent(11, ' ');

    EXPECT_FALSE(HasNoteToRead(known({reference})));
    EXPECT_EQ(NoteLines(known({reference})), "");
    EXPECT_FALSE(HasNoteToRead(known({unnoted})));
    EXPECT_TRUE(HasNoteToRead(known({outdated})));
    EXPECT_EQ(NoteLines(known({outdated})), indent + "Note: Patch it to 1.9.\n");
    // Of several releases with one digest, each note to read, shown safe.
    EXPECT_TRUE(HasNoteToRead(known({reference, noRole})));
    EXPECT_EQ(NoteLines(known({reference, outdated, noRole})),
              indent + "Note: Patch it to 1.9.\n" + indent + "Note: Read me\\x1b[2J.\n");

    FileResult unknown = known({outdated});
    unknown.id.verdict = Verdict::NotValid;
    EXPECT_FALSE(HasNoteToRead(unknown));
    FileResult failed = known({outdated});
    failed.error = "Input/output error";
    EXPECT_FALSE(HasNoteToRead(failed));
    EXPECT_EQ(NoteLines(failed), "");
}

} // namespace
