/*
 * Hands dropped file paths to a callback, whose answer becomes the drop's result; an empty drop is
 * refused without calling it.
 */
#include "file_drop.h"

FileDrop::FileDrop(std::function<bool(const wxArrayString&)> onDrop) : m_onDrop(std::move(onDrop))
{
}

bool FileDrop::OnDropFiles(wxCoord WXUNUSED(x), wxCoord WXUNUSED(y), const wxArrayString& files)
{
    return !files.empty() && m_onDrop(files);
}
