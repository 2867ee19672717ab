#include "app.h"

#include "dlg_main.h"
#include "interface_resources.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

Application::Application() : m_frame(nullptr)
{
}

Application::~Application()
{
}

// The base OnInit is not called: it would parse the command line, and the
// program takes no arguments, not even the toolkit's own.
bool Application::OnInit()
{
    m_frame = ShowMainWindow();
    return true;
}

dlgMain* Application::ShowMainWindow()
{
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    RegisterInterfaceResources();
    dlgMain* frame = new dlgMain(nullptr);
    frame->Show();
    return frame;
}
