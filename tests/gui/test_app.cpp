#include "test_app.h"

#include "interface_resources.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

bool TestApp::OnInit()
{
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    RegisterInterfaceResources();
    return true;
}
