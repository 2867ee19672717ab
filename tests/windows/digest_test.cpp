// The digest where Windows differs from Linux: files read as bytes (no text
// mode), 64-bit offsets, wide file names, and texts narrowed through the ANSI
// code page. Runs under Wine in the test command.
#include "md5.h"
#include "rfc1321_suite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

wxString Utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

// Bytes that a text-mode read would change: 0x1A ends a text-mode read, CR LF
// becomes LF, and a zero byte in between.
std::string ControlBytes()
{
    std::string bytes;
    const char pattern[] = {0x1a, 0x0d, 0x0a, 0x0a, 0x0d, 0x1a, 0x00, 0x0d, 0x0d, 0x0a, 0x1a, '\xff'};
    for (int n = 0; n < 1000; ++n)
        bytes.append(pattern, sizeof pattern);
    return bytes + "\r\n\x1a";
}

TEST(WindowsDigest, Rfc1321SuiteAsFilesAndTexts)
{
    TempDir dir;
    for (const Rfc1321Case& c : kRfc1321Suite)
    {
        SCOPED_TRACE(c.message);
        const std::string path = dir.Write("suite.bin", c.message);
        EXPECT_EQ(wxMD5::GetFileDigest(wxFileName(path)), c.digest);
        // The empty text has no digest at all.
        EXPECT_EQ(wxMD5::GetTextDigest(c.message), *c.message ? c.digest : "");
    }
}

TEST(WindowsDigest, ControlAndLineEndBytesAreReadAsStored)
{
    TempDir dir;
    const std::string path = dir.Write("control.wad", ControlBytes());
    ASSERT_EQ(fs::file_size(path), 12003u);
    EXPECT_EQ(wxMD5::GetFileDigest(wxFileName(path)), "EBDCA9B1C326C053FC28445DB39CE81B");
}

TEST(WindowsDigest, NamesOutsideTheAnsiCodePage)
{
    TempDir dir;
    // Greek and CJK: neither has a form in code page 1252, so only the wide
    // file functions reach these names.
    const char* folder = u8"Ελληνικά 中文";
    const char* name = u8"ΔΟΟΜ 毁灭战士.wad";
    const fs::path path = fs::u8path(dir.Path("")) / fs::u8path(folder) / fs::u8path(name);
    fs::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary);
        out << ControlBytes();
    }
    const wxString wide = Utf8(dir.Path("").c_str()) + Utf8(folder) + "\\" + Utf8(name);
    ASSERT_TRUE(wxFileName::FileExists(wide));
    EXPECT_EQ(wxMD5::GetFileDigest(wxFileName(wide)), "EBDCA9B1C326C053FC28445DB39CE81B");
}

TEST(WindowsDigest, SparseFileBeyond4GiB)
{
    TempDir dir;
    const std::string path = dir.Path("big.wad");
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp((std::streamoff(1) << 32) + 16384);
        out << "CORVANE";
        ASSERT_TRUE(out.good());
    }
    ASSERT_EQ(fs::file_size(path), 4294983687u);
    EXPECT_EQ(wxMD5::GetFileDigest(wxFileName(path)), "D54C355167F8D3AF24EDDD8A00EDF284");
}

// A character beyond ASCII becomes its byte in the ANSI code page, or "?"
// where the code page has none.
TEST(WindowsDigest, TextsGoThroughTheAnsiCodePage)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    // é is 0xE9 and € is 0x80 in code page 1252; α and 中 have no form there.
    EXPECT_EQ(wxMD5::GetTextDigest(Utf8(u8"éA€α中")), "B65283D781F4C003A6D7FF89A29AEF05");
}

} // namespace
