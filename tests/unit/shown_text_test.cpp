#include "shown_text.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

namespace
{

struct Shown
{
    std::string bytes;
    std::string text;
};

// Every kind of text a hostile name may carry, and what is shown of it.
const Shown kCases[] = {
    {"doom2.wad", "doom2.wad"},
    {"", ""},
    // Letters of any script, symbols and emoji stay as they are.
    {"Ελληνικά 中文 \xF0\x9F\x98\x80 \xE2\x80\xA6", "Ελληνικά 中文 \xF0\x9F\x98\x80 \xE2\x80\xA6"},
    // C0 controls: the usual three by name, the rest by number.
    {"a\nb\rc\td", "a\\nb\\rc\\td"},
    {"\x1B]52;c;cHduZWQ=\x07", "\\x1b]52;c;cHduZWQ=\\x07"},
    {"\r\x1B[2K\x1B[1;32mOK", "\\r\\x1b[2K\\x1b[1;32mOK"},
    {std::string("Doom II 1.9\0.wad", 16), "Doom II 1.9\\x00.wad"},
    {"\x7F\x01\x1F", "\\x7f\\x01\\x1f"},
    // C1 controls, written as UTF-8: U+0080, U+009B (CSI), U+009F.
    {"\xC2\x80\xC2\x9B"
     "31m\xC2\x9F",
     "\\u0080\\u009b31m\\u009f"},
    // U+00A0 and U+00FF are letters and signs, not controls.
    {"\xC2\xA0\xC3\xBF", "\xC2\xA0\xC3\xBF"},
    // Bidirectional controls and marks.
    {"\xE2\x80\xAE"
     "daw.exe",
     "\\u202edaw.exe"},
    {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202a\\u202b\\u202c\\u202d"},
    {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u2066\\u2067\\u2068\\u2069"},
    {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200e\\u200f\\u061c"},
    // Their neighbours stay.
    {"\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA5", "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA5"},
    // Bytes that aren't UTF-8: a raw C1 byte, a lone lead, an overlong '/', a
    // surrogate, a sequence cut short.
    {"b\x9B"
     "31m",
     "b\\x9b31m"},
    {"\xC3", "\\xc3"},
    {"\xC0\xAF", "\\xc0\\xaf"},
    {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
    {"\xE2\x80.wad", "\\xe2\\x80.wad"},
    // A backslash is doubled, so that every escape reads one way.
    {"a\\nb", "a\\\\nb"},
    {"\\x1b", "\\\\x1b"},
};

bool IsUtf8(const std::string& bytes)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    char32_t code;
    for (size_t i = 0, length; i < bytes.size(); i += length)
        if ((length = Utf8Sequence(p + i, bytes.size() - i, code)) == 0)
            return false;
    return true;
}

TEST(ShownText, EscapesWhatWouldActOnATerminal)
{
    for (const Shown& c : kCases)
        EXPECT_EQ(ShownText(c.bytes), c.text) << "bytes: " << testing::PrintToString(c.bytes);
}

TEST(ShownText, ShowsTheToolkitsTextsTheSameWay)
{
    for (const Shown& c : kCases)
    {
        if (!IsUtf8(c.bytes))
            continue; // such text is never a wxString
        const wxString text = wxString::FromUTF8(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(ShownText(text).utf8_string(), c.text) << "bytes: " << testing::PrintToString(c.bytes);
        EXPECT_EQ(ShowsAsItIs(text), c.bytes == c.text) << "bytes: " << testing::PrintToString(c.bytes);
    }
}

TEST(ShownText, ShowsNoControlCharacter)
{
    for (const Shown& c : kCases)
    {
        const std::string shown = ShownText(c.bytes);
        ASSERT_TRUE(IsUtf8(shown)) << shown;
        const wxString text = wxString::FromUTF8(shown);
        for (const wxUniChar code : text)
            EXPECT_FALSE(IsControlCharacter(code.GetValue())) << shown;
    }
}

TEST(ShownPath, KeepsTheSeparatorWhereABackslashIsOne)
{
    const bool windows = wxFILE_SEP_PATH == '\\';
    EXPECT_EQ(ShownPath(std::string("C:\\games\\d\x1B.wad")),
              windows ? "C:\\games\\d\\x1b.wad" : "C:\\\\games\\\\d\\x1b.wad");
    EXPECT_EQ(ShownPath(wxString(L"C:\\g\u202E")), windows ? L"C:\\g\\u202e" : L"C:\\\\g\\u202e");
    EXPECT_EQ(ShownPath(std::string("/srv/wads/\xC2\x9B.wad")), "/srv/wads/\\u009b.wad");
}

} // namespace
