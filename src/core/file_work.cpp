#include "file_work.h"

#include "file_pool.h"
#include "native.h"

#include <algorithm>
#include <map>

namespace
{

// How often the work looks up from a file that takes long: the progress, and
// a stop given meanwhile.
const std::chrono::milliseconds kTick(50);

} // namespace

FileWork::FileWork(std::shared_ptr<const Catalogue> catalogue, FileWorkOptions options, FileSink& sink)
    : m_catalogue(std::move(catalogue)), m_options(options), m_sink(sink)
{
}

FileWork::~FileWork()
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_posted.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void FileWork::Run(FileRequest request)
{
    StopToken stop;
    size_t serial;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        serial = ++m_serial;
        TakeUp(request, stop);
    }
    Do(std::move(request), serial, stop);
}

size_t FileWork::Post(FileRequest request)
{
    size_t serial;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (request.IsSearch())
        {
            const bool waiting = std::any_of(m_waiting.begin(), m_waiting.end(),
                                             [](const auto& posted) { return posted.first.IsSearch(); });
            if (waiting || (m_searching && !m_inHand->Stopped()))
                return 0;
        }
        serial = ++m_serial;
        m_waiting.emplace_back(std::move(request), serial);
        if (!m_thread.joinable())
            m_thread = std::thread(&FileWork::Thread, this);
    }
    m_posted.notify_one();
    return serial;
}

size_t FileWork::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t dropped = m_waiting.size();
    m_waiting.clear();
    if (m_inHand)
        m_inHand->Stop();
    if (m_pool)
        m_pool->Stop(); // wakes the threads that wait for room
    return dropped;
}

void FileWork::Thread()
{
    NameThisThread("corvane-work");
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_posted.wait(lock, [&] { return m_ending || !m_waiting.empty(); });
        if (m_ending)
            return;
        std::pair<FileRequest, size_t> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        // In hand from here on, for a Stop that comes before it starts.
        StopToken stop;
        TakeUp(next.first, stop);
        lock.unlock();
        Do(std::move(next.first), next.second, stop);
        lock.lock();
    }
}

// With the lock held.
void FileWork::TakeUp(const FileRequest& request, StopToken& stop)
{
    m_inHand = &stop;
    m_searching = request.IsSearch();
}

void FileWork::Do(FileRequest request, size_t serial, StopToken& stop)
{
    m_sink.Started(serial, request);

    FileList files(m_options.followLinks, &stop);
    for (const std::filesystem::path& path : request.paths)
        files.Add(path, request.where);
    FileListing listing;
    if (request.places)
        for (const SearchPlace& place : request.places())
        {
            if (stop.Stopped())
                break;
            if (!place.Exists())
            {
                listing.missing.push_back(place.shown);
                continue;
            }
            listing.looked.push_back(place.shown);
            files.AddPlace(place.folder, place.recursive, place.shown);
        }
    const std::vector<FileList::Entry>& entries = files.Entries();
    listing.files = entries.size();
    for (const FileList::Entry& entry : entries)
        if (entry.sameAs < 0) // a file's bytes are read once, under its first name
            listing.bytes += entry.size;
    listing.errors = files.Errors();
    m_sink.Listed(serial, std::move(listing));

    if (!stop.Stopped())
        Judge(entries, stop, serial);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inHand = nullptr;
        m_searching = false;
    }
    m_sink.Finished(serial, stop.Stopped());
}

// The files listed, judged on the pool's threads and handed on in order, a
// batch at a time.
void FileWork::Judge(const std::vector<FileList::Entry>& entries, StopToken& stop, size_t serial)
{
    const DigestIndex& index = m_catalogue->Index();
    const FileWorkOptions& options = m_options;
    // The other names of each file, judged when it is read; each waits for
    // its turn in the files' order.
    std::vector<std::vector<size_t>> names(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].sameAs >= 0)
            names[size_t(entries[i].sameAs)].push_back(i);
    std::map<size_t, FileResult> waiting;
    FilePool pool(
        entries.size(), options.jobs ? options.jobs : FilePool::DefaultJobs(),
        [&](size_t i, const StopToken& poolStop, std::atomic<uint64_t>& bytesRead)
        {
            IdentifyOptions how;
            how.headerFirst = !options.all && !(options.digestNamed && entries[i].named);
            how.withReportDigests = options.reportDigests;
            how.everyZipMember = options.all;
            if (entries[i].sameAs >= 0)
                return FileResult(); // judged with the file's first name
            std::vector<std::filesystem::path> others;
            for (size_t name : names[i])
                others.push_back(entries[name].path);
            return Examine(entries[i].path, index, how, &poolStop, options.keepMaps, &bytesRead, others);
        },
        &stop);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pool = &pool;
    }

    using Clock = std::chrono::steady_clock;
    FileBatch batch;
    Clock::time_point sent = Clock::now();
    size_t next = 0;
    // Hands the batch on, when it is time to: false once the sink said stop.
    const auto send = [&](bool now)
    {
        if (!now && Clock::now() - sent < options.batchEvery)
            return true;
        batch.bytes = pool.BytesDone();
        if (next < entries.size())
            batch.current = entries[next].path;
        const bool goOn = m_sink.Judged(serial, std::move(batch));
        batch = FileBatch();
        sent = Clock::now();
        return goOn;
    };
    const auto wait = [&]
    {
        if (Clock::now() - sent >= std::max(options.batchEvery, kTick) && !send(true))
            pool.Stop();
    };
    FileResult result;
    while (pool.Next(result, wait, kTick))
    {
        const size_t at = next++;
        const FileList::Entry& entry = entries[at];
        if (entry.sameAs >= 0)
        {
            const auto judged = waiting.find(at);
            if (judged != waiting.end())
            {
                result = std::move(judged->second);
                waiting.erase(judged);
            }
        }
        for (size_t k = 0; k < result.others.size() && k < names[at].size(); ++k)
            waiting.emplace(names[at][k], std::move(result.others[k]));
        result.others.clear();
        ++batch.files;
        if (WorthListing(result, entry.named, options.all))
            batch.found.push_back(FileFound{std::move(result), entry.where, entry.identity});
        result = FileResult();
        if (!send(options.batchEvery.count() == 0))
        {
            pool.Stop();
            break;
        }
    }
    if (!stop.Stopped())
        send(true); // the last results, and the end of the progress
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pool = nullptr;
    }
}
