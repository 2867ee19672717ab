// Reading a file by its native path: the bytes of any range, by either
// spelling of the path; why a file couldn't be opened; a read that fails.

#include "file_source.h"
#include "native.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include "read_hook.h"

#include <sys/stat.h>
#endif

namespace
{

namespace fs = std::filesystem;

// Bytes that differ at every offset a test reads from.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::string Read(FileSource& source, uint64_t offset, size_t count)
{
    std::string out(count, '\0');
    out.resize(source.ReadAt(offset, &out[0], count));
    return out;
}

TEST(FileSource, ReadsAnyRangeByEitherSpellingOfThePath)
{
    TempDir dir;
    const std::string bytes = Pattern(300 * 1024);
    // Written by its native path: a narrow one is taken in the ANSI code page on Windows.
    const std::string path = dir.Path("fichier \xCE\xB1\xE6\x96\x87.wad");
    std::ofstream(fs::u8path(path), std::ios::binary).write(bytes.data(), bytes.size());
    const uint64_t size = bytes.size();
    struct Case
    {
        uint64_t offset;
        size_t count;
        size_t got;
    };
    // In this order: onwards from where the last read ended, back, past the end.
    const Case cases[] = {
        {0, 16, 16},   {16, 200000, 200000}, {10, 5000, 5000}, {size - 10, 100, 10},
        {size, 10, 0}, {size + 5, 10, 0},    {5, 0, 0},        {0, bytes.size() + 100, bytes.size()},
    };
    FileSource byPath(fs::u8path(path));
    FileSource byText(wxString::FromUTF8(path));
    for (FileSource* source : {&byPath, &byText})
    {
        ASSERT_TRUE(source->IsOpened()) << OpenErrorText(source->ErrorNumber());
        EXPECT_EQ(source->Size(), size);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", count " << c.count);
            const std::string got = Read(*source, c.offset, c.count);
            ASSERT_EQ(got.size(), c.got);
            EXPECT_TRUE(got == bytes.substr(std::min<uint64_t>(c.offset, size), c.got));
        }
        EXPECT_FALSE(source->ReadFailed());
        EXPECT_EQ(source->ErrorNumber(), 0);
    }

    FileSource empty(fs::u8path(dir.Write("empty.wad", "")));
    ASSERT_TRUE(empty.IsOpened());
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(Read(empty, 0, 16), "");
}

TEST(FileSource, SaysWhyAFileCannotBeOpened)
{
    TempDir dir;
    struct Case
    {
        std::string path;
        int error;
        const char* text;
    };
    std::vector<Case> cases = {{dir.Path("missing.wad"), ENOENT, "No such file or directory"}};
#ifndef _WIN32
    fs::create_directory(dir.Path("folder"));
    ASSERT_EQ(mkfifo(dir.Path("fifo.wad").c_str(), 0600), 0);
    cases.push_back({dir.Path("folder"), NotRegularFile, "not a regular file"});
    cases.push_back({dir.Path("fifo.wad"), NotRegularFile, "not a regular file"});
#endif
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FileSource source(fs::u8path(c.path));
        EXPECT_FALSE(source.IsOpened());
        EXPECT_EQ(source.ErrorNumber(), c.error);
        EXPECT_EQ(OpenErrorText(source.ErrorNumber()), c.text);
        EXPECT_EQ(source.Size(), 0u);
        EXPECT_EQ(Read(source, 0, 16), "");
        EXPECT_FALSE(source.ReadFailed());
    }
}

#ifndef _WIN32

// The bytes read before the failure are given, the failure is told with
// errno's value, and a later read seeks afresh.
TEST(FileSource, AReadThatFailsIsToldAndTheNextStartsAfresh)
{
    TempDir dir;
    const std::string bytes = Pattern(64 * 1024);
    const std::string path = dir.Write("a.wad", bytes);
    FileSource source(fs::u8path(path));
    ASSERT_TRUE(source.IsOpened());
    {
        ReadPlan plan(path);
        plan.limit = [](size_t, size_t asked) { return std::min<size_t>(asked, 4096); };
        plan.failAt = 1;
        EXPECT_EQ(Read(source, 0, 20000), bytes.substr(0, 4096));
        EXPECT_TRUE(source.ReadFailed());
        EXPECT_EQ(source.ErrorNumber(), EIO);
        EXPECT_EQ(OpenErrorText(source.ErrorNumber()), "Input/output error");
    }
    EXPECT_EQ(Read(source, 100, 50), bytes.substr(100, 50));
    EXPECT_EQ(Read(source, 150, 50), bytes.substr(150, 50));
}

#endif

} // namespace
