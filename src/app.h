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

private:
    dlgMain* m_frame; // owned by the toolkit
};
