#include "file_list.h"

#include <algorithm>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include "regular_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace
{

std::string Reason(const std::error_code& ec)
{
    std::string text = ec.message();
    return text.empty() ? "can't be read" : text;
}

// Gone since it was listed (or, following links, a dangling link): the one
// failure the walk keeps quiet about.
bool Vanished(const std::error_code& ec)
{
    return ec == std::errc::no_such_file_or_directory;
}

// A file or folder as the walk sees it.
struct Look
{
    fs::file_type type = fs::file_type::none;
    std::string identity; // what makes two paths the same file
};

// A name in a folder, from the folder's listing.
struct Child
{
    fs::path name;
    Look look; // type none: gone since the listing
    std::error_code error;
};

#ifndef _WIN32

std::error_code LastError()
{
    return std::error_code(errno ? errno : EIO, std::generic_category());
}

Look LookOf(const struct stat& st)
{
    Look look;
    look.type = S_ISDIR(st.st_mode)   ? fs::file_type::directory
                : S_ISREG(st.st_mode) ? fs::file_type::regular
                : S_ISLNK(st.st_mode) ? fs::file_type::symlink
                                      : fs::file_type::unknown;
    look.identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    return look;
}

// What the path names, links followed; a path of any length.
Look LookAt(const fs::path& path, std::error_code& ec)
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
    return ok ? LookOf(st) : Look();
}

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC;

// A folder of the walk, held open so that its names are reached with openat
// and fstatat whatever the length of its path.
class Folder
{
public:
    // The folder at path, links followed.
    static std::unique_ptr<Folder> Open(const fs::path& path, std::error_code& ec)
    {
        return Adopt(path, OpenAnyLength(path.c_str(), kFolderFlags), ec);
    }

    ~Folder() { Close(); }

    std::unique_ptr<Folder> OpenChild(const fs::path& name, bool follow, std::error_code& ec)
    {
        return Adopt(m_path / name, openat(m_fd, name.c_str(), kFolderFlags | (follow ? 0 : O_NOFOLLOW)), ec);
    }

    const fs::path& Path() const { return m_path; }
    const std::string& Identity() const { return m_identity; }

    // Its names, sorted, each with what it is. False when it can't be read.
    bool List(bool follow, std::vector<Child>& children, std::error_code& ec)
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
                children.push_back({entry->d_name, Look(), std::error_code()});
        const bool read = errno == 0;
        if (!read)
            ec = LastError();
        closedir(dir);
        if (!read)
            return false;
        std::sort(children.begin(), children.end(),
                  [](const Child& a, const Child& b) { return a.name < b.name; });
        for (Child& child : children)
        {
            struct stat st;
            if (fstatat(m_fd, child.name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0)
                child.look = LookOf(st);
            else if (errno != ENOENT)
                child.error = LastError();
        }
        return true;
    }

    // A deep branch mustn't use up the process's descriptors: a folder far up
    // it lets go of its own, and opens the same folder again by its path
    // when its turn comes (Ready).
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    bool Ready(std::error_code& ec)
    {
        if (m_fd >= 0)
            return true;
        std::unique_ptr<Folder> again = Open(m_path, ec);
        if (!again)
            return false;
        if (again->m_identity != m_identity)
        {
            ec = std::make_error_code(std::errc::no_such_file_or_directory); // replaced since
            return false;
        }
        std::swap(m_fd, again->m_fd);
        return true;
    }

private:
    Folder(const fs::path& path, int fd, const std::string& identity)
        : m_path(path), m_fd(fd), m_identity(identity)
    {
    }

    static std::unique_ptr<Folder> Adopt(const fs::path& path, int fd, std::error_code& ec)
    {
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0)
        {
            ec = LastError();
            if (fd >= 0)
                close(fd);
            return nullptr;
        }
        return std::unique_ptr<Folder>(new Folder(path, fd, LookOf(st).identity));
    }

    fs::path m_path; // as it is shown
    int m_fd;        // -1 while closed
    std::string m_identity;
};

#else

std::string IdentityOf(const fs::path& path)
{
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return (ec ? path : canonical).u8string();
}

Look LookAt(const fs::path& path, bool follow, std::error_code& ec)
{
    const fs::file_status status = follow ? fs::status(path, ec) : fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found && !ec)
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec)
        return Look();
    return {status.type(), status.type() == fs::file_type::regular ? IdentityOf(path) : std::string()};
}

Look LookAt(const fs::path& path, std::error_code& ec)
{
    return LookAt(path, true, ec);
}

// A folder of the walk, by its path: Windows has no openat.
class Folder
{
public:
    static std::unique_ptr<Folder> Open(const fs::path& path, std::error_code& ec)
    {
        if (!fs::is_directory(path, ec))
        {
            if (!ec)
                ec = std::make_error_code(std::errc::not_a_directory);
            return nullptr;
        }
        return std::unique_ptr<Folder>(new Folder(path));
    }

