#pragma once

#include <wx/app.h>

class dlgMain;

// The application object: prepares images and resources, then shows the
// main window. The command line is not read.
class Application : public wxApp
{
public:
    Application();
    ~Application() override;

    bool OnInit() override;

    // Prepares images and resources and shows a new main window, as start-up
    // does (the benchmarks start the same way).
    static dlgMain* ShowMainWindow();

private:
    dlgMain* m_frame; // owned by the toolkit
};
