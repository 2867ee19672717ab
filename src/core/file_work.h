#pragma once

#include "catalogue.h"
#include "file_list.h"
#include "file_result.h"
#include "search_place.h"
#include "stop_token.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FilePool;

// What to look at: files and folders, and the places where games are
// installed.
struct FileRequest
{
    std::vector<std::filesystem::path> paths; // files, and folders walked through
    wxString where;                           // given to their results: "dropped", "chosen folder", ...
    // The places, found when the request is taken up: finding them reads the
    // stores' own files. None: the request is no search.
    std::function<std::vector<SearchPlace>()> places;

    bool IsSearch() const { return bool(places); }
};

// A request's files, once listed.
struct FileListing
{
    size_t files = 0;
    uint64_t bytes = 0;
    std::vector<wxString> looked;  // the places that exist, as shown, in order
    std::vector<wxString> missing; // and those that don't
    std::vector<FileList::Error> errors;
};

// A file judged and worth listing (WorthListing).
struct FileFound
{
    FileResult result;
    wxString where;       // what led to it
    std::string identity; // the file's, as the walk found it; empty for what couldn't be listed
};

// What the work has come to since the last batch: the results in the files'
// order (the files passed over have none), and how far it is.
struct FileBatch
{
    std::vector<FileFound> found;
    size_t files = 0;              // judged since the last batch, listed or not
    uint64_t bytes = 0;            // read so far in the request, files being read included
    std::filesystem::path current; // the next file in order, being read; empty at the end
};

// Where the work's news goes: a printer, or a window's event queue. Called on
// the thread the request runs on, one request after the other; a request
// posted to the work runs on the work's thread, so a sink that shows
// something hands it on (wxQueueEvent) rather than touching a window.
class FileSink
{
public:
    virtual ~FileSink() = default;
    // serial numbers the requests from 1, in the order they were given.
    virtual void Started(size_t /*serial*/, const FileRequest& /*request*/) {}
    virtual void Listed(size_t /*serial*/, FileListing /*listing*/) {}
    // False stops the request (output that can't be written).
    virtual bool Judged(size_t serial, FileBatch batch) = 0;
    // Every request started ends here, stopped or not.
    virtual void Finished(size_t /*serial*/, bool /*stopped*/) {}
};

// How the work judges and hands on files.
struct FileWorkOptions
{
    unsigned jobs = 0;          // threads reading files; 0: FilePool::DefaultJobs
    bool followLinks = false;   // in the folders walked, as find -L
    bool all = false;           // every file listed, every zip member digested
    bool digestNamed = false;   // a file given by name gets its digest whatever it holds
    bool reportDigests = false; // SHA-1 and CRC-32 beside the MD5
    bool keepMaps = false;      // the maps' names kept in the facts
    // Results gather this long before they are handed on as one batch; 0
    // hands each on as it comes. A batch with no result comes at least this
    // often (at most every 50 ms) while a file takes long: the progress.
    std::chrono::milliseconds batchEvery{0};
};

// Finds and judges files for whoever shows them: the walk (FileList), the
// threads that read (FilePool), the files' order, the batches and the stop,
// on a catalogue shared by all. corvane-identify runs one request on its own
// thread (Run); the game-files window posts requests to the work's thread
// (Post), one after the other, and shows what its sink hands it.
class FileWork
{
public:
    FileWork(std::shared_ptr<const Catalogue> catalogue, FileWorkOptions options, FileSink& sink);
    // Stops, and waits for the work's thread.
    ~FileWork();
    FileWork(const FileWork&) = delete;
    FileWork& operator=(const FileWork&) = delete;

    // Runs a request on this thread, to its end or a stop.
    void Run(FileRequest request);
    // Queues a request for the work's thread, after those before it, and
    // gives its serial number. A search while another search is in hand or
    // waits would find what that one finds: it is dropped, and 0 returned.
    size_t Post(FileRequest request);
    // Ends the request in hand, from any thread, and drops those waiting:
    // how many were dropped (they never start). Requests posted afterwards
    // run as usual.
    size_t Stop();

private:
    void TakeUp(const FileRequest& request, StopToken& stop);
    void Do(FileRequest request, size_t serial, StopToken& stop);
    void Judge(const std::vector<FileList::Entry>& entries, StopToken& stop, size_t serial);
    void Thread();

    const std::shared_ptr<const Catalogue> m_catalogue;
    const FileWorkOptions m_options;
    FileSink& m_sink;

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::pair<FileRequest, size_t>> m_waiting;
    size_t m_serial = 0;
    StopToken* m_inHand = nullptr; // the stop of the request in hand
    bool m_searching = false;      // the request in hand is a search
    FilePool* m_pool = nullptr;    // the request in hand's, while it reads
    bool m_ending = false;
    std::thread m_thread; // started by the first Post
};
