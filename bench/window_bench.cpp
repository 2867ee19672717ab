/*
 * Queues the measurement for the event loop, and settles the window before running it.
 */
#include "window_bench.h"

bool WindowBench::OnInit()
{
    if (!Start())
        return false;
    CallAfter(&WindowBench::Begin);
    return true;
}

int WindowBench::OnRun()
{
    const int status = wxApp::OnRun();
    return m_status != 0 ? m_status : status;
}

void WindowBench::Settle(int rounds)
{
    // Handling events can queue more, hence several rounds.
    for (int i = 0; i < rounds; ++i)
        wxYield();
}

void WindowBench::Begin()
{
    Settle();
    Run();
}
