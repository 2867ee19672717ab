#pragma once

#include "stop_token.h"

#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// The files to look at, in a stable order: the order of the arguments, and
// within a folder its files sorted by name. Every name that leads to a file
// is an entry (a hard link, a link, another place), since engines go by the
// name; a file met again under another name is read once, at its first.
class FileList
{
public:
    struct Entry
    {
        std::filesystem::path path;
        bool named;           // given on the command line (or a search place's file), not found in a folder
        wxString where;       // what led to it, as the caller shows it: a place, "dropped", ...
        std::string identity; // what makes two paths the same file
        uint64_t size = 0;    // as the walk found it
        // Another name of the file of that earlier entry, which reads it; -1
        // for a file's first name.
        long sameAs = -1;
    };
    struct Error
    {
        std::filesystem::path path;
        std::string reason;
        wxString where;     // as the entries': the place or the request it was met in
        bool named = false; // the path itself was given (not met in a folder)
    };

    // Whether symbolic links met inside a folder are followed, as find -L
    // does; a link named on the command line always is. A stop ends a walk
    // early.
    explicit FileList(bool followLinks = false, const StopToken* stop = nullptr);

    // A file, or a folder walked recursively. where is given to its entries.
    void Add(const std::filesystem::path& path, const wxString& where = wxString());
    // A search place: its files (its subfolders too when recursive). A place
    // that doesn't exist is passed over quietly; what fails inside one is an
    // error. Links in a place are followed whatever followLinks says: engines
    // read the files the place holds through links, and people link their
    // IWADs into these folders.
    void AddPlace(const std::filesystem::path& folder, bool recursive, const wxString& where = wxString());

    const std::vector<Entry>& Entries() const { return m_entries; }
    const std::vector<Error>& Errors() const { return m_errors; }

private:
    void Walk(const std::filesystem::path& top, bool recursive, bool follow, bool quietWhenMissing,
              const wxString& where);

    bool m_follow;
    const StopToken* m_stop;
    std::vector<Entry> m_entries;
    std::vector<Error> m_errors;
    void List(std::filesystem::path path, bool named, const wxString& where, const std::string& identity,
              uint64_t size);

    std::map<std::string, size_t> m_files; // identities of the files listed, and their entries
    std::set<std::string> m_paths;         // and every name listed, as an absolute, normal path
    std::set<std::string> m_folders;       // and of the folders entered, so that a link loop ends
};
