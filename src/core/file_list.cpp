#include "file_list.h"

#include "native.h"

#include <algorithm>
#include <memory>
#include <system_error>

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

// Folders the walk keeps open at most, on the branch it is in.
const size_t kOpenFolders = 64;

} // namespace

FileList::FileList(bool followLinks, const StopToken* stop) : m_follow(followLinks), m_stop(stop)
{
}

void FileList::Add(const fs::path& path, const wxString& where)
{
    std::error_code ec;
    const FileLook look = LookAt(path, ec);
    if (ec)
        m_errors.push_back({path, Reason(ec), where, true});
    else if (look.type == fs::file_type::directory)
        Walk(path, true, m_follow, false, where);
    else if (look.type != fs::file_type::regular)
        // Reading a FIFO would wait for a writer; a device may never end.
        m_errors.push_back({path, "not a regular file", where, true});
    else
        List(path, true, where, look.identity, look.size);
}

void FileList::List(fs::path path, bool named, const wxString& where, const std::string& identity,
                    uint64_t size)
{
    // One name met twice ("a/../a/x.wad" is "a/x.wad") is listed once.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (!m_paths.insert((ec ? path : absolute).lexically_normal().u8string()).second)
        return;
    const auto known = m_files.find(identity);
    const long sameAs = known == m_files.end() ? -1 : long(known->second);
    if (sameAs < 0)
        m_files.emplace(identity, m_entries.size());
    m_entries.push_back({std::move(path), named, where, identity, size, sameAs});
}

void FileList::AddPlace(const fs::path& folder, bool recursive, const wxString& where)
{
    Walk(folder, recursive, true, true, where);
}

void FileList::Walk(const fs::path& top, bool recursive, bool follow, bool quietWhenMissing,
                    const wxString& where)
{
    struct Found
    {
        fs::path path;
        FileLook look;
    };
    // The folders of the branch being walked, each with its subfolders still
    // to walk: an explicit stack, so a deep tree can't exhaust the call stack.
    // A frame holds its own name, not its path, so that the branch costs
    // memory in proportion to its depth (a path of n folders is a list of n
    // parts); a path is made when a file or an error needs one.
    struct Frame
    {
        fs::path name; // the first frame's: the path it was given
        std::string identity;
        std::unique_ptr<Folder> folder;   // null once let go of, far up a deep branch
        std::vector<fs::path> subfolders; // the next one last
    };
    std::vector<Found> files;
    std::vector<Frame> branch;
    const auto fail = [&](const fs::path& path, const std::error_code& ec) {
        m_errors.push_back({path, Reason(ec), where});
    };
    // The path of the folder at the branch's tip.
    const auto here = [&]
    {
        fs::path path = branch.front().name;
        for (size_t i = 1; i < branch.size(); ++i)
            path /= branch[i].name;
        return path;
    };

    // Puts the folder on the branch, lists its files and its subfolders, and
    // takes it off again when there are none to walk.
    const auto enter = [&](fs::path name, std::unique_ptr<Folder> folder)
    {
        if (!m_folders.insert(folder->Identity()).second)
            return; // seen already: a link loop, or two ways to one folder
        branch.push_back({std::move(name), folder->Identity(), std::move(folder), {}});
        Frame& frame = branch.back();
        std::vector<FolderChild> children;
        std::error_code ec;
        if (!frame.folder->List(follow, children, ec))
        {
            fail(here(), ec);
            branch.pop_back();
            return;
        }
        std::sort(children.begin(), children.end(),
                  [](const FolderChild& a, const FolderChild& b) { return a.name < b.name; });
        fs::path path; // made for the first file or error, if any
        const auto pathOf = [&](const fs::path& child)
        {
            if (path.empty())
                path = here();
            return path / child;
        };
        for (FolderChild& child : children)
        {
            if (child.error)
                fail(pathOf(child.name), child.error);
            else if (child.look.type == fs::file_type::directory)
            {
                if (recursive)
                    frame.subfolders.push_back(std::move(child.name));
            }
            else if (child.look.type == fs::file_type::regular)
                files.push_back({pathOf(child.name), child.look});
            // Else gone since the listing, a link not followed, or a FIFO, a
            // device or a socket: passed over.
        }
        if (frame.subfolders.empty())
        {
            branch.pop_back();
            return;
        }
        std::reverse(frame.subfolders.begin(), frame.subfolders.end());
        // A deep branch mustn't use up the process's descriptors: a folder
        // far up it lets go of its own until its turn comes again.
        if (branch.size() > kOpenFolders)
            branch[branch.size() - kOpenFolders - 1].folder.reset();
    };

    // Back up the branch, to a folder let go of: opened again from the one
    // below (one step, where a path would be resolved folder by folder),
    // else by its path when that was reached through a link.
    const auto reopen = [&](Folder* below)
    {
        Frame& frame = branch.back();
        std::error_code ec;
        std::unique_ptr<Folder> again = below ? below->OpenParent(ec) : nullptr;
        if (!again || again->Identity() != frame.identity)
            again = Folder::Open(here(), ec);
        if (again && again->Identity() != frame.identity)
        {
            again.reset();
            ec = std::make_error_code(std::errc::no_such_file_or_directory); // replaced since
        }
        if (again)
            frame.folder = std::move(again);
        else
        {
            if (!Vanished(ec))
                fail(here(), ec);
            frame.subfolders.clear();
        }
    };

    std::error_code ec;
    std::unique_ptr<Folder> first = Folder::Open(top, ec);
    if (first)
        enter(top, std::move(first));
    else if (!quietWhenMissing || !(Vanished(ec) || ec == std::errc::not_a_directory))
        fail(top, ec);
    while (!branch.empty() && !(m_stop && m_stop->Stopped()))
    {
        Frame& frame = branch.back();
        if (frame.subfolders.empty())
        {
            const std::unique_ptr<Folder> done = std::move(frame.folder);
            branch.pop_back();
            if (!branch.empty() && !branch.back().folder)
                reopen(done.get());
            continue;
        }
        const fs::path name = std::move(frame.subfolders.back());
        frame.subfolders.pop_back();
        std::unique_ptr<Folder> child = frame.folder->OpenChild(name, follow, ec);
        if (child)
            enter(name, std::move(child));
        else if (!Vanished(ec))
            fail(here() / name, ec);
    }

    // Sorted as paths, so the order is the same however the walk went; of
    // several paths to one file the first in that order reads it.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.path < b.path; });
    for (Found& file : files)
        List(std::move(file.path), false, where, file.look.identity, file.look.size);
}
