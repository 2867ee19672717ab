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

FileList::FileList(bool followLinks, const std::atomic<bool>* stop) : m_follow(followLinks), m_stop(stop)
{
}

void FileList::Add(const fs::path& path, const wxString& where)
{
    std::error_code ec;
    const FileLook look = LookAt(path, ec);
    if (ec)
        m_errors.push_back({path, Reason(ec)});
    else if (look.type == fs::file_type::directory)
        Walk(path, true, m_follow, false, where);
    else if (look.type != fs::file_type::regular)
        // Reading a FIFO would wait for a writer; a device may never end.
        m_errors.push_back({path, "not a regular file"});
    else if (m_files.insert(look.identity).second)
        m_entries.push_back({path, true, where});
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
        std::vector<FolderChild> children;
        std::error_code ec;
        if (!folder->List(follow, children, ec))
        {
            fail(folder->Path(), ec);
            return;
        }
        std::sort(children.begin(), children.end(),
                  [](const FolderChild& a, const FolderChild& b) { return a.name < b.name; });
        Frame frame{std::move(folder), {}};
        for (FolderChild& child : children)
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
    while (!branch.empty() && !(m_stop && *m_stop))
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
            m_entries.push_back({std::move(file.path), false, where});
}
