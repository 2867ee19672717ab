#pragma once

// What differs between the systems Corvane runs on, behind one header: the
// build compiles native_unix.cpp or native_windows.cpp.
//
// A native path holds a name as the system gives it: bytes on Unix, wide
// text on Windows, so that a name that isn't valid text in any encoding can
// still be opened.

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// Whether the program runs on Windows: known when building.
bool WindowsHost();

// The arguments after the program's name as the system gives them: bytes on
// Unix; on Windows the wide command line, as UTF-8, since the ANSI one loses
// what its code page lacks.
std::vector<std::string> Arguments(int argc, char** argv);

// A native path from the bytes Arguments and PathBytes give, and back.
std::filesystem::path ToPath(const std::string& bytes);
std::string PathBytes(const std::filesystem::path& path);
// The path as the toolkit holds it (in its file-name encoding on Unix), to
// hand to the toolkit's file functions.
wxString ToWx(const std::filesystem::path& path);
// And back: a path the toolkit gives (a dropped file, a chosen folder).
std::filesystem::path FromWx(const wxString& path);
// Text (a table's, the registry's) as a native path: UTF-8 on Unix.
std::filesystem::path TextPath(const wxString& text);

// A variable as the system holds it, empty when unset: not through the
// locale's conversion, which the C locale (the program never sets another)
// fails for any byte past ASCII.
std::filesystem::path EnvironmentVariable(const char* name);
// The home folder: HOME, else the user's entry in the password database; on
// Windows USERPROFILE.
std::filesystem::path HomeFolder();
// The text of a value in the Windows registry, e.g.
// ("HKCU\Software\Valve\Steam", "SteamPath"); empty when the key or the
// value is missing, and on other systems.
wxString RegistryText(const wxString& key, const wxString& value);

// Names the calling thread as debuggers and the system's lists of threads
// show it (15 characters at most), so that Corvane's own threads can be told
// from the toolkit's.
void NameThisThread(const char* name);

// Hands the memory that a large piece of work freed back to the system: the
// C library keeps it for the process otherwise, in the pools of the threads
// that used it.
void ReleaseFreeMemory();

// Makes the console show the UTF-8 the program writes (Windows' console
// takes its code page otherwise).
void UseUtf8Console();
// Whether the stream is a terminal that takes escape sequences (colour, and
// clearing the progress line). Windows' console takes them once asked.
bool Escapes(std::FILE* stream);

// Opening a file to read it, and only a regular file: reading a FIFO would
// wait for a writer for ever, a device may never end, and a terminal could
// become ours. On Unix the open itself can't wait (O_NONBLOCK: a FIFO put
// where a file was is opened at once), the descriptor's type is checked with
// fstat, and reads block again. On Windows pipes and devices aren't in the
// file system; the type is checked all the same.

// The error for a file that is there but isn't a regular file.
const int NotRegularFile = -1;

// A descriptor to read the file from (a C runtime one on Windows; hand it to
// the functions below, to wxFile or to fdopen), or -1 with error set to
// errno's value or NotRegularFile. Paths of any length.
int OpenRegularFile(const std::filesystem::path& path, int& error);
// The same for a path the toolkit holds (in the file-name encoding).
int OpenRegularFile(const wxString& path, int& error);

// The size of the open file; false with errno set when it can't be known.
bool FileSizeOf(int fd, uint64_t& size);
// Where the next read starts; false with errno set when it can't be moved.
bool SeekFile(int fd, uint64_t offset);
// Reads up to count bytes: how many were read, 0 at the end of the file, -1
// with errno set when the read failed.
long long ReadFromFile(int fd, void* buffer, size_t count);
void CloseFile(int fd);

// What the folder walk sees of a file or a folder.
struct FileLook
{
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::string identity; // what makes two paths the same file
    uint64_t size = 0;    // a regular file's, as the look found it
};

// A name in a folder, from the folder's listing.
struct FolderChild
{
    std::filesystem::path name;
    FileLook look; // type none: gone since the listing
    std::error_code error;
};

// What the path names, links followed; a path of any length.
FileLook LookAt(const std::filesystem::path& path, std::error_code& ec);

// A folder of the walk. On Unix it is held open, so that its names are
// reached with openat and fstatat whatever the length of its path, and it
// holds no path at all: a deep branch of folders then costs memory in
// proportion to its depth. Windows has no openat, and a folder there is
// reached by its path.
class Folder
{
public:
    // The folder at path, links followed; null with ec when it can't be opened.
    static std::unique_ptr<Folder> Open(const std::filesystem::path& path, std::error_code& ec);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The subfolder name; a link to one is followed only when follow is set.
    std::unique_ptr<Folder> OpenChild(const std::filesystem::path& name, bool follow, std::error_code& ec);
    // The folder it is in. Reached through a link, that is the parent of
    // the link's target on Unix (where ".." leads), of the link on Windows:
    // the caller compares identities.
    std::unique_ptr<Folder> OpenParent(std::error_code& ec);

    const std::string& Identity() const { return m_identity; }

    // Its names, in no order, each with what it is (links followed when
    // follow is set). False when it can't be read.
    bool List(bool follow, std::vector<FolderChild>& children, std::error_code& ec);

private:
    Folder(const std::filesystem::path& path, int fd, const std::string& identity);

    std::filesystem::path m_path; // where folders are reached by path; else empty
    int m_fd;                     // where they are held open; else -1
    std::string m_identity;
};
