#include "output.h"

#include <wx/base64.h>

namespace
{

const char* StatusWord(const FileResult& r)
{
    if (!r.error.empty() || r.id.status == Identification::Unreadable)
        return "ERROR";
    switch (r.id.status)
    {
    case Identification::Known:
        return "OK";
    case Identification::NotValid:
        return "NOT VALID";
    case Identification::NotAWad:
        return "NOT A WAD";
    case Identification::Unreadable:
        break;
    }
    return "ERROR";
}

const char* StatusColour(const FileResult& r)
{
    if (!r.error.empty() || r.id.status == Identification::Unreadable)
        return "\033[1;31m";
    switch (r.id.status)
    {
    case Identification::Known:
        return "\033[1;32m";
    case Identification::NotValid:
        return "\033[1;33m";
    default:
        return "\033[2m";
    }
}

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// "Doom II 1.9; Doom II Copy 1.9": every release the digest is, an add-on
// with the game it needs.
std::string Releases(const Identification& id)
{
    std::string text;
    for (const DigestMatch& m : id.matches)
        text += (text.empty() ? "" : "; ") + Utf8(DescribeMatch(m));
    return text;
}

std::string Describe(const FileResult& r)
{
    if (!r.error.empty())
        return r.error;
    if (r.id.status == Identification::Known)
        return Releases(r.id);
    if (r.id.status == Identification::Unreadable)
        return "a read failed part-way";
    return Utf8(r.id.diagnosis.summary);
}

// Control characters, which would break a line or move the cursor, as
// escapes; every other byte as it is.
std::string Printable(const std::string& bytes)
{
    std::string text;
    for (unsigned char c : bytes)
    {
        if (c == '\n')
            text += "\\n";
        else if (c < 0x20 || c == 0x7F)
        {
            static const char kHex[] = "0123456789abcdef";
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 15];
        }
        else
            text += static_cast<char>(c);
    }
    return text;
}

// Length of the valid UTF-8 sequence at p (n bytes left), or 0.
size_t Utf8Sequence(const unsigned char* p, size_t n)
{
    const unsigned char c = p[0];
    size_t length;
    uint32_t cp;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        length = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        length = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        length = 4, cp = c & 0x07;
    else
        return 0;
    if (n < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// A JSON string of the text; bytes that aren't UTF-8 become U+FFFD, and
// valid is cleared.
std::string JsonString(const std::string& bytes, bool* valid = nullptr)
{
    std::string out = "\"";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();)
    {
        const unsigned char c = p[i];
        const size_t length = Utf8Sequence(p + i, bytes.size() - i);
        if (length == 0)
        {
            out += "\xEF\xBF\xBD";
            if (valid)
                *valid = false;
            ++i;
            continue;
        }
        if (c == '"' || c == '\\')
            out += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || c == 0x7F)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        else
            out.append(bytes, i, length);
        i += length;
    }
    return out + "\"";
}

std::string JsonOrNull(const wxString& text)
{
    return text.empty() ? "null" : JsonString(Utf8(text));
}

std::string Lower(const wxString& text)
{
    return Utf8(text.Lower());
}

} // namespace

std::string PathBytes(const std::filesystem::path& path)
{
#ifdef _WIN32
    return path.u8string();
#else
    return path.string();
#endif
}

Output::Output(std::FILE* out, Options::Format format, bool colour)
    : m_out(out), m_format(format), m_colour(colour)
{
}

void Output::Begin()
{
    if (m_format == Options::Json)
        std::fputs("[", m_out);
}

void Output::End()
{
    if (m_format == Options::Json)
        std::fputs(m_written ? "\n]\n" : "]\n", m_out);
    std::fflush(m_out);
}

void Output::Write(const FileResult& result)
{
    switch (m_format)
    {
    case Options::Text:
        WriteText(result);
        break;
    case Options::Json:
        WriteJson(result);
        break;
    case Options::Digest:
        WriteDigest(result);
        break;
    }
    ++m_written;
}

void Output::WriteText(const FileResult& r)
{
    // Status and description padded, so the paths line up on most lines.
    const char* status = StatusWord(r);
    std::string description = Describe(r);
    if (description.size() < 44)
        description.resize(44, ' ');
    if (m_colour)
        std::fprintf(m_out, "%s%-9s\033[0m  %s  %s\n", StatusColour(r), status, description.c_str(),
                     Printable(PathBytes(r.path)).c_str());
    else
        std::fprintf(m_out, "%-9s  %s  %s\n", status, description.c_str(),
                     Printable(PathBytes(r.path)).c_str());
}

void Output::WriteJson(const FileResult& r)
{
    const Identification& id = r.id;
    const std::string bytes = PathBytes(r.path);
    bool validName = true;
    std::string o = m_written ? ",\n  {" : "\n  {";
    o += "\"path\": " + JsonString(bytes, &validName);
    if (!validName)
    {
        // The exact bytes of a name that isn't UTF-8, for a script that must open it.
        o += ", \"path_base64\": " + JsonString(Utf8(wxBase64Encode(bytes.data(), bytes.size())));
    }
    o += ", \"size\": " + (r.opened ? std::to_string(id.facts.size) : std::string("null"));
    o += ", \"md5\": " + JsonOrNull(id.digests.md5.Lower());
    o += ", \"sha1\": " + JsonOrNull(id.digests.sha1.Lower());
    o += ", \"crc32\": " + JsonOrNull(id.digests.crc32.Lower());
    std::string status = StatusWord(r);
    for (char& c : status)
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    o += ", \"status\": \"" + status + "\"";
    wxString game, version, forGame;
    if (!id.matches.empty())
    {
        const DigestMatch& first = id.matches.front();
        game = first.name;
        version = first.version;
        forGame = first.forGame; // the game a known add-on needs
    }
    else if (id.facts.game.kind == GameGuess::Game || id.facts.game.kind == GameGuess::AddOn)
        game = id.facts.game.game;
    o += ", \"game\": " + JsonOrNull(game) + ", \"version\": " + JsonOrNull(version) +
         ", \"for\": " + JsonOrNull(forGame);
    o += ", \"diagnosis\": [";
    if (!r.error.empty())
        o += JsonString(r.error);
    for (size_t i = 0; r.error.empty() && i < id.diagnosis.lines.size(); ++i)
        o += (i ? ", " : "") + JsonString(Utf8(id.diagnosis.lines[i]));
    o += "]}";
    std::fputs(o.c_str(), m_out);
}

void Output::WriteDigest(const FileResult& r)
{
    if (r.id.digests.md5.empty())
        return;
    // md5sum's own escape: a name with a backslash or a line break gets a
    // leading backslash, and those two written as \\ and \n.
    const std::string bytes = PathBytes(r.path);
    std::string name;
    bool escaped = false;
    for (char c : bytes)
    {
        if (c == '\\' || c == '\n' || c == '\r')
        {
            name += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : "\\r";
            escaped = true;
        }
        else
            name += c;
    }
    std::fprintf(m_out, "%s%s  %s\n", escaped ? "\\" : "", Lower(r.id.digests.md5).c_str(), name.c_str());
}
