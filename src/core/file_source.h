#pragma once

#include "byte_source.h"

#include <wx/file.h>
#include <wx/string.h>

// A file opened for reading. Reads that fail return fewer bytes, as at the
// end of the file; the toolkit's own error logging is kept quiet.
class FileSource : public ByteSource
{
public:
    explicit FileSource(const wxString& path);

    bool IsOpened() const;
    uint64_t Size() const override;
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    wxFile m_file;
    uint64_t m_size;
};
