#include "app.h"

#include "dlg_main.h"
#include "interface_resources.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

Application::Application() : m_frame(nullptr) {}

Application::~Application() {}

// The base OnInit is not called: it would parse the command line, and the
// program takes no arguments, not even the toolkit's own.
bool Application::OnInit()
{
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    RegisterInterfaceResources();
    m_frame = new dlgMain(nullptr);
    m_frame->Show();
    return true;
}
