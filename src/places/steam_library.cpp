#include "steam_library.h"

#include "keyvalues.h"
#include "native.h"

#include <unordered_set>
#include <utility>

namespace
{

bool IsNumber(const wxString& text)
{
    if (text.empty())
        return false;
    for (const wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::filesystem::path WithoutTrailingSeparators(const std::filesystem::path& path)
{
    auto text = path.native();
    while (text.length() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

// A text of a Steam file as a file name: its bytes on Unix; on Windows, where
// names are wide, the text read as UTF-8 (as Steam writes it).
std::filesystem::path FileName(const KeyValue& entry)
{
    return WindowsHost() ? TextPath(entry.text) : std::filesystem::path(entry.raw);
}

// The paths that a libraryfolders.vdf names: "1" "path" pairs in the old
// layout, numbered blocks with a "path" in the new one (either may sit in
// either file, as Steam moved between them).
std::vector<std::filesystem::path> NamedLibraries(const KeyValues& file)
{
    std::vector<std::filesystem::path> paths;
    for (const KeyValue& top : file.entries)
    {
        if (!top.isBlock || !top.key.IsSameAs("libraryfolders", false))
            continue;
        for (const KeyValue& entry : top.block)
        {
            if (!IsNumber(entry.key))
                continue;
            const KeyValue* named = entry.isBlock ? entry.Find("path") : &entry;
            if (named && !named->isBlock && !named->raw.empty())
                paths.push_back(FileName(*named));
        }
    }
    return paths;
}

} // namespace

std::vector<std::filesystem::path> SteamLibraryFolders(const std::filesystem::path& steamRoot,
                                                       std::vector<std::filesystem::path>* overfull)
{
    const std::filesystem::path root = WithoutTrailingSeparators(steamRoot);
    std::vector<std::filesystem::path> folders;
    if (root.empty())
        return folders;
    folders.push_back(root);
    std::unordered_set<std::filesystem::path::string_type> seen = {root.native()};

    // '/' opens files on Windows too, so reading needs no platform.
    for (const char* name : {"/config/libraryfolders.vdf", "/steamapps/libraryfolders.vdf"})
    {
        std::filesystem::path file = root;
        file += name;
        const std::vector<std::filesystem::path> named = NamedLibraries(ReadKeyValuesFile(file));
        size_t added = 0;
        for (const std::filesystem::path& path : named)
        {
            std::filesystem::path folder = WithoutTrailingSeparators(path);
            if (seen.count(folder.native()))
                continue;
            if (added == MaxSteamLibraries)
            {
                if (overfull)
                    overfull->push_back(file);
                break;
            }
            seen.insert(folder.native());
            folders.push_back(std::move(folder));
            ++added;
        }
        if (!named.empty())
            break;
    }
    return folders;
}

std::filesystem::path SteamAppInstallDir(const std::filesystem::path& library, const wxString& appId)
{
    std::filesystem::path file = WithoutTrailingSeparators(library);
    file += "/steamapps/appmanifest_" + appId.utf8_string() + ".acf";
    const KeyValues manifest = ReadKeyValuesFile(file);
    for (const KeyValue& top : manifest.entries)
    {
        if (!top.isBlock || !top.key.IsSameAs("AppState", false))
            continue;
        const KeyValue* dir = top.Find("installdir");
        if (!dir || dir->isBlock)
            return {};
        // A folder name, never a way out of steamapps/common.
        const std::string& name = dir->raw;
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
            return {};
        return FileName(*dir);
    }
    return {};
}
