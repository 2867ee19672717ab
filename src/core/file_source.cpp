#include "file_source.h"

#include <wx/log.h>

FileSource::FileSource(const wxString& path) : m_size(0)
{
    wxLogNull quiet;
    if (m_file.Open(path, wxFile::read))
    {
        const wxFileOffset length = m_file.Length();
        m_size = length > 0 ? static_cast<uint64_t>(length) : 0;
    }
}

bool FileSource::IsOpened() const
{
    return m_file.IsOpened();
}

uint64_t FileSource::Size() const
{
    return m_size;
}

size_t FileSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (!m_file.IsOpened() || offset >= m_size)
        return 0;
    wxLogNull quiet;
    if (m_file.Seek(static_cast<wxFileOffset>(offset)) == wxInvalidOffset)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        const ssize_t got = m_file.Read(out + done, count - done);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}
