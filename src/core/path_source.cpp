/*
 * Reads a file at any offset through a stdio stream. The constructor opens it and measures it
 * once; reads starting at or past that size give 0. m_position remembers where the stream stands,
 * so reads that follow one another need no seek. A failed read sets a flag that stays set, and the
 * error number is kept beside it.
 */
#include "path_source.h"

#include "regular_file.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

std::FILE* Open(const std::filesystem::path& path, int& error)
{
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
        return nullptr;
#ifdef _WIN32
    std::FILE* file = _fdopen(fd, "rb");
#else
    std::FILE* file = fdopen(fd, "rb");
#endif
    if (!file)
    {
        // Taken before the close below, which may change errno; EIO makes sure a failure never
        // reports 0.
        error = errno ? errno : EIO;
#ifdef _WIN32
        // No stream took the descriptor over, so it has to be closed here.
        _close(fd);
#else
        close(fd);
#endif
    }
    return file;
}

bool SeekTo(std::FILE* file, uint64_t offset)
{
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

uint64_t SizeOf(std::FILE* file)
{
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return 0;
    const long long end = _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
#endif
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

} // namespace

PathSource::PathSource(const std::filesystem::path& path)
    : m_file(nullptr), m_size(0), m_position(UINT64_MAX), m_error(0), m_readFailed(false)
{
    m_file = Open(path, m_error);
    if (!m_file)
        return;
    // Reads come in large blocks or at scattered offsets: stdio's buffer
    // would only add a copy.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    // Leaves the stream at its end, while m_position is still UINT64_MAX, which no readable offset
    // equals: the first read therefore seeks.
    m_size = SizeOf(m_file);
}

PathSource::~PathSource()
{
    if (m_file)
        std::fclose(m_file);
}

bool PathSource::IsOpened() const
{
    return m_file != nullptr;
}

int PathSource::ErrorNumber() const
{
    return m_error;
}

uint64_t PathSource::Size() const
{
    return m_size;
}

bool PathSource::ReadFailed() const
{
    return m_readFailed;
}

size_t PathSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (!m_file || offset >= m_size || count == 0)
        return 0;
    if (offset != m_position && !SeekTo(m_file, offset))
    {
        m_readFailed = true;
        m_error = errno;
        m_position = UINT64_MAX;
        return 0;
    }
    const size_t got = std::fread(buffer, 1, count, m_file);
    m_position = offset + got;
    // A short count alone may just be the end of the file; only the stream's error flag makes it a
    // failure.
    if (got < count && std::ferror(m_file))
    {
        m_readFailed = true;
        m_error = errno;
        // Left set, the flag would make a later short read look failed. The position is unknown
        // after an error, so the next read must seek.
        std::clearerr(m_file);
        m_position = UINT64_MAX;
    }
    return got;
}
