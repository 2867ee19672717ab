#pragma once

#include <atomic>

// The one way to stop a piece of work: set once, from any thread, and read by
// the walk and by the readers at each block, which then end early (what they
// made is to be dropped).
class StopToken
{
public:
    void Stop() { m_stopped.store(true); }
    bool Stopped() const { return m_stopped.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_stopped{false};
};
