#include "diagnosis.h"

#include "file_kinds.h"
#include "match.h"
#include "memory_source.h"
#include "nearest_release.h"

#include <algorithm>
#include <optional>

namespace
{

wxString Bytes(unsigned long long n)
{
    return GroupDigits(n) + (n == 1 ? " byte" : " bytes");
}

wxString Plural(unsigned long long n, const char* one, const char* many)
{
    return GroupDigits(n) + " " + (n == 1 ? one : many);
}

wxString Named(const NearestRelease& release)
{
    return release.game + " " + release.versions;
}

// The game's name as a player would say it: "Doom II BFG Edition".
wxString GameText(const GameGuess& game)
{
    return game.edition.empty() ? game.game : game.game + " " + game.edition;
}

wxString WhatWadIs(const FileFacts& facts)
{
    const WadDirectory& wad = facts.wad;
    const GameGuess& game = facts.game;
    const wxString word = FileKindName(facts); // IWAD or PWAD
    // As the header counts them, as JSON and the report do.
    const wxString lumps =
        Plural(static_cast<unsigned long long>(std::max<int32_t>(wad.lumpCount, 0)), "lump", "lumps");
    switch (game.kind)
    {
    case GameGuess::Game:
        if (wad.iwadHeader)
            return GameText(game) + " game data (IWAD, " + lumps + ").";
        // Several real releases carry the PWAD word; the content decides.
        return GameText(game) + " game data (" + lumps + "; its header says PWAD, as some releases' do).";
    case GameGuess::AddOn:
        return GameText(game) + " add-on data (" + word + ", " + lumps +
               "): it is loaded together with its game's IWAD.";
    case GameGuess::Mod:
        return wxString("A mod (PWAD") + (wad.iwadHeader ? ", though its header says IWAD" : "") + ") " +
               (game.game.empty() ? wxString("") : "for " + game.game + " ") +
               "rather than a game: it is loaded together with the game's IWAD.";
    case GameGuess::Unknown:
        break;
    }
    if (wad.lumpCount == 0 && wad.status == WadDirectory::Intact)
        return "An empty WAD (" + word + "): its header lists no lumps.";
    if (wad.lumps.empty() && wad.status == WadDirectory::DirectoryPastEnd)
        return "A WAD (" + word + ") whose directory lies past the end of the file: its game can't be told.";
    if (wad.lumps.empty())
        return "A WAD (" + word + ") whose directory can't be read.";
    if (!game.family.empty())
        return "A WAD (" + word + ", " + lumps + ") with " + game.family +
               "'s lumps but no maps: no game on its own.";
    return "A WAD (" + word + ", " + lumps + ") of no game Corvane knows, without maps.";
}

wxString IntactOrDamaged(const WadDirectory& wad)
{
    switch (wad.status)
    {
    case WadDirectory::Intact:
        return wad.lumpCount == 0 ? wxString() : "Intact: the directory and every lump lie inside the file.";
    case WadDirectory::BadHeader:
        return wxString::Format("Damaged: its header gives %ld lumps with the directory at byte %ld.",
                                long(wad.lumpCount), long(wad.directoryOffset));
    case WadDirectory::DirectoryPastEnd:
        return "Damaged or cut short: " + Bytes(wad.fileSize) + " present, the directory needs " +
               GroupDigits(wad.bytesNeeded) + ".";
    case WadDirectory::LumpsPastEnd:
        return "Damaged or cut short: " + Bytes(wad.fileSize) + " present, its lumps need " +
               GroupDigits(wad.bytesNeeded) + " (" + Plural(wad.lumpsPastEnd, "lump reaches", "lumps reach") +
               " past the end).";
    }
    return wxString();
}

NearMiss NearMissOf(const NearestRelease& release, NearMiss::How how)
{
    NearMiss near;
    near.how = how;
    near.game = release.game;
    near.versions = release.versions;
    near.size = release.size;
    return near;
}

// The release its digest named, with every label of that game that digest has.
NearMiss NearMissOf(const std::vector<DigestMatch>& matches, NearMiss::How how, uint64_t size)
{
    NearMiss near;
    near.how = how;
    near.game = matches.front().name;
    near.size = size;
    for (const DigestMatch& match : matches)
        if (match.name == near.game)
            near.versions += (near.versions.empty() ? "" : " / ") + match.version;
    return near;
}

wxString Named(const NearMiss& near)
{
    return near.game + " " + near.versions;
}

// The release of exactly this size: of the file's game where its lumps tell
// it, of the add-ons for a mod, else of any game.
NearestRelease ReleaseOfSize(const FileFacts& facts, const std::vector<GameEntry>& games)
{
    const GameGuess& guess = facts.game;
    if (guess.kind == GameGuess::Game || guess.kind == GameGuess::AddOn)
    {
        const NearestRelease nearest = FindNearestRelease(games, guess.game, facts.size);
        return nearest.found && nearest.size == facts.size ? nearest : NearestRelease();
    }
    return FindReleaseOfSize(games, facts.size,
                             guess.kind == GameGuess::Mod ? ReleasesOf::AddOns : ReleasesOf::AnyGame);
}

// The release the file nearly is, as fields in near; its line for the box,
// and in brief the phrase for a one-line summary. game is that release's
// where more than the file's lumps named it.
wxString Nearest(const FileFacts& facts, const std::vector<GameEntry>& games, wxString& brief, wxString& game,
                 NearMiss& near)
{
    const WadDirectory& wad = facts.wad;
    const NearMissEvidence& evidence = facts.nearMiss;

    // Its digests tell exactly what happened to a release.
    if (!evidence.prefix.empty())
    {
        near = NearMissOf(evidence.prefix, NearMiss::Appended, evidence.prefixSize);
        near.bytesAppended = facts.size - evidence.prefixSize;
        game = near.game;
        brief = Named(near) + " with " + Bytes(near.bytesAppended) + " appended";
        return brief + "; engines load it as it is.";
    }
    if (!evidence.switched.empty())
    {
        near = NearMissOf(evidence.switched, NearMiss::HeaderSwitched, facts.size);
        game = near.game;
        brief = Named(near) + " with its header word switched to " + (wad.iwadHeader ? "IWAD" : "PWAD");
        return brief + "; engines load it as it is.";
    }

    // Damaged, yet exactly a release's size: its lumps may not tell the game,
    // the size does.
    if (wad.status != WadDirectory::Intact)
    {
        const NearestRelease same = ReleaseOfSize(facts, games);
        if (same.found)
        {
            near = NearMissOf(same, NearMiss::DamagedSameSize);
            game = near.game;
            brief = "damaged copy of " + Named(near);
            return "Same size as " + Named(near) + " (" + Bytes(near.size) + "), but its " +
                   (wad.status == WadDirectory::BadHeader ? "header" : "directory") +
                   " is damaged: a damaged copy of it.";
        }
    }

    const bool short_ =
        wad.status == WadDirectory::DirectoryPastEnd || wad.status == WadDirectory::LumpsPastEnd;
    const bool known = facts.game.kind == GameGuess::Game || facts.game.kind == GameGuess::AddOn;

    // A cut file's header still tells how long the whole file was.
    if (short_)
    {
        const NearestRelease whole = FindReleaseOfSize(games, wad.bytesNeeded);
        if (whole.found && (!known || whole.game.IsSameAs(facts.game.game, false)))
        {
            near = NearMissOf(whole, NearMiss::CutShort);
            game = whole.game;
            brief = "cut-short copy of " + Named(whole) + "?";
            return Bytes(whole.size) + " is the size of " + Named(whole) +
                   ": probably a cut-short copy of it.";
        }
    }
    // A mod or a WAD of no game is held against the known add-ons, which are
    // PWADs too; only a size that is exactly one of theirs says anything.
    const NearestRelease nearest = known ? FindNearestRelease(games, facts.game.game, facts.size)
                                         : FindReleaseOfSize(games, facts.size, ReleasesOf::AddOns);
    if (!nearest.found)
        return wxString();
    if (nearest.size == facts.size)
    {
        near = NearMissOf(nearest, NearMiss::SameSize);
        brief = "same size as " + Named(nearest) + ", other bytes";
        return "Same size as " + Named(nearest) + " (" + Bytes(nearest.size) +
               "), but other bytes: a changed or corrupted copy of it.";
    }
    near = NearMissOf(nearest, NearMiss::NearestSize);
    brief = "nearest " + Named(nearest);
    const unsigned long long diff =
        nearest.size > facts.size ? nearest.size - facts.size : facts.size - nearest.size;
    return "Nearest known release: " + Named(nearest) + ", " + Bytes(nearest.size) + " (this file is " +
           Bytes(diff) + (facts.size > nearest.size ? " larger)." : " smaller).");
}

void DiagnoseWad(const FileFacts& facts, const std::vector<GameEntry>& games, Diagnosis& d)
{
    const GameGuess& game = facts.game;
    if (game.kind == GameGuess::Mod)
    {
        // The header's word, as the other lines give it.
        d.game = wxString(facts.wad.iwadHeader ? "mod (IWAD)" : "mod (PWAD)") +
                 (game.game.empty() ? wxString() : " for " + game.game);
        d.gameName = game.game;
    }
    else
        d.game = d.gameName = GameText(game);
    d.lines.push_back(WhatWadIs(facts));
    wxString nearBrief, nearGame;
    for (const wxString& line :
         {IntactOrDamaged(facts.wad), Nearest(facts, games, nearBrief, nearGame, d.nearest)})
        if (!line.empty())
            d.lines.push_back(line);

    const WadDirectory& wad = facts.wad;
    d.summary = d.game.empty() ? "WAD (" + d.kind + ")" : d.game;
    if (wad.status == WadDirectory::BadHeader)
        d.summary += ", damaged header";
    else if (wad.status != WadDirectory::Intact)
        d.summary += ", damaged or cut short (" + GroupDigits(wad.fileSize) + " of " +
                     GroupDigits(wad.bytesNeeded) + " bytes)";
    if (!nearBrief.empty())
        d.summary += ", " + nearBrief;
    if (d.gameName.empty())
        d.gameName = nearGame;
    if (!game.maps.empty())
        d.lines.push_back("Maps: " + DescribeMaps(game.maps) + ".");
}

// "Doom II 1.9" (an add-on says what it needs) when the member is a known
// release, else empty.
wxString KnownAs(const ZipMember& member, const DigestIndex& index)
{
    if (member.md5.empty())
        return wxString();
    const std::vector<DigestMatch> matches = index.Find(member.md5);
    return matches.empty() ? wxString() : DescribeMatch(matches.front());
}

// What a member's first bytes say it is: "IWAD, 2,919 lumps", "ZIP
// archive", "not a WAD file"; empty when they weren't read.
wxString WhatHeadSays(const std::vector<unsigned char>& head)
{
    if (head.empty())
        return wxString();
    const std::string word(head.begin(), head.begin() + std::min<size_t>(4, head.size()));
    if (head.size() >= 8 && (word == "IWAD" || word == "PWAD"))
    {
        const uint32_t lumps = head[4] | (head[5] << 8) | (head[6] << 16) | (uint32_t(head[7]) << 24);
        return word + ", " + Plural(lumps, "lump", "lumps");
    }
    MemorySource source(head.data(), head.size());
    return BidFileKind(head, source).name;
}

wxString MemberLine(const ZipMember& member, const DigestIndex& index)
{
    const wxString head = member.name + " (" + Bytes(member.size) + ")";
    const wxString says = WhatHeadSays(member.head);
    if (member.md5.empty())
        return head + " can't be checked: " + member.problem +
               (says.empty() ? wxString() : "; by its first bytes: " + says) + ".";
    const wxString release = KnownAs(member, index);
    if (release.empty())
        return head + " matches no known release.";
    return head + " is " + release + ".";
}

void DiagnoseZip(const ZipListing& zip, const std::vector<GameEntry>& games, const DigestIndex* index,
                 Diagnosis& d)
{
    if (!zip.readable)
    {
        d.lines.push_back("A ZIP archive that can't be read: " + zip.problem + ".");
        d.summary = "ZIP archive that can't be read: " + zip.problem;
        return;
    }
    if (zip.wads.empty())
    {
        d.lines.push_back("A ZIP archive with no WAD file in it (" + Plural(zip.entries, "entry", "entries") +
                          ").");
        return;
    }
    // Up to 64 members, each looked up twice: one index rather than a walk of
    // the whole table for each.
    std::optional<DigestIndex> own;
    if (!index)
        index = &own.emplace(games);
    d.lines.push_back("A ZIP archive, not a WAD: take the WAD file out of it and check that. Inside:");
    d.summary = "ZIP archive:";
    for (size_t i = 0; i < zip.wads.size(); ++i)
    {
        const ZipMember& member = zip.wads[i];
        const wxString release = KnownAs(member, *index);
        wxString what = release.empty() ? wxString(" unknown") : " is " + release;
        if (member.md5.empty())
            what = " not checked: " + (member.brief.empty() ? member.problem : member.brief);
        d.summary += (i ? "; " : " ") + member.name + what;
    }
    if (zip.skippedWads)
        d.summary += L"; \u2026";
    // Three lines for the members: all of them, or two and a count of the rest.
    const uint64_t total = zip.wads.size() + zip.skippedWads;
    const size_t shown = total > 3 ? 2 : zip.wads.size();
    for (size_t i = 0; i < shown; ++i)
        d.lines.push_back(MemberLine(zip.wads[i], *index));
    if (shown < total)
        d.lines.push_back(L"\u2026 and " + Plural(total - shown, "more WAD file", "more WAD files") + ".");
}

// "3C 21 44 4F 43 54 59 50 ("<!DOCTYPE")": the bytes, and the text they
// spell when they are all printable, which often tells what the file is.
wxString FirstBytes(const std::vector<unsigned char>& bytes, size_t count)
{
    wxString hex;
    wxString text;
    for (size_t i = 0; i < bytes.size() && i < count; ++i)
    {
        hex += wxString::Format(i ? " %02X" : "%02X", bytes[i]);
        if (text.length() == i && bytes[i] >= 0x20 && bytes[i] < 0x7F)
            text += wxUniChar(bytes[i]);
    }
    return text.length() == std::min(bytes.size(), count) ? hex + " (\"" + text + "\")" : hex;
}

// Whether what engines will do is worth a line beside the rest: where the
// name misleads them, some engine fails on it, they take it for another game
// than the first line names, or it has no map to start from. A damaged file,
// a mod and an add-on say already that they are no game to start.
bool SaysMore(const EngineOutlook& engines, const FileFacts& facts, const Diagnosis& d)
{
    if (!engines.nameWarning.empty())
        return true;
    if (!engines.refused.empty())
    {
        // A damaged file, a mod and an add-on say already why; a crash is news.
        const bool crash =
            std::any_of(engines.each.begin(), engines.each.end(),
                        [](const EngineRun& run) { return run.outcome == EngineRun::Crashes; });
        return crash || (facts.wad.status == WadDirectory::Intact && facts.game.kind != GameGuess::Mod &&
                         facts.game.kind != GameGuess::AddOn);
    }
    if (!engines.fail.empty() || !engines.later.empty())
        return true;
    return !engines.game.empty() && engines.game != d.game;
}

} // namespace

