#include "output.h"

#include "file_kinds.h"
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

// The terminal's colour of a verdict: red an error, green a known release,
// yellow one that isn't, dim what isn't a game file.
const char* StatusColour(Verdict verdict)
{
    switch (verdict)
    {
    case Verdict::Known:
    case Verdict::AddOn:
        return "\033[1;32m";
    case Verdict::NotValid:
    case Verdict::Damaged:
        return "\033[1;33m";
    case Verdict::NotAWad:
        return "\033[2m";
    case Verdict::Unreadable:
        break;
    }
    return "\033[1;31m";
}

std::string Lower(const wxString& text)
{
    return Utf8(text.Lower());
}

std::string JsonNumber(uint64_t n)
{
    return std::to_string(n);
}

std::string JsonList(const std::vector<wxString>& texts)
{
    std::string list = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        list += (i ? ", " : "") + JsonString(Utf8(texts[i]));
    return list + "]";
}

// What is damaged in a WAD, with the bytes there and the bytes its header
// and directory need; null for an intact one.
std::string JsonDamage(const FileFacts& facts)
{
    if (facts.kind != FileFacts::Wad || facts.wad.status == WadDirectory::Intact)
        return "null";
    const char* what = facts.wad.status == WadDirectory::BadHeader          ? "header"
                       : facts.wad.status == WadDirectory::DirectoryPastEnd ? "directory"
                                                                            : "lumps";
    std::string o = std::string("{\"what\": \"") + what + "\"";
    o += ", \"bytes_present\": " + JsonNumber(facts.wad.fileSize);
    o += ", \"bytes_needed\": " + (facts.wad.status == WadDirectory::BadHeader
                                       ? std::string("null")
                                       : JsonNumber(facts.wad.bytesNeeded));
    return o + "}";
}

const char* NearWord(NearMiss::How how)
{
    switch (how)
    {
    case NearMiss::None:
        break;
    case NearMiss::SameSize:
        return "same_size";
    case NearMiss::DamagedSameSize:
        return "damaged_same_size";
    case NearMiss::Appended:
        return "appended";
    case NearMiss::HeaderSwitched:
        return "header_switched";
    case NearMiss::CutShort:
        return "cut_short";
    case NearMiss::NearestSize:
        return "nearest_size";
    }
    return nullptr;
}

std::string JsonAppended(const NearMiss& near)
{
    return near.how == NearMiss::Appended ? JsonNumber(near.bytesAppended) : std::string("null");
}

std::string JsonNearest(const NearMiss& near)
{
    const char* how = NearWord(near.how);
    if (!how)
        return "null";
    std::string o = "{\"game\": " + JsonString(Utf8(near.game));
    o += ", \"version\": " + JsonString(Utf8(near.versions));
    o += ", \"size\": " + JsonNumber(near.size);
    o += std::string(", \"how\": \"") + how + "\"";
    o += ", \"bytes_appended\": " + JsonAppended(near);
    return o + "}";
}

std::string JsonEngines(const EngineOutlook& e)
{
    if (e.game.empty() && e.refused.empty())
        return "null";
    std::string o = "{\"game\": " + JsonOrNull(e.game);
    o += ", \"refused\": " + JsonOrNull(e.refused);
    o += ", \"fail\": " + JsonList(e.fail);
    o += ", \"taken_for\": " + JsonOrNull(e.takenFor);
    o += ", \"name_warning\": " + JsonOrNull(e.nameWarning);
    o += ", \"name_to_give\": " + JsonOrNull(e.nameToGive);
    o += ", \"later\": " + JsonList(e.later);
    o += ", \"each\": [";
    for (size_t i = 0; i < e.each.size(); ++i)
    {
        const EngineRun& run = e.each[i];
        o += i ? ", " : "";
        o += "{\"engine\": " + JsonString(run.engine);
        o += ", \"version\": " + JsonString(run.version);
        o += std::string(", \"outcome\": \"") + OutcomeWord(run.outcome) + "\"";
        o += ", \"game\": " + JsonOrNull(run.game);
        o += ", \"taken_for\": " + JsonOrNull(run.takenFor);
        o += ", \"why\": " + JsonOrNull(run.why) + "}";
    }
    return o + "]}";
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
    std::string line = ResultLine(r);
    if (m_colour)
        line =
            StatusColour(r.id.verdict) + line.substr(0, kStatusWidth) + "\033[0m" + line.substr(kStatusWidth);
    std::fputs(line.c_str(), m_out);
    if (m_notes)
        std::fputs(NoteLines(r).c_str(), m_out);
}

