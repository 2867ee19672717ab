#pragma once

#include "byte_source.h"

#include <cstdio>
#include <filesystem>

// A file named by a native path: bytes on Unix, wide text on Windows, so that
// a name that isn't valid text in any encoding can still be read. Only a
// regular file is opened (see OpenRegularFile), by a path of any length.
class PathSource : public ByteSource
{
public:
    explicit PathSource(const std::filesystem::path& path);
    ~PathSource() override;
    PathSource(const PathSource&) = delete;
    PathSource& operator=(const PathSource&) = delete;

    // False when the file couldn't be opened; then ErrorNumber says why:
    // errno's value, or NotRegularFile (OpenErrorText gives the text).
    bool IsOpened() const;
    int ErrorNumber() const;

    uint64_t Size() const override;
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    // Set when a read failed (not at the end of the file): what errno said.
    bool ReadFailed() const;

private:
    std::FILE* m_file;
    uint64_t m_size;
    uint64_t m_position; // where the next read starts, to skip needless seeks
    int m_error;
    bool m_readFailed;
};
