#pragma once

#include "file_result.h"
#include "stop_token.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Judges many files on a few threads and hands the results out in the files'
// order. A thread takes a file only within a window past the last result
// handed out, so that behind a slow file the threads wait rather than pile up
// results; a waiting result holds little, so the window lets them work on
// well ahead. A stop ends the work promptly: no further file is taken, the
// files being read see the stop token, and Next returns false. The pool is a
// piece of FileWork, which gives it the work's token.
class FilePool
{
public:
    // Judges file number index; runs on the pool's threads, so it must only
    // read what it shares. stop is the work's token, for its readers;
    // bytesRead is to grow by each block read, as it is read (Examine's
    // bytesRead).
    using Judge =
        std::function<FileResult(size_t index, const StopToken& stop, std::atomic<uint64_t>& bytesRead)>;

    // With no token given, the pool has one of its own.
    FilePool(size_t count, unsigned jobs, Judge judge, StopToken* stop = nullptr);
    // Takes no further file and waits for the threads; the files being read
    // stop too unless the token is the work's (which the work stops first).
    ~FilePool();
    FilePool(const FilePool&) = delete;
    FilePool& operator=(const FilePool&) = delete;

    // Waits for the next result in order and moves it out; false once every
    // result has been handed out, or the work was stopped. whileWaiting, when
    // given, is called every tick while the result isn't ready (to show
    // progress).
    bool Next(FileResult& result, const std::function<void()>& whileWaiting = {},
              std::chrono::milliseconds tick = std::chrono::milliseconds(200));
    // Stops the token, from any thread, and wakes every thread that waits.
    void Stop();
    bool Stopped() const { return m_stop.Stopped(); }

    // The bytes read so far, of the files being judged too: the progress
    // moves within a long file.
    uint64_t BytesDone() const { return m_bytes.load(); }
    // The results waiting to be handed out, at most: the window above.
    size_t Window() const { return m_window; }

    // A thread a processor, within reason.
    static unsigned DefaultJobs();

private:
    void Work();

    const size_t m_count;
    const size_t m_window;
    Judge m_judge;
    std::vector<std::unique_ptr<FileResult>> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_filled;
    std::condition_variable m_room;
    size_t m_next = 0;   // the next file to take
    size_t m_handed = 0; // results handed out
    StopToken m_ownStop;
    StopToken& m_stop;
    bool m_ending = false; // the pool is being destroyed
    std::atomic<uint64_t> m_bytes{0};
    std::vector<std::thread> m_threads;
};
