// The bundled list against a second source that no one here wrote: the size
// and MD5 lists of Debian's game-data-packager, fetched by
// scripts/fetch_packager_lists.sh into CORVANE_PACKAGER_LISTS_DIR. Every WAD
// of the Doom-family games that the packager knows must be in the list, with
// the same size, as the game its file name says; only the files the list
// leaves out on purpose may be missing.

#include "data_support.h"
#include "hash_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string kDir = CORVANE_PACKAGER_LISTS_DIR;

// One line of size_and_md5.
struct PackagerFile
{
    std::string size; // "_" where the packager doesn't know it
    std::string md5;
    std::string game;  // the packager's name of the game: "doom2"
    std::string group; // e.g. "masterlevels wads"; empty where the list has no groups
    std::string name;  // e.g. "nerve.wad?pc", "base/wads/NERVE.WAD"
};

std::vector<PackagerFile> ReadPackagerFiles()
{
    std::vector<PackagerFile> files;
    std::istringstream lines(ReadBytes(kDir + "/size_and_md5"));
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        std::istringstream s(line);
        for (std::string field; std::getline(s, field, '\t');)
            fields.push_back(field);
        EXPECT_EQ(fields.size(), 5u) << line;
        if (fields.size() == 5)
            files.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return files;
}

// "base/wads/NERVE.WAD" and "nerve.wad?pc" are both "nerve.wad".
std::string FileName(const std::string& name)
{
    std::string file = name.substr(0, name.find('?'));
    file = file.substr(file.rfind('/') + 1);
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
    return file;
}

// The games of the list that a file of the packager's may be, by its file
// name ("sigil*": any name that starts so) or its group; the first rule that
// fits counts.
struct NameRule
{
    const char* group; // nullptr: any
    const char* file;
    std::vector<std::string> games;
};

const NameRule kRules[] = {
    {"masterlevels wads", "*", {"Master Levels for Doom II"}},
    {nullptr, "doom.wad", {"Doom", "The Ultimate Doom"}},
    {nullptr, "doom1.wad", {"Doom", "The Ultimate Doom"}},
    {nullptr, "doom2.wad", {"Doom II"}},
    {nullptr, "doom2f.wad", {"Doom II"}},
    {nullptr, "nerve.wad", {"No Rest for the Living"}},
    {nullptr, "tnt.wad", {"Final Doom: TNT Evilution"}},
    {nullptr, "tnt31.wad", {"TNT MAP31 fix"}},
    {nullptr, "plutonia.wad", {"Final Doom: The Plutonia Experiment"}},
    {nullptr, "sigil*", {"SIGIL"}},
    {nullptr, "e1m4b.wad", {"John Romero's 2016 maps"}},
    {nullptr, "e1m8b.wad", {"John Romero's 2016 maps"}},
    {nullptr, "heretic.wad", {"Heretic", "Heretic: Shadow of the Serpent Riders"}},
    {nullptr, "heretic1.wad", {"Heretic"}},
    {nullptr, "hexen.wad", {"Hexen"}},
    {nullptr, "hexendemo.wad", {"Hexen"}},
    {nullptr, "hexdd.wad", {"Hexen: Deathkings of the Dark Citadel"}},
    {nullptr, "strife0.wad", {"Strife"}},
    {nullptr, "strife1.wad", {"Strife"}},
    {nullptr, "voices.wad", {"Strife voices"}},
    {nullptr, "chex.wad", {"Chex Quest"}},
    {nullptr, "hacx.wad", {"HacX"}},
};

const NameRule* RuleFor(const PackagerFile& file)
{
    const std::string name = FileName(file.name);
    for (const NameRule& rule : kRules)
    {
        if (rule.group && file.group != rule.group)
            continue;
        const std::string pattern = rule.file;
        if (pattern.back() == '*' ? name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0
                                  : name == pattern)
            return &rule;
    }
    return nullptr;
}

// The packager's files that the list leaves out, and why (see the README).
const std::pair<const char*, const char*> kLeftOut[] = {
    {"4f47bb32bf5fd06bc1cc0b4a2e8e3910",
     "No Rest for the Living, \"Xbox 360 BFG\": called a fan modification"},
    {"d4c3cb51899e8c399d0ea48cfcc87c53", "No Rest for the Living, \"XBLA\": one source against three"},
};

bool IsLeftOut(const std::string& md5)
{
    return std::any_of(std::begin(kLeftOut), std::end(kLeftOut),
                       [&](const auto& left) { return md5 == left.first; });
}

struct Found
{
    const GameEntry* game = nullptr;
    const VersionEntry* version = nullptr;
};

Found FindDigest(const HashList& list, const std::string& md5)
{
    for (const GameEntry& game : list.games)
        for (const VersionEntry& version : game.versions)
            if (version.hash.IsSameAs(wxString::FromUTF8(md5), false))
                return {&game, &version};
    return {};
}

// Skips the calling test, with the reason, when the lists weren't fetched.
#define SKIP_UNLESS_FETCHED()                                                                                \
    if (!FileExists(kDir + "/size_and_md5"))                                                                 \
    {                                                                                                        \
        const std::string reason = ReadBytes(kDir + "/SKIPPED");                                             \
        GTEST_SKIP() << "game-data-packager's lists were not fetched: "                                      \
                     << (reason.empty() ? "run scripts/fetch_packager_lists.sh " + kDir : reason);           \
    }                                                                                                        \
    SCOPED_TRACE(ReadBytes(kDir + "/packages"))

TEST(PackagerLists, EveryWadTheListKnowsHasThePackagersSizeAndTheGameItsNameSays)
{
    SKIP_UNLESS_FETCHED();
    const HashList list = ReadHashListFile(CORVANE_DATA_DIR "/hashes.ini");
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    size_t known = 0;
    for (const PackagerFile& file : ReadPackagerFiles())
    {
        const Found found = FindDigest(list, file.md5);
        if (!found.game)
            continue;
        SCOPED_TRACE(file.game + " " + file.name + " " + file.md5);
        ++known;
        if (file.size != "_" && found.version->size != 0)
        {
            EXPECT_EQ(std::to_string(found.version->size), file.size);
        }
        const NameRule* rule = RuleFor(file);
        ASSERT_NE(rule, nullptr) << "no rule here says which game " << file.name << " is";
        const std::string game = found.game->name.utf8_string();
        EXPECT_TRUE(std::find(rule->games.begin(), rule->games.end(), game) != rule->games.end())
            << "listed as " << game << " " << found.version->version << ", not as " << rule->games.front();
    }
    // The packager lists 92 of the list's files; far fewer means its lists
    // weren't read.
    EXPECT_GE(known, 90u);
}

TEST(PackagerLists, KnowsNoWadThatTheListLacksButTheFilesLeftOut)
{
    SKIP_UNLESS_FETCHED();
    const HashList list = ReadHashListFile(CORVANE_DATA_DIR "/hashes.ini");
    ASSERT_EQ(list.result, HashList::Loaded) << list.problem;
    for (const PackagerFile& file : ReadPackagerFiles())
    {
        SCOPED_TRACE(file.game + " " + file.name + " " + file.md5);
        const bool listed = FindDigest(list, file.md5).game != nullptr;
        if (IsLeftOut(file.md5))
        {
            EXPECT_FALSE(listed) << "the list now has a file it leaves out on purpose";
        }
        else
        {
            EXPECT_TRUE(listed) << "the packager knows this file (" << file.size
                                << " bytes) and the list doesn't: add a row, or say why it is left out";
        }
    }
}

} // namespace