    std::unique_ptr<Folder> OpenChild(const fs::path& name, bool, std::error_code& ec)
    {
        return Open(m_path / name, ec);
    }

    const fs::path& Path() const { return m_path; }
    const std::string& Identity() const { return m_identity; }

    bool List(bool follow, std::vector<Child>& children, std::error_code& ec)
    {
        for (fs::directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec))
            children.push_back({it->path().filename(), Look(), std::error_code()});
        if (ec)
            return false;
        std::sort(children.begin(), children.end(),
                  [](const Child& a, const Child& b) { return a.name < b.name; });
        for (Child& child : children)
        {
            std::error_code error;
            child.look = LookAt(m_path / child.name, follow, error);
            if (!Vanished(error))
                child.error = error;
        }
        return true;
    }

    void Close() {}
    bool Ready(std::error_code&) { return true; }

private:
    explicit Folder(const fs::path& path) : m_path(path), m_identity(IdentityOf(path)) {}

    fs::path m_path;
    std::string m_identity;
};

#endif

// Folders the walk keeps open at most, on the branch it is in.
const size_t kOpenFolders = 64;

} // namespace

FileList::FileList(bool followLinks) : m_follow(followLinks)
{
}

void FileList::Add(const fs::path& path)
{
    std::error_code ec;
    const Look look = LookAt(path, ec);
    if (ec)
        m_errors.push_back({path, Reason(ec)});
    else if (look.type == fs::file_type::directory)
        Walk(path, true, m_follow, false);
    else if (look.type != fs::file_type::regular)
        // Reading a FIFO would wait for a writer; a device may never end.
        m_errors.push_back({path, "not a regular file"});
    else if (m_files.insert(look.identity).second)
        m_entries.push_back({path, true});
}

void FileList::AddPlace(const fs::path& folder, bool recursive)
{
    Walk(folder, recursive, true, true);
}

void FileList::Walk(const fs::path& top, bool recursive, bool follow, bool quietWhenMissing)
{
    struct Found
    {
        fs::path path;
        std::string identity;
    };
    // The folders of the branch being walked, each with its subfolders still
    // to walk: an explicit stack, so a deep tree can't exhaust the call stack.
    struct Frame
    {
        std::unique_ptr<Folder> folder;
        std::vector<fs::path> subfolders; // the next one last
    };
    std::vector<Found> files;
    std::vector<Frame> branch;
    const auto fail = [this](const fs::path& path, const std::error_code& ec) {
        m_errors.push_back({path, Reason(ec)});
    };

    const auto enter = [&](std::unique_ptr<Folder> folder)
    {
        if (!m_folders.insert(folder->Identity()).second)
            return; // seen already: a link loop, or two ways to one folder
        std::vector<Child> children;
        std::error_code ec;
        if (!folder->List(follow, children, ec))
        {
            fail(folder->Path(), ec);
            return;
        }
        Frame frame{std::move(folder), {}};
        for (Child& child : children)
        {
            if (child.error)
                fail(frame.folder->Path() / child.name, child.error);
            else if (child.look.type == fs::file_type::directory)
            {
                if (recursive)
                    frame.subfolders.push_back(std::move(child.name));
            }
            else if (child.look.type == fs::file_type::regular)
                files.push_back({frame.folder->Path() / child.name, child.look.identity});
            // Else gone since the listing, a link not followed, or a FIFO, a
            // device or a socket: passed over.
        }
        if (frame.subfolders.empty())
            return;
        std::reverse(frame.subfolders.begin(), frame.subfolders.end());
        branch.push_back(std::move(frame));
        if (branch.size() > kOpenFolders)
            branch[branch.size() - kOpenFolders - 1].folder->Close();
    };

    std::error_code ec;
    std::unique_ptr<Folder> first = Folder::Open(top, ec);
    if (first)
        enter(std::move(first));
    else if (!quietWhenMissing || !(Vanished(ec) || ec == std::errc::not_a_directory))
        fail(top, ec);
    while (!branch.empty())
    {
        Frame& frame = branch.back();
        if (frame.subfolders.empty())
        {
            branch.pop_back();
            continue;
        }
        const fs::path name = std::move(frame.subfolders.back());
        frame.subfolders.pop_back();
        if (!frame.folder->Ready(ec))
        {
            if (!Vanished(ec))
                fail(frame.folder->Path(), ec);
            frame.subfolders.clear();
            continue;
        }
        std::unique_ptr<Folder> child = frame.folder->OpenChild(name, follow, ec);
        if (child)
            enter(std::move(child));
        else if (!Vanished(ec))
            fail(frame.folder->Path() / name, ec);
    }

    // Sorted as paths, so the order is the same however the walk went; of
    // several paths to one file the first in that order stays.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.path < b.path; });
    for (Found& file : files)
        if (m_files.insert(file.identity).second)
            m_entries.push_back({std::move(file.path), false});
}
