#pragma once

#include <wx/app.h>

// A benchmark that runs in a shown window, as a person meets it. Start reads
// the arguments and shows the window; once the event loop runs and the window
// has mapped and painted, Run measures and closes it. The process ends with
// the status Run leaves in m_status, or else the event loop's.
class WindowBench : public wxApp
{
public:
    bool OnInit() override;
    int OnRun() override;

protected:
    // False, after a usage line on standard error, ends the program.
    virtual bool Start() = 0;
    virtual void Run() = 0;
    // Lets the events waiting now run: the window maps and paints.
    static void Settle(int rounds = 50);

    int m_status = 0;

private:
    void Begin();
};
