// Which copy to give a demo or a netgame, where a game is found in copies
// that differ.

#include "reference_copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The list: Doom II with its reference 1.9, Doom without a reference version,
// Heretic with two versions of one digest.
std::vector<GameEntry> List()
{
    std::vector<GameEntry> games(3);
    games[0].name = "Doom II";
    games[0].versions = {{"1.666", "a", 0, VersionRole::Outdated, "Servers expect 1.9: patch it."},
                         {"1.9", "b", 0, VersionRole::Reference, "The one servers expect."},
                         {"2024", "c", 0, VersionRole::ReRelease, "Demos desync: use 1.9."},
                         {"1.8", "d", 0, VersionRole::None, ""}};
    games[1].name = "Doom";
    games[1].versions = {{"1.2", "e", 0, VersionRole::Outdated, "Patch it to 1.9."},
                         {"1.9", "f", 0, VersionRole::Edition, "Episodes 1 to 3."}};
    games[2].name = "Heretic";
    games[2].versions = {{"1.2", "g", 0, VersionRole::Outdated, "Patch it to 1.3."},
                         {"1.3", "h", 0, VersionRole::Reference, "The one servers expect."},
                         {"1.3 CD", "h", 0, VersionRole::None, ""}};
    return games;
}

// A known file with the digest of the list's version of the game, matching
// every version of that digest, as the list's lookup does.
FileResult Known(const char* path, const char* game, const char* version)
{
    FileResult r;
    r.path = path;
    r.opened = true;
    r.id.verdict = Verdict::Known;
    for (const GameEntry& entry : List())
        for (const VersionEntry& v : entry.versions)
            if (entry.name == game && v.version == version)
                r.id.digests.md5 = v.hash;
    for (const GameEntry& entry : List())
        for (const VersionEntry& v : entry.versions)
            if (v.hash == r.id.digests.md5)
                r.id.matches.push_back({entry.name, v.version, entry.forGame, v.role, v.note});
    return r;
}

TEST(ReferenceCopies, NameTheReferenceCopyOrSayThereIsNone)
{
    FileResult unknown = Known("/g/mod.wad", "Doom II", "1.666");
    unknown.id.verdict = Verdict::NotValid;
    FileResult failed = Known("/g/bad.wad", "Doom II", "1.666");
    failed.error = "Input/output error";
    const struct
    {
        const char* what;
        std::vector<FileResult> results;
        std::vector<std::string> lines;
    } cases[] = {
        {"a store install: the classic copy named, wherever it comes",
         {Known("/s/rerelease/DOOM2.WAD", "Doom II", "2024"),
          Known("/s/base/doom2/DOOM2.WAD", "Doom II", "1.9")},
         {"Doom II: for demos and netgames use /s/base/doom2/DOOM2.WAD (1.9)"}},
        {"none of the copies: the version that is, and the first note's advice",
         {Known("/g/doom2.wad", "Doom II", "1.8"), Known("/g/old/doom2.wad", "Doom II", "1.666"),
          Known("/g/new/doom2.wad", "Doom II", "2024")},
         {"Doom II: none of these copies is the one for demos and netgames (1.9); 1.666: Servers expect 1.9: "
          "patch it."}},
        {"a game without a reference version in the list: the first copy's note",
         {Known("/g/old/doom.wad", "Doom", "1.2"), Known("/g/doom.wad", "Doom", "1.9")},
         {"Doom: none of these copies is the one for demos and netgames; 1.2: Patch it to 1.9."}},
        {"each game its line, in the order found",
         {Known("/g/doom.wad", "Doom", "1.9"), Known("/g/a.wad", "Doom II", "1.9"),
          Known("/g/doom12.wad", "Doom", "1.2"), Known("/g/b.wad", "Doom II", "1.666")},
         {"Doom: none of these copies is the one for demos and netgames; 1.9: Episodes 1 to 3.",
          "Doom II: for demos and netgames use /g/a.wad (1.9)"}},
        {"one version twice is no choice",
         {Known("/g/a.wad", "Doom II", "1.9"), Known("/g/b.wad", "Doom II", "1.9")},
         {}},
        {"one file of two versions that share its digest is one copy",
         {Known("/g/heretic.wad", "Heretic", "1.3")},
         {}},
        {"and so are two files of that digest",
         {Known("/g/heretic.wad", "Heretic", "1.3"), Known("/g/cd/heretic.wad", "Heretic", "1.3 CD")},
         {}},
        {"such a file beside a copy that differs: the choice is named",
         {Known("/g/old/heretic.wad", "Heretic", "1.2"), Known("/g/heretic.wad", "Heretic", "1.3")},
         {"Heretic: for demos and netgames use /g/heretic.wad (1.3)"}},
        {"one version and files that aren't known releases",
         {Known("/g/a.wad", "Doom II", "1.666"), unknown, failed},
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReferenceCopies copies;
        for (const FileResult& r : c.results)
            copies.Add(r);
        EXPECT_EQ(copies.Lines(List()), c.lines);
    }
}

TEST(ReferenceCopies, ShowNamesAndNotesSafe)
{
    ReferenceCopies copies;
    copies.Add(Known("/g/\x1b[2Jdoom2.wad", "Doom II", "1.9"));
    copies.Add(Known("/g/x.wad", "Doom II", "1.666"));
    EXPECT_EQ(copies.Lines(List()),
              std::vector<std::string>{"Doom II: for demos and netgames use /g/\\x1b[2Jdoom2.wad (1.9)"});
}

} // namespace
