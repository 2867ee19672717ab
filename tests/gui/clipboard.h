#pragma once

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <string>

// The system clipboard's text, put and read back as the window's buttons do.
class Clipboard
{
public:
    static bool Put(const wxString& text)
    {
        if (!wxTheClipboard->Open())
            return false;
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
        return true;
    }
    static std::string Get()
    {
        wxTextDataObject data;
        if (!wxTheClipboard->Open())
            return "(clipboard can't be opened)";
        const bool got = wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        return got ? data.GetText().utf8_string() : "(no text)";
    }
};
