// Opening a file to read it: only a regular file, an open that never waits on
// a FIFO, and paths of any length.

#include "file_source.h"
#include "hash_list.h"
#include "keyvalues.h"
#include "log_recorder.h"
#include "native.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace
{

namespace fs = std::filesystem;

void CloseFd(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

// The first bytes of the open file.
std::string Head(int fd)
{
    char buffer[16];
#ifdef _WIN32
    const int got = _read(fd, buffer, sizeof buffer);
#else
    const ssize_t got = read(fd, buffer, sizeof buffer);
#endif
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

TEST(RegularFile, ARegularFileOpensForReadsThatBlock)
{
    TempDir dir;
    const std::string path = dir.Write("a.wad", "IWAD");
    int error = -2;
    const int fd = OpenRegularFile(fs::u8path(path), error);
    ASSERT_GE(fd, 0) << OpenErrorText(error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Head(fd), "IWAD");
#ifndef _WIN32
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
#endif
    CloseFd(fd);
}

TEST(RegularFile, WhatIsNotThereOrNotARegularFileIsRefused)
{
    TempDir dir;
    fs::create_directory(fs::u8path(dir.Path("folder")));
    struct Case
    {
        std::string path;
        int error;
        const char* text;
    };
    std::vector<Case> cases = {
        {dir.Path("missing.wad"), ENOENT, "No such file or directory"},
    };
#ifndef _WIN32
    cases.push_back({dir.Path("folder"), NotRegularFile, "not a regular file"});
    ASSERT_EQ(mkfifo(dir.Path("fifo.wad").c_str(), 0600), 0);
    fs::create_symlink(dir.Path("fifo.wad"), dir.Path("link.wad"));
    cases.push_back({dir.Path("fifo.wad"), NotRegularFile, "not a regular file"});
    cases.push_back({dir.Path("link.wad"), NotRegularFile, "not a regular file"});
    cases.push_back({"/dev/null", NotRegularFile, "not a regular file"});
#endif
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // On a thread, so that an open that waits for a FIFO's writer fails
        // the test rather than hangs it: the writer then comes.
        int error = 0;
        std::future<int> opened =
            std::async(std::launch::async, [&] { return OpenRegularFile(fs::u8path(c.path), error); });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the open waits";
#ifndef _WIN32
            CloseFd(open(c.path.c_str(), O_WRONLY | O_NONBLOCK));
#endif
        }
        const int fd = opened.get();
        EXPECT_EQ(fd, -1);
        if (fd >= 0)
            CloseFd(fd);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(OpenErrorText(error), c.text);
    }
}

#ifndef _WIN32

TEST(RegularFile, APathLongerThanPathMaxOpens)
{
    TempDir dir;
    // Made a folder at a time: no call takes the whole path.
    const std::string name(100, 'd');
    int folder = open(dir.Path("").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    std::string path = dir.Path("");
    while (path.size() <= PATH_MAX + 200)
    {
        ASSERT_EQ(mkdirat(folder, name.c_str(), 0700), 0);
        const int deeper = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(folder);
        ASSERT_GE(deeper, 0);
        folder = deeper;
        path += name + "/";
    }
    const int out = openat(folder, "a.wad", O_WRONLY | O_CREAT, 0600);
    close(folder);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(out, "PWAD", 4), 4);
    close(out);

    // As it is, and with a separator doubled where the path is cut.
    const size_t cut = path.rfind('/', PATH_MAX - 1);
    for (const std::string& spelling :
         {path + "a.wad", path.substr(0, cut) + "/" + path.substr(cut) + "a.wad"})
    {
        int error = 0;
        const int fd = OpenRegularFile(fs::path(spelling), error);
        ASSERT_GE(fd, 0) << OpenErrorText(error);
        EXPECT_EQ(Head(fd), "PWAD");
        close(fd);
    }
    int error = 0;
    EXPECT_EQ(OpenRegularFile(fs::path(path + "none.wad"), error), -1);
    EXPECT_EQ(error, ENOENT);
    // One name longer than any file system allows.
    EXPECT_EQ(OpenRegularFile(fs::path(dir.Path(std::string(PATH_MAX + 10, 'n'))), error), -1);
    EXPECT_EQ(error, ENAMETOOLONG);
}

TEST(RegularFile, TheHashListAndSteamFilesRefuseAFifo)
{
    TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    LogRecorder log;
    const HashList list = ReadHashListFile(fifo);
    EXPECT_EQ(list.result, HashList::NoMainGroup);
    EXPECT_EQ(list.openError, "not a regular file");
    EXPECT_EQ(log.Text(), "") << "why is the caller's to tell";

    const KeyValues steam = ReadKeyValuesFile(fifo);
    EXPECT_FALSE(steam.ok);
    EXPECT_EQ(steam.problem, "not a regular file");
}

#endif

} // namespace
