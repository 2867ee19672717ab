/*
 * Runs a judge over the indexes below a count on several threads and hands the results out in
 * index order, whatever order they finish in. A worker takes the next index under the mutex,
 * judges it unlocked and stores the result in that index's slot, while Next waits for the slot
 * whose turn it is. One condition wakes workers when there is room to go on, the other wakes Next
 * when a slot fills, and a stop ends both waits.
 */
#include "file_pool.h"

#include "native.h"

#include <algorithm>

// The window limits how far judging may run ahead of handing out: 8 jobs give 256 + 4 * 8 = 288
// files. Threads start in the body, once the members they use are set, and never outnumber the
// files.
FilePool::FilePool(size_t count, unsigned jobs, Judge judge, StopToken* stop)
    : m_count(count), m_window(256 + 4 * size_t(std::max(jobs, 1u))), m_judge(std::move(judge)),
      m_slots(count), m_stop(stop ? *stop : m_ownStop)
{
    const size_t threads = std::min<size_t>(std::max(jobs, 1u), count);
    for (size_t n = 0; n < threads; ++n)
        m_threads.emplace_back(&FilePool::Work, this);
}

FilePool::~FilePool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        // The work's token says whether the work was stopped; only the
        // pool's own stops what is being read.
        if (&m_stop == &m_ownStop)
            m_stop.Stop();
    }
    m_room.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

unsigned FilePool::DefaultJobs()
{
    // hardware_concurrency gives 0 when it can't tell, which becomes one job.
    return std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
}

void FilePool::Stop()
{
    {
        // Taken so that a thread between testing its condition and going to sleep can't miss the
        // wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.Stop();
    }
    m_room.notify_all();
    m_filled.notify_all();
}

void FilePool::Work()
{
    NameThisThread("corvane-pool");
    for (;;)
    {
        size_t i;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_room.wait(lock,
                        [&] {
                            return m_ending || m_stop.Stopped() || m_next >= m_count ||
                                   m_next - m_handed < m_window;
                        });
            if (m_ending || m_stop.Stopped() || m_next >= m_count)
                return;
            i = m_next++;
        }
        std::unique_ptr<FileResult> result(new FileResult(m_judge(i, m_stop, m_bytes)));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_slots[i] = std::move(result);
        m_filled.notify_all();
    }
}

bool FilePool::Next(FileResult& result, const std::function<void()>& whileWaiting,
                    std::chrono::milliseconds tick)
{
    std::unique_ptr<FileResult> slot;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_handed >= m_count)
            return false;
        while (!m_stop.Stopped() && !m_slots[m_handed])
        {
            // The wait also ends after a tick, so a stop set on the token without a notify is
            // still seen.
            m_filled.wait_for(lock, tick);
            if (whileWaiting && !m_stop.Stopped() && !m_slots[m_handed])
            {
                // Unlocked, so that workers can store results meanwhile and the callback may
                // itself call Stop. The loop then tests the slot afresh.
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        }
        // A stop wins over a result that is ready: it isn't handed out.
        if (m_stop.Stopped())
            return false;
        slot = std::move(m_slots[m_handed++]);
    }
    m_room.notify_all();
    result = std::move(*slot);
    return true;
}
