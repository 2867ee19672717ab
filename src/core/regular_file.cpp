#include "regular_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <climits>
#include <unistd.h>
#endif

#ifndef _WIN32

int OpenAnyLength(const char* path, int flags)
{
    // The folders on the way need only be searched, not read.
#if defined(O_PATH)
    const int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
    const int folderFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
    const int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    int folder = AT_FDCWD;
    const char* rest = path;
    while (std::strlen(rest) >= PATH_MAX)
    {
        // The longest piece that ends before a separator (the root, when
        // the path starts with one and then a name longer than that).
        size_t cut = PATH_MAX - 1;
        while (cut > 0 && rest[cut] != '/')
            --cut;
        if (cut == 0 && rest[0] != '/')
        {
            if (folder != AT_FDCWD)
                close(folder);
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::string piece(rest, cut == 0 ? 1 : cut);
        const int next = openat(folder, piece.c_str(), folderFlags);
        const int saved = errno;
        if (folder != AT_FDCWD)
            close(folder);
        if (next < 0)
        {
            errno = saved;
            return -1;
        }
        folder = next;
        rest += cut;
        while (*rest == '/')
            ++rest;
    }
    // A path cut where it ends in a separator names the last folder opened.
    const int fd = openat(folder, *rest || folder == AT_FDCWD ? rest : ".", flags);
    const int saved = errno;
    if (folder != AT_FDCWD)
        close(folder);
    errno = saved;
    return fd;
}

#endif

int OpenRegularFile(const std::filesystem::path& path, int& error)
{
    errno = 0;
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    const int fd = OpenAnyLength(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (fd < 0)
    {
        error = errno ? errno : EIO;
        return -1;
    }
    // Closes the descriptor and says why it isn't one to read.
    const auto refuse = [&](int why)
    {
        error = why ? why : EIO;
#ifdef _WIN32
        _close(fd);
#else
        close(fd);
#endif
        return -1;
    };
#ifdef _WIN32
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0)
        return refuse(errno);
    if ((st.st_mode & _S_IFMT) != _S_IFREG)
        return refuse(NotRegularFile);
#else
    struct stat st;
    if (fstat(fd, &st) != 0)
        return refuse(errno);
    if (!S_ISREG(st.st_mode))
        return refuse(NotRegularFile);
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(errno);
#endif
    error = 0;
    return fd;
}

int OpenRegularFile(const wxString& path, int& error)
{
#ifdef _WIN32
    return OpenRegularFile(std::filesystem::path(path.ToStdWstring()), error);
#else
    const wxCharBuffer bytes = path.fn_str();
    if (!bytes.data())
    {
        error = EILSEQ; // no file can have that name
        return -1;
    }
    return OpenRegularFile(std::filesystem::path(bytes.data()), error);
#endif
}

std::string OpenErrorText(int error)
{
    if (error == NotRegularFile)
        return "not a regular file";
    const char* text = std::strerror(error);
    return text && *text ? text : "can't be read";
}
