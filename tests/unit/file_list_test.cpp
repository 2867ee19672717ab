// The walk that lists the files of a run: deep branches, links, and what it
// says of what it couldn't read.

#include "file_list.h"
#include "native.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::vector<std::string> Listed(const FileList& files, const fs::path& top)
{
    std::vector<std::string> paths;
    for (const FileList::Entry& entry : files.Entries())
        paths.push_back(entry.path.lexically_relative(top).generic_string());
    return paths;
}

// A branch far deeper than the folders the walk keeps open, entered through
// a link: back up from it, the folder above is opened again by its path (the
// link's target's parent is another folder), and the walk goes on beside it.
TEST(FileList, WalksADeepBranchReachedThroughALinkWhole)
{
    if (WindowsHost())
        GTEST_SKIP() << "links to folders";
    TempDir dir;
    const fs::path top = fs::u8path(dir.Path("tree"));
    const fs::path outside = fs::u8path(dir.Path("outside"));
    std::string chain = "outside/c";
    std::string mid;
    for (int level = 0; level < 150; ++level)
    {
        chain += "/d";
        if (level == 70)
            mid = chain + "/mid.wad";
    }
    fs::create_directories(fs::u8path(dir.Path(chain)));
    dir.Write(mid, "PWAD");
    dir.Write(chain + "/end.wad", "PWAD");
    fs::create_directories(top / "top" / "b");
    fs::create_directory_symlink(outside / "c", top / "top" / "a");
    dir.Write("tree/top/b/beside.wad", "PWAD");
    dir.Write("tree/top/first.wad", "PWAD");

    FileList files(true);
    files.Add(top);
    EXPECT_TRUE(files.Errors().empty())
        << files.Errors().front().path << ": " << files.Errors().front().reason;
    // The link's own path leads to them: top/a for outside/c.
    const auto seen = [](const std::string& path)
    { return "top/a" + path.substr(std::string("outside/c").size()); };
    EXPECT_EQ(Listed(files, top), (std::vector<std::string>{seen(chain + "/end.wad"), seen(mid),
                                                            "top/b/beside.wad", "top/first.wad"}));
}

// What couldn't be read says where it was met: the label of the place, as
// its files do, so that the window can show it.
TEST(FileList, AnErrorSaysWhereItWasMet)
{
    if (WindowsHost())
        GTEST_SKIP() << "links";
    TempDir dir;
    const fs::path place = fs::u8path(dir.Path("place"));
    fs::create_directories(place);
    dir.Write("place/doom.wad", "IWAD");
    fs::create_symlink("loop", place / "loop"); // a link to itself can't be followed
    fs::create_symlink("gone", fs::u8path(dir.Path("dangling")));

    FileList files;
    files.AddPlace(place, false, "DOOMWADDIR");
    files.Add(fs::u8path(dir.Path("dangling")), "dropped");
    ASSERT_EQ(files.Entries().size(), 1u);
    EXPECT_EQ(files.Entries()[0].where, "DOOMWADDIR");
    ASSERT_EQ(files.Errors().size(), 2u);
    EXPECT_EQ(files.Errors()[0].path, place / "loop");
    EXPECT_EQ(files.Errors()[0].where, "DOOMWADDIR");
    EXPECT_EQ(files.Errors()[1].where, "dropped");
}

// Each entry carries what the walk saw of its file: its identity, which every
// path to the file shares (the caller tells one file reached twice by it),
// and its size, so that nobody asks the system again.
TEST(FileList, EntriesCarryTheFilesIdentityAndSize)
{
    TempDir dir;
    fs::create_directory(dir.Path("a"));
    dir.Write("a/x.wad", std::string(1234, 'x'));
    dir.Write("a/empty.wad", "");
    ASSERT_EQ(link(dir.Path("a/x.wad").c_str(), dir.Path("b.wad").c_str()), 0);
    FileList walked;
    walked.Add(dir.Path("a"));
    ASSERT_EQ(walked.Entries().size(), 2u);
    const FileList::Entry& empty = walked.Entries()[0];
    const FileList::Entry& x = walked.Entries()[1];
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(x.size, 1234u);
    EXPECT_FALSE(x.identity.empty());
    EXPECT_NE(x.identity, empty.identity);
    // Named on its own, the other path to x is the same file.
    FileList named;
    named.Add(dir.Path("b.wad"));
    ASSERT_EQ(named.Entries().size(), 1u);
    EXPECT_EQ(named.Entries()[0].identity, x.identity);
    EXPECT_EQ(named.Entries()[0].size, 1234u);
}

} // namespace
