// Windows: names are wide text.

#include "native.h"

#include <wx/log.h>
#include <wx/msw/registry.h>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <sys/stat.h>

#include <windows.h>

#include <shellapi.h>

namespace fs = std::filesystem;

namespace
{

std::string IdentityOf(const fs::path& path)
{
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return (ec ? path : canonical).u8string();
}

FileLook LookAt(const fs::path& path, bool follow, std::error_code& ec)
{
    const fs::file_status status = follow ? fs::status(path, ec) : fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found && !ec)
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec)
        return FileLook();
    FileLook look;
    look.type = status.type();
    if (look.type == fs::file_type::regular)
    {
        look.identity = IdentityOf(path);
        std::error_code sizeError; // a size that can't be read is the read's to report
        const uintmax_t size = fs::file_size(path, sizeError);
        look.size = sizeError ? 0 : size;
    }
    return look;
}

} // namespace

bool WindowsHost()
{
    return true;
}

std::vector<std::string> Arguments(int, char**)
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i)
        args.push_back(fs::path(wide[i]).u8string());
    LocalFree(wide);
    return args;
}

fs::path ToPath(const std::string& bytes)
{
    return fs::u8path(bytes);
}

std::string PathBytes(const fs::path& path)
{
    return path.u8string();
}

wxString ToWx(const fs::path& path)
{
    return wxString(path.wstring());
}

fs::path FromWx(const wxString& path)
{
    return fs::path(path.ToStdWstring());
}

fs::path TextPath(const wxString& text)
{
    return fs::path(text.ToStdWstring());
}

fs::path EnvironmentVariable(const char* name)
{
    const std::wstring wide = wxString(name).ToStdWstring();
    std::wstring value(GetEnvironmentVariableW(wide.c_str(), nullptr, 0), L'\0');
    if (value.empty())
        return fs::path();
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), &value[0], static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

fs::path HomeFolder()
{
    return EnvironmentVariable("USERPROFILE");
}

wxString RegistryText(const wxString& key, const wxString& value)
{
    wxLogNull quiet;
    const wxRegKey regKey(key);
    wxString text;
    if (!regKey.Exists() || !regKey.HasValue(value) || !regKey.QueryValue(value, text))
        return wxString();
    return text;
}

void NameThisThread(const char* name)
{
    // SetThreadDescription came with Windows 10 1607: looked up, not linked.
    using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const Describe describe = reinterpret_cast<Describe>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (describe)
        describe(GetCurrentThread(), wxString(name).wc_str());
}

void ReleaseFreeMemory()
{
    _heapmin();
}

void UseUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
}

bool Escapes(std::FILE* stream)
{
    if (!_isatty(_fileno(stream)))
        return false;
    const HANDLE console = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    return GetConsoleMode(console, &mode) &&
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int OpenRegularFile(const fs::path& path, int& error)
{
    errno = 0;
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
    {
        error = errno ? errno : EIO;
        return -1;
    }
    // Closes the descriptor and says why it isn't one to read.
    const auto refuse = [&](int why)
    {
        error = why ? why : EIO;
        _close(fd);
        return -1;
    };
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0)
        return refuse(errno);
    if ((st.st_mode & _S_IFMT) != _S_IFREG)
        return refuse(NotRegularFile);
    error = 0;
    return fd;
}

int OpenRegularFile(const wxString& path, int& error)
{
    return OpenRegularFile(fs::path(path.ToStdWstring()), error);
}

bool FileSizeOf(int fd, uint64_t& size)
{
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0)
        return false;
    size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return true;
}

bool SeekFile(int fd, uint64_t offset)
{
    return _lseeki64(fd, static_cast<long long>(offset), SEEK_SET) != -1;
}

long long ReadFromFile(int fd, void* buffer, size_t count)
{
    return _read(fd, buffer, static_cast<unsigned>(count < INT_MAX ? count : INT_MAX));
}

void CloseFile(int fd)
{
    _close(fd);
}

FileLook LookAt(const fs::path& path, std::error_code& ec)
{
    return LookAt(path, true, ec);
}

Folder::Folder(const fs::path& path, int fd, const std::string& identity)
    : m_path(path), m_fd(fd), m_identity(identity)
{
}

Folder::~Folder() = default;

std::unique_ptr<Folder> Folder::Open(const fs::path& path, std::error_code& ec)
{
    if (!fs::is_directory(path, ec))
    {
        if (!ec)
            ec = std::make_error_code(std::errc::not_a_directory);
        return nullptr;
    }
    return std::unique_ptr<Folder>(new Folder(path, -1, IdentityOf(path)));
}

std::unique_ptr<Folder> Folder::OpenChild(const fs::path& name, bool, std::error_code& ec)
{
    return Open(m_path / name, ec);
}

std::unique_ptr<Folder> Folder::OpenParent(std::error_code& ec)
{
    return Open(m_path.parent_path(), ec);
}

bool Folder::List(bool follow, std::vector<FolderChild>& children, std::error_code& ec)
{
    for (fs::directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec))
        children.push_back({it->path().filename(), FileLook(), std::error_code()});
    if (ec)
        return false;
    for (FolderChild& child : children)
    {
        std::error_code error;
        child.look = LookAt(m_path / child.name, follow, error);
        if (error != std::errc::no_such_file_or_directory) // else gone since the listing
            child.error = error;
    }
    return true;
}