void Output::WriteJson(const FileResult& r)
{
    const Identification& id = r.id;
    const std::string bytes = PathBytes(r.path);
    bool validName = true;
    std::string o = m_written ? ",\n  {" : "\n  {";
    o += "\"format\": " + std::to_string(kJsonFormat);
    o += ", \"path\": " + JsonString(bytes, &validName);
    if (!validName)
    {
        // The exact bytes of a name that isn't UTF-8, for a script that must open it.
        o += ", \"path_base64\": " + JsonString(Utf8(wxBase64Encode(bytes.data(), bytes.size())));
    }
    o += ", \"size\": " + (r.opened ? std::to_string(id.facts.size) : std::string("null"));
    o += ", \"md5\": " + JsonOrNull(id.digests.md5.Lower());
    o += ", \"sha1\": " + JsonOrNull(id.digests.sha1.Lower());
    o += ", \"crc32\": " + JsonOrNull(id.digests.crc32.Lower());
    std::string status = StatusWord(r.id.verdict);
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
    else if (id.facts.kind == FileFacts::Wad)
        game = id.facts.game.game; // a mod's is the game it is for
    o += ", \"game\": " + JsonOrNull(game) + ", \"version\": " + JsonOrNull(version) +
         ", \"for\": " + JsonOrNull(forGame) + ", \"role\": " + JsonOrNull(role) +
         ", \"note\": " + JsonOrNull(note);
    o += ", \"diagnosis\": [";
    if (!r.error.empty())
        o += JsonString(r.error);
    for (size_t i = 0; r.error.empty() && i < id.diagnosis.lines.size(); ++i)
        o += (i ? ", " : "") + JsonString(Utf8(id.diagnosis.lines[i]));
    o += "]";
    // The diagnosis as fields, for scripts.
    const bool read = r.opened && r.error.empty();
    const FileFacts& facts = id.facts;
    const bool wad = read && facts.kind == FileFacts::Wad;
    o += ", \"kind\": " + (read ? JsonOrNull(FileKindName(facts)) : std::string("null"));
    o += ", \"edition\": " +
         (wad && id.matches.empty() ? JsonOrNull(facts.game.edition) : std::string("null"));
    o += ", \"family\": " + (wad ? JsonOrNull(facts.game.family) : std::string("null"));
    o += ", \"lumps\": " + (wad ? std::to_string(facts.wad.lumpCount) : std::string("null"));
    // Lump names are bytes: one that isn't UTF-8 gets U+FFFD, as a path does.
    std::string maps = "[";
    for (size_t i = 0; i < facts.game.maps.size(); ++i)
        maps += (i ? ", " : "") + JsonString(facts.game.maps[i]);
    o += ", \"maps\": " + (wad ? maps + "]" : std::string("null"));
    o += ", \"damage\": " + (read ? JsonDamage(facts) : std::string("null"));
    const NearMiss& near = id.diagnosis.nearest;
    o += ", \"nearest\": " + JsonNearest(near);
    o += ", \"bytes_appended\": " + JsonAppended(near);
    o += std::string(", \"header_switched\": ") + (near.how == NearMiss::HeaderSwitched ? "true" : "false");
    o += ", \"engines\": " + (read ? JsonEngines(id.engines) : std::string("null"));
    o += "}";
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