wxString GroupDigits(unsigned long long number)
{
    wxString digits;
    do
    {
        digits.insert(0, 1, wxUniChar('0' + int(number % 10)));
        number /= 10;
    } while (number > 0);
    wxString text;
    for (size_t i = 0; i < digits.length(); ++i)
    {
        if (i > 0 && (digits.length() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

Diagnosis Diagnose(const FileFacts& facts, const std::vector<GameEntry>& games, const DigestIndex* index,
                   const EngineOutlook* engines)
{
    Diagnosis d;
    d.kind = FileKindName(facts);
    if (facts.kind == FileFacts::Wad)
        DiagnoseWad(facts, games, d);
    else if (facts.kind == FileFacts::Zip)
        DiagnoseZip(facts.zip, games, index, d);
    else
    {
        wxString line = FileKindOf(facts.kind).line;
        line.Replace("%s", FirstBytes(facts.head, 8));
        d.lines.push_back(line);
    }
    if (d.summary.empty())
        d.summary = d.kind;
    if (engines && facts.kind == FileFacts::Wad && SaysMore(*engines, facts, d))
    {
        // Before the maps, which stay last. Four lines at most: where the
        // engines' word would make a fifth, it says more than "Intact".
        const bool maps = !d.lines.empty() && d.lines.back().StartsWith("Maps: ");
        d.lines.insert(maps ? d.lines.end() - 1 : d.lines.end(), engines->line);
        if (d.lines.size() > 4)
            d.lines.erase(std::remove_if(d.lines.begin(), d.lines.end(),
                                         [](const wxString& line) { return line.StartsWith("Intact: "); }),
                          d.lines.end());
        if (!engines->brief.empty())
            d.summary += ", " + engines->brief;
    }
    return d;
}
