#include "steam_library.h"

#include "regular_file.h"

#include <wx/file.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <fcntl.h>
#include <unordered_set>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

KeyValue::KeyValue(KeyValue&& other) noexcept
    : raw(std::move(other.raw)), isBlock(other.isBlock), block(std::move(other.block))
{
    key.swap(other.key);
    text.swap(other.text);
}

KeyValue& KeyValue::operator=(KeyValue&& other) noexcept
{
    key.swap(other.key);
    text.swap(other.text);
    raw.swap(other.raw);
    isBlock = other.isBlock;
    block.swap(other.block);
    return *this;
}

const KeyValue* KeyValue::Find(const wxString& name) const
{
    for (const KeyValue& entry : block)
    {
        if (entry.key.IsSameAs(name, false))
            return &entry;
    }
    return nullptr;
}

namespace
{

wxString Decode(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!utf8.empty())
        return utf8;
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

class Parser
{
public:
    Parser(const std::string& text, int maxDepth) : m_text(text), m_maxDepth(maxDepth)
    {
        // Notepad and some tools put a byte order mark in front.
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            m_pos = 3;
    }

    bool ReadList(std::vector<KeyValue>& out, int depth)
    {
        for (;;)
        {
            Token token = Next();
            switch (token.kind)
            {
            case Kind::End:
                if (depth > 0)
                    return Fail("unterminated block");
                return true;
            case Kind::Close:
                if (depth > 0)
                    return true;
                return Fail("'}' without a block");
            case Kind::Open:
                return Fail("block without a key");
            case Kind::Bad:
                return false;
            case Kind::String:
                break;
            }

            KeyValue entry;
            entry.key = Decode(token.text);
            Token value = Next();
            if (value.kind == Kind::String)
            {
                entry.text = Decode(value.text);
                entry.raw = std::move(value.text);
                out.push_back(std::move(entry));
                continue;
            }
            if (value.kind == Kind::Open)
            {
                if (depth + 1 > m_maxDepth)
                    return Fail(wxString::Format("nested deeper than %d", m_maxDepth));
                entry.isBlock = true;
                const bool ok = ReadList(entry.block, depth + 1);
                out.push_back(std::move(entry));
                if (!ok)
                    return false;
                continue;
            }
            if (value.kind == Kind::Bad)
                return false;
            return Fail("key \"" + entry.key + "\" without a value");
        }
    }

    const wxString& Problem() const { return m_problem; }

private:
    enum class Kind
    {
        String,
        Open,
        Close,
        End,
        Bad
    };

    struct Token
    {
        Kind kind;
        std::string text;
    };

    bool Fail(const wxString& problem)
    {
        m_problem = problem;
        return false;
    }

    static bool IsSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }

    void SkipSpaceAndComments()
    {
        while (m_pos < m_text.size())
        {
            const char c = m_text[m_pos];
            if (IsSpace(c))
                ++m_pos;
            else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/')
            {
                const size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string::npos ? m_text.size() : end + 1;
            }
            else
                return;
        }
    }

    Token Next()
    {
        for (;;)
        {
            SkipSpaceAndComments();
            if (m_pos >= m_text.size())
                return {Kind::End, {}};
            const char c = m_text[m_pos];
            if (c == '{' || c == '}')
            {
                ++m_pos;
                return {c == '{' ? Kind::Open : Kind::Close, {}};
            }
            if (c == '"')
                return Quoted();
            // Valve's files may follow a value with a platform condition,
            // [$WIN32] or [!$X360]; no Steam file we read depends on one.
            // The next ']' is remembered: many '[' before one ']', or before
            // none, cost one scan.
            if (c == '[')
            {
                if (m_nextClose != std::string::npos && m_nextClose <= m_pos)
                    m_nextClose = m_text.find(']', m_pos);
                if (m_nextClose != std::string::npos)
                {
                    m_pos = m_nextClose + 1;
                    continue;
                }
            }
            const size_t start = m_pos;
            while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != '"' &&
                   m_text[m_pos] != '{' && m_text[m_pos] != '}')
                ++m_pos;
            return {Kind::String, m_text.substr(start, m_pos - start)};
        }
    }

    Token Quoted()
    {
        std::string text;
        ++m_pos;
        while (m_pos < m_text.size())
        {
            const char c = m_text[m_pos++];
            if (c == '"')
                return {Kind::String, std::move(text)};
            if (c != '\\')
            {
                text += c;
                continue;
            }
            if (m_pos >= m_text.size())
                break;
            const char e = m_text[m_pos++];
            switch (e)
            {
            case '\\':
            case '"':
                text += e;
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            default:
                // Kept as written, so an unescaped Windows path survives.
                text += '\\';
                text += e;
                break;
            }
        }
        m_problem = "unterminated string";
        return {Kind::Bad, {}};
    }

    const std::string& m_text;
    const int m_maxDepth;
    size_t m_pos = 0;
    size_t m_nextClose = 0; // the first ']' after the last '[' looked at, or npos when none is left
    wxString m_problem;
};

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
#ifdef _WIN32
    return std::filesystem::path(entry.text.ToStdWstring());
#else
    return std::filesystem::path(entry.raw);
#endif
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

KeyValues ParseKeyValues(const std::string& text, int maxDepth)
{
    KeyValues result;
    Parser parser(text, maxDepth);
    result.ok = parser.ReadList(result.entries, 0);
    result.problem = parser.Problem();
    return result;
}

KeyValues ReadKeyValuesFile(const std::filesystem::path& path)
{
    KeyValues result;
    wxLogNull quiet;
    int error = 0;
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
    {
        result.problem = error == NotRegularFile ? "not a regular file" : "can't be opened";
        return result;
    }
    wxFile file(fd); // owns the descriptor
    const wxFileOffset length = file.Length();
    if (length < 0)
    {
        result.problem = "can't be read";
        return result;
    }
    if (static_cast<unsigned long long>(length) > KeyValues::MaxBytes)
    {
        result.problem = "larger than 1 MiB";
        return result;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t got = file.Read(&bytes[done], bytes.size() - done);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return ParseKeyValues(bytes);
}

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
