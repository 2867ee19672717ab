#include "keyvalues.h"

#include "file_source.h"
#include "native.h"

#include <wx/strconv.h>

#include <utility>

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
    FileSource file(path);
    if (!file.IsOpened())
    {
        result.problem = file.ErrorNumber() == NotRegularFile ? "not a regular file" : "can't be opened";
        return result;
    }
    if (file.Size() > KeyValues::MaxBytes)
    {
        result.problem = "larger than 1 MiB";
        return result;
    }
    std::string bytes(static_cast<size_t>(file.Size()), '\0');
    bytes.resize(file.ReadAt(0, &bytes[0], bytes.size()));
    return ParseKeyValues(bytes);
}
