// Linux and other Unix-likes: names are bytes.

#include "native.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// open() for a path of any length: one longer than PATH_MAX is resolved a
// piece at a time, each piece shorter than PATH_MAX, as the kernel would
// resolve it whole (links included).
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

std::error_code LastError()
{
    return std::error_code(errno ? errno : EIO, std::generic_category());
}

FileLook LookOf(const struct stat& st)
{
    FileLook look;
    look.type = S_ISDIR(st.st_mode)   ? fs::file_type::directory
                : S_ISREG(st.st_mode) ? fs::file_type::regular
                : S_ISLNK(st.st_mode) ? fs::file_type::symlink
                                      : fs::file_type::unknown;
    look.identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    if (S_ISREG(st.st_mode))
        look.size = static_cast<uint64_t>(st.st_size);
    return look;
}

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC;

// The identity of the folder open at fd; false with ec, the descriptor
// closed, when there is none.
bool FolderIdentity(int fd, std::string& identity, std::error_code& ec)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
    {
        ec = LastError();
        if (fd >= 0)
            close(fd);
        return false;
    }
    identity = LookOf(st).identity;
    return true;
}

} // namespace

bool WindowsHost()
{
    return false;
}

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

fs::path ToPath(const std::string& bytes)
{
    return fs::path(bytes);
}

std::string PathBytes(const fs::path& path)
{
    return path.string();
}

wxString ToWx(const fs::path& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}

fs::path FromWx(const wxString& path)
{
    const wxCharBuffer bytes = path.fn_str();
    return fs::path(std::string(bytes.data(), bytes.length()));
}

fs::path TextPath(const wxString& text)
{
    return fs::path(text.utf8_string());
}

fs::path EnvironmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? fs::path(value) : fs::path();
}

fs::path HomeFolder()
{
    fs::path home = EnvironmentVariable("HOME");
    if (home.empty())
    {
        if (const passwd* user = getpwuid(getuid()))
            home = user->pw_dir ? user->pw_dir : "";
    }
    return home;
}

wxString RegistryText(const wxString&, const wxString&)
{
    return wxString();
}

void NameThisThread(const char* name)
{
#ifdef __GLIBC__
    pthread_setname_np(pthread_self(), name);
#else
    (void)name;
#endif
}

void ReleaseFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void UseUtf8Console()
{
}

bool Escapes(std::FILE* stream)
{
    return isatty(fileno(stream));
}

int OpenRegularFile(const fs::path& path, int& error)
{
    errno = 0;
    const int fd = OpenAnyLength(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        error = errno ? errno : EIO;
        return -1;
    }
    // Closes the descriptor and says why it isn't one to read.
    const auto refuse = [&](int why)
    {
        error = why ? why : EIO;
        close(fd);
        return -1;
    };
    struct stat st;
    if (fstat(fd, &st) != 0)
        return refuse(errno);
    if (!S_ISREG(st.st_mode))
        return refuse(NotRegularFile);
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(errno);
    error = 0;
    return fd;
}

int OpenRegularFile(const wxString& path, int& error)
{
    const wxCharBuffer bytes = path.fn_str();
    if (!bytes.data())
    {
        error = EILSEQ; // no file can have that name
        return -1;
    }
    return OpenRegularFile(fs::path(bytes.data()), error);
}

bool FileSizeOf(int fd, uint64_t& size)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return true;
}

bool SeekFile(int fd, uint64_t offset)
{
    return lseek(fd, static_cast<off_t>(offset), SEEK_SET) != -1;
}

long long ReadFromFile(int fd, void* buffer, size_t count)
{
    // read() itself, not a wrapper: tests shape and fail a file's reads there.
    return read(fd, buffer, count);
}

void CloseFile(int fd)
{
    close(fd);
}

FileLook LookAt(const fs::path& path, std::error_code& ec)
{
    struct stat st;
#ifdef O_PATH
    const int fd = OpenAnyLength(path.c_str(), O_PATH | O_CLOEXEC);
    const bool ok = fd >= 0 && fstat(fd, &st) == 0;
    if (!ok)
        ec = LastError();
    if (fd >= 0)
        close(fd);
#else
    const bool ok = stat(path.c_str(), &st) == 0;
    if (!ok)
        ec = LastError();
#endif
    return ok ? LookOf(st) : FileLook();
}

Folder::Folder(const fs::path& path, int fd, const std::string& identity)
    : m_path(path), m_fd(fd), m_identity(identity)
{
}

Folder::~Folder()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::unique_ptr<Folder> Folder::Open(const fs::path& path, std::error_code& ec)
{
    const int fd = OpenAnyLength(path.c_str(), kFolderFlags);
    std::string identity;
    if (!FolderIdentity(fd, identity, ec))
        return nullptr;
    return std::unique_ptr<Folder>(new Folder(fs::path(), fd, identity));
}

std::unique_ptr<Folder> Folder::OpenChild(const fs::path& name, bool follow, std::error_code& ec)
{
    const int fd = openat(m_fd, name.c_str(), kFolderFlags | (follow ? 0 : O_NOFOLLOW));
    std::string identity;
    if (!FolderIdentity(fd, identity, ec))
        return nullptr;
    return std::unique_ptr<Folder>(new Folder(fs::path(), fd, identity));
}

std::unique_ptr<Folder> Folder::OpenParent(std::error_code& ec)
{
    return OpenChild("..", true, ec);
}

bool Folder::List(bool follow, std::vector<FolderChild>& children, std::error_code& ec)
{
    const int listing = fcntl(m_fd, F_DUPFD_CLOEXEC, 0); // closedir closes it
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir)
    {
        ec = LastError();
        if (listing >= 0)
            close(listing);
        return false;
    }
    errno = 0;
    for (const dirent* entry; (entry = readdir(dir)) != nullptr; errno = 0)
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            children.push_back({entry->d_name, FileLook(), std::error_code()});
    const bool read = errno == 0;
    if (!read)
        ec = LastError();
    closedir(dir);
    if (!read)
        return false;
    for (FolderChild& child : children)
    {
        struct stat st;
        if (fstatat(m_fd, child.name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0)
            child.look = LookOf(st);
        else if (errno != ENOENT)
            child.error = LastError();
    }
    return true;
}
