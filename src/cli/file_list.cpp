#include "file_list.h"

#include <algorithm>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace
{

// What makes two paths the same file: device and inode where there are
// such, else the canonical path.
std::string Identity(const fs::path& path)
{
#ifdef _WIN32
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return (ec ? path : canonical).u8string();
#else
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return "path:" + path.string();
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
#endif
}

std::string Reason(const std::error_code& ec)
{
    std::string text = ec.message();
    return text.empty() ? "can't be read" : text;
}

} // namespace

bool FileList::FirstTime(const fs::path& path, std::set<std::string>& seen)
{
    return seen.insert(Identity(path)).second;
}

void FileList::Add(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || status.type() == fs::file_type::not_found)
    {
        m_errors.push_back({path, ec ? Reason(ec) : "No such file or directory"});
        return;
    }
    if (fs::is_directory(status))
    {
        Walk(path, true, false);
        return;
    }
    if (!fs::is_regular_file(status))
    {
        // Reading a FIFO would wait for a writer; a device may never end.
        m_errors.push_back({path, "not a regular file"});
        return;
    }
    if (FirstTime(path, m_files))
        m_entries.push_back({path, true});
}

void FileList::AddPlace(const fs::path& folder, bool recursive)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        Walk(folder, recursive, true);
}

void FileList::Walk(const fs::path& top, bool recursive, bool quiet)
{
    // With an explicit stack: a deep tree can't exhaust the call stack.
    std::vector<fs::path> folders = {top};
    std::vector<fs::path> files;
    while (!folders.empty())
    {
        const fs::path folder = folders.back();
        folders.pop_back();
        if (!FirstTime(folder, m_folders))
            continue;

        std::vector<fs::path> children;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(it->path());
        if (ec)
        {
            if (!quiet)
                m_errors.push_back({folder, Reason(ec)});
            continue;
        }
        for (const fs::path& child : children)
        {
            const fs::file_status status = fs::status(child, ec);
            if (ec)
                continue; // a dangling link, or gone since the listing
            if (fs::is_directory(status))
            {
                if (recursive)
                    folders.push_back(child);
            }
            else if (fs::is_regular_file(status))
                files.push_back(child); // FIFOs, devices and sockets in a tree are passed over
        }
    }
    // Sorted as paths, so the order is the same however the walk went; of
    // several paths to one file the first in that order stays.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        if (FirstTime(file, m_files))
            m_entries.push_back({file, false});
}
