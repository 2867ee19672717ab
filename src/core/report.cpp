#include "report.h"

#include "file_kinds.h"
#include "shown_text.h"
#include "version.h"

namespace
{

// A value as it may be shown: names from the file and the list may hold
// control characters, which a pasted report must not carry.
void Add(wxString& text, const char* name, const wxString& value)
{
    if (!value.empty())
        text += wxString(name) + ": " + ShownText(value) + "\n";
}

} // namespace

wxString MakeReport(const ReportInput& in)
{
    const FileFacts& facts = in.facts;
    wxString text;
    if (!in.path.empty())
        text += "File: " + ShownPath(in.path) + "\n";
    Add(text, "Size", GroupDigits(facts.size) + " bytes");
    Add(text, "MD5", in.md5);
    Add(text, "SHA-1", in.digests.ok ? in.digests.sha1 : wxString("(couldn't be read)"));
    Add(text, "CRC-32", in.digests.ok ? in.digests.crc32 : wxString("(couldn't be read)"));
    Add(text, "Kind", FileKindName(facts));
    Add(text, "Game", in.diagnosis.game);
    if (facts.kind == FileFacts::Wad)
    {
        Add(text, "Lumps", wxString::Format("%ld", long(facts.wad.lumpCount)));
        Add(text, "Maps", facts.game.maps.empty() ? wxString("none") : DescribeMaps(facts.game.maps));
    }
    for (const ZipMember& member : facts.zip.wads)
        Add(text, "Member",
            member.name + ", " + GroupDigits(member.size) + " bytes, MD5 " +
                (member.md5.empty() ? member.problem : member.md5));
    for (const DigestMatch& match : in.matches)
    {
        Add(text, "Known release", DescribeMatch(match));
        Add(text, "Role", RoleName(match.role));
        Add(text, "Note", match.note);
    }
    // A file that matched nothing has this among its diagnosis' lines.
    if (!in.matches.empty() && in.engines.ForAKnownRelease())
        Add(text, "Engines", in.engines.line);
    Add(text, "Verdict", in.matches.empty() ? "This IWAD is NOT valid!" : "Known release");
    for (const wxString& line : in.diagnosis.lines)
        Add(text, "Diagnosis", line);
    text += "Corvane " CORVANE_VERSION "\n";
    return text;
}
