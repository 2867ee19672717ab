#pragma once

#include "file_result.h"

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
// well ahead. Stop, from any thread, ends the work promptly: no further file
// is taken, the files being read see the stop flag, and Next returns false.
class FilePool
{
public:
    // Judges file number index; runs on the pool's threads, so it must only
    // read what it shares. stop is set when the work is stopped; bytesRead
    // is to grow by each block read, as it is read (Examine's bytesRead).
    using Judge = std::function<FileResult(size_t index, const std::atomic<bool>& stop,
                                           std::atomic<uint64_t>& bytesRead)>;

    FilePool(size_t count, unsigned jobs, Judge judge);
    // Stops and waits for the threads.
    ~FilePool();
    FilePool(const FilePool&) = delete;
    FilePool& operator=(const FilePool&) = delete;

    // Waits for the next result in order and moves it out; false once every
    // result has been handed out, or the work was stopped. whileWaiting, when
    // given, is called every tick while the result isn't ready (to show
    // progress).
    bool Next(FileResult& result, const std::function<void()>& whileWaiting = {},
              std::chrono::milliseconds tick = std::chrono::milliseconds(200));
    void Stop();
    bool Stopped() const { return m_stop.load(); }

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
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_bytes{0};
    std::vector<std::thread> m_threads;
};
