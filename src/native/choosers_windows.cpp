#include "choosers.h"

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <windows.h>

#include <shobjidl.h>

#include <string>
#include <vector>

// The system's chooser, asked directly: wxFileDialog and wxDirDialog give the
// same one no way to say that the file or folder must exist or that it stays
// out of the system's recent items, which it then joins.

namespace
{

// The dialog keeps its last folder, size and place per program, or per this
// name when it has one: under a name of our own, what it kept is cleared
// once it closes.
const GUID kChooser = {0x57e91672, 0xda1e, 0x48df, {0x9e, 0x98, 0x78, 0xe6, 0xe8, 0x21, 0x8e, 0xc0}};

IFileOpenDialog* NewChooser(FILEOPENDIALOGOPTIONS more, const wxString& title)
{
    IFileOpenDialog* dialog = nullptr;
    const HRESULT made = CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER,
                                          __uuidof(IFileOpenDialog), reinterpret_cast<void**>(&dialog));
    if (FAILED(made))
    {
        wxLogError("The system's file chooser can't be opened (%s).", wxSysErrorMsgStr(made));
        return nullptr;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | more | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST |
                       FOS_NOCHANGEDIR | FOS_DONTADDTORECENT);
    dialog->SetTitle(title.wc_str());
    dialog->SetClientGuid(kChooser);
    return dialog;
}

// Opens the dialog on the folder, whatever it kept from before.
void StartIn(IFileOpenDialog* dialog, const wxString& folder)
{
    IShellItem* item = nullptr;
    if (SUCCEEDED(SHCreateItemFromParsingName(folder.wc_str(), nullptr, __uuidof(IShellItem),
                                              reinterpret_cast<void**>(&item))))
    {
        dialog->SetFolder(item);
        item->Release();
    }
}

// Shows the dialog and gives the path chosen, or empty; releases the dialog.
wxString Run(IFileOpenDialog* dialog, wxWindow* parent)
{
    if (!dialog)
        return wxString();
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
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
    dialog->ClearClientData();
    dialog->Release();
    return chosen;
}

} // namespace

wxString ChooseFolder(wxWindow* parent, const wxString& title)
{
    return Run(NewChooser(FOS_PICKFOLDERS, title), parent);
}

wxString ChooseFile(wxWindow* parent, const wxString& title, const wxString& wildcard, const wxString& start)
{
    IFileOpenDialog* dialog = NewChooser(0, title);
    if (!dialog)
        return wxString();
    wxArrayString names, patterns;
    wxParseCommonDialogsFilter(wildcard, names, patterns);
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < names.size() && i < patterns.size(); ++i)
    {
        texts.push_back(names[i].ToStdWstring());
        texts.push_back(patterns[i].ToStdWstring());
    }
    std::vector<COMDLG_FILTERSPEC> types;
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        types.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    if (!types.empty())
        dialog->SetFileTypes(UINT(types.size()), types.data());
    const wxFileName file(start);
    const bool isFile = !start.empty() && wxFileExists(start);
    StartIn(dialog, wxDirExists(file.GetPath()) ? file.GetPath() : wxGetCwd());
    if (isFile)
        dialog->SetFileName(file.GetFullName().wc_str());
    return Run(dialog, parent);
}
