#pragma once

#include <wx/app.h>

// The application object of the window tests: prepares image handlers, the
// resource handlers and the built-in resources as the program's own start-up
// does, but creates no window; each test makes its own.
class TestApp : public wxApp
{
public:
    bool OnInit() override;
};
