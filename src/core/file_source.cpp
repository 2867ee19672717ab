#include "file_source.h"

#include "native.h"

#include <cerrno>
#include <cstring>

FileSource::FileSource(const std::filesystem::path& path)
    : m_fd(-1), m_size(0), m_position(UINT64_MAX), m_error(0), m_readFailed(false)
{
    Adopt(OpenRegularFile(path, m_error));
}

FileSource::FileSource(const wxString& path)
    : m_fd(-1), m_size(0), m_position(UINT64_MAX), m_error(0), m_readFailed(false)
{
    Adopt(OpenRegularFile(path, m_error));
}

void FileSource::Adopt(int fd)
{
    if (fd < 0)
        return;
    errno = 0;
    if (!FileSizeOf(fd, m_size))
    {
        m_error = errno ? errno : EIO;
        CloseFile(fd);
        return;
    }
    m_fd = fd;
}

FileSource::~FileSource()
{
    if (m_fd >= 0)
        CloseFile(m_fd);
}

bool FileSource::IsOpened() const
{
    return m_fd >= 0;
}

int FileSource::ErrorNumber() const
{
    return m_error;
}

uint64_t FileSource::Size() const
{
    return m_size;
}

bool FileSource::ReadFailed() const
{
    return m_readFailed;
}

size_t FileSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (m_fd < 0 || offset >= m_size || count == 0)
        return 0;
    // Reads come in large blocks or at scattered offsets, straight from the
    // system: a buffer of our own would only add a copy.
    if (offset != m_position && !SeekFile(m_fd, offset))
    {
        m_readFailed = true;
        m_error = errno;
        m_position = UINT64_MAX;
        return 0;
    }
    m_position = offset;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        const long long got = ReadFromFile(m_fd, out + done, count - done);
        if (got < 0)
        {
            m_readFailed = true;
            m_error = errno;
            m_position = UINT64_MAX;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
        m_position += static_cast<uint64_t>(got);
    }
    return done;
}

std::string OpenErrorText(int error)
{
    if (error == NotRegularFile)
        return "not a regular file";
    const char* text = std::strerror(error);
    return text && *text ? text : "can't be read";
}
