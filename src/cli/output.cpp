#include "output.h"

#include "native.h"
#include "shown_text.h"

#include <wx/base64.h>

#include <cerrno>

namespace
{

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// A JSON string of the text; bytes that aren't UTF-8 become U+FFFD, and
// valid is cleared. What ShownText escapes (control characters, C1, the
// invisible format characters, U+2028 and U+2029) is \u escapes: the document
// reads the same, shows safely when it is printed on a terminal, and stays
// one line for a JavaScript reader that takes U+2028 for a line end.
std::string JsonString(const std::string& bytes, bool* valid = nullptr)
{
    std::string out = "\"";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();)
    {
        char32_t c;
        const size_t length = Utf8Sequence(p + i, bytes.size() - i, c);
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
        else if (IsControlCharacter(c))
        {
            // JSON has no escape past U+FFFF: such a character is its UTF-16 pair.
            char escape[16];
            if (c > 0xFFFF)
                std::snprintf(escape, sizeof escape, "\\u%04x\\u%04x",
                              unsigned(0xD800 + ((c - 0x10000) >> 10)),
                              unsigned(0xDC00 + ((c - 0x10000) & 0x3FF)));
            else
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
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

Output::Output(std::FILE* out, Options::Format format, bool colour, bool notes)
    : m_out(out), m_format(format), m_colour(colour), m_notes(notes)
{
}

void Output::Begin()
{
    if (m_format == Options::Json)
        std::fputs("[", m_out);
    NoteError();
}

void Output::End()
{
    if (m_format == Options::Json)
        std::fputs(m_written ? "\n]\n" : "]\n", m_out);
    std::fflush(m_out);
    NoteError();
}

void Output::NoteError()
{
    if (!m_error && std::ferror(m_out))
        m_error = errno ? errno : EIO;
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
    NoteError();
}

void Output::WriteText(const FileResult& r)
{
    std::fputs(ResultLine(r, m_colour).c_str(), m_out);
    if (m_notes)
        std::fputs(NoteLines(r).c_str(), m_out);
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
    wxString game, version, forGame, role, note;
    if (!id.matches.empty())
    {
        const DigestMatch& first = id.matches.front();
        game = first.name;
        version = first.version;
        forGame = first.forGame; // the game a known add-on needs
        role = RoleName(first.role);
        note = first.note;
    }
    else if (id.facts.game.kind == GameGuess::Game || id.facts.game.kind == GameGuess::AddOn)
        game = id.facts.game.game;
    o += ", \"game\": " + JsonOrNull(game) + ", \"version\": " + JsonOrNull(version) +
         ", \"for\": " + JsonOrNull(forGame) + ", \"role\": " + JsonOrNull(role) +
         ", \"note\": " + JsonOrNull(note);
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
