#include "folder_chooser.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include <windows.h>

#include <shobjidl.h>

// The system's chooser, asked directly: wxDirDialog gives the same one no
// way to say that the folder must exist or that it stays out of the
// system's recent items, which it then joins.
wxString ChooseFolder(wxWindow* parent, const wxString& title)
{
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IFileOpenDialog), reinterpret_cast<void**>(&dialog))))
        return wxString();
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                       FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR | FOS_DONTADDTORECENT);
    dialog->SetTitle(title.wc_str());
    wxString chosen;
    {
        // As with the toolkit's own dialogs, the program's other windows wait.
        wxWindowDisabler others(top);
        if (SUCCEEDED(dialog->Show(top ? static_cast<HWND>(top->GetHandle()) : nullptr)))
        {
            IShellItem* item = nullptr;
            if (SUCCEEDED(dialog->GetResult(&item)))
            {
                PWSTR path = nullptr;
                if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
                {
                    chosen = path;
                    CoTaskMemFree(path);
                }
                item->Release();
            }
        }
    }
    dialog->Release();
    return chosen;
}
