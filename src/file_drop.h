#pragma once

#include <wx/dnd.h>

#include <functional>

// Files dropped on a window, handed to whoever the window names.
class FileDrop : public wxFileDropTarget
{
public:
    explicit FileDrop(std::function<bool(const wxArrayString&)> onDrop);

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    std::function<bool(const wxArrayString&)> m_onDrop;
};
