#pragma once

#include "byte_source.h"

#include <wx/string.h>

#include <filesystem>
#include <string>

// A file named by a native path: bytes on Unix, wide text on Windows, so that
// a name that isn't valid text in any encoding can still be read. Only a
// regular file is opened (see OpenRegularFile), by a path of any length.
class FileSource : public ByteSource
{
public:
    explicit FileSource(const std::filesystem::path& path);
    // A path the toolkit holds (in the file-name encoding).
    explicit FileSource(const wxString& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // False when the file couldn't be opened; then ErrorNumber says why:
    // errno's value, or NotRegularFile (OpenErrorText gives the text).
    bool IsOpened() const;
    int ErrorNumber() const;

    uint64_t Size() const override;
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    // Set when a read failed (not at the end of the file): what errno said.
    bool ReadFailed() const;

private:
    void Adopt(int fd);

    int m_fd;
    uint64_t m_size;
    uint64_t m_position; // where the next read starts, to skip needless seeks
    int m_error;
    bool m_readFailed;
};

// What went wrong opening a file, for a message: "not a regular file", or the
// system's text.
std::string OpenErrorText(int error);
