#include "shown_text.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    // Line and paragraph separators, which would forge lines of the details.
    {"doom2.wad\xE2\x80\xA8Known release: Doom II 1.9\xE2\x80\xA9MD5: 25E1",
     "doom2.wad\\u2028Known release: Doom II 1.9\\u2029MD5: 25E1"},
    // Characters that don't show: zero-width space, joiners, word joiner,
    // soft hyphen, byte-order mark, an Arabic number sign.
    {"free\xE2\x80\x8B"
     "doom2.wad",
     "free\\u200bdoom2.wad"},
    {"\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0\xC2\xAD\xEF\xBB\xBF\xD8\x80",
     "\\u200c\\u200d\\u2060\\u00ad\\ufeff\\u0600"},
    // Past U+FFFF, eight digits: a language tag, a musical format character.
    {"\xF3\xA0\x80\x81\xF3\xA0\x81\xBF"
     "a\xF0\x9D\x85\xB3",
     "\\U000e0001\\U000e007fa\\U0001d173"},
    // Their neighbours stay: a narrow no-break space, an unassigned code
    // point, the object replacement sign, musical notes, Arabic, Devanagari.
    {"\xE2\x80\xAF\xE2\x81\xA5\xEF\xBF\xBC\xF0\x9D\x85\x9F \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A "
     "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80",
     "\xE2\x80\xAF\xE2\x81\xA5\xEF\xBF\xBC\xF0\x9D\x85\x9F \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A "
     "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80"},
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

// Every format character and separator Unicode names is escaped, and no
// letter, mark, digit, sign or space is: the table of ranges held against
// Debian's unicode-data where it is installed.
TEST(ShownText, EscapesTheFormatCharactersUnicodeNames)
{
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    if (!data)
        GTEST_SKIP() << "no /usr/share/unicode/UnicodeData.txt (Debian's unicode-data)";
    size_t escaped = 0;
    char32_t first = 0; // of a range written as its first and last lines
    for (std::string line; std::getline(data, line);)
    {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ';');)
            fields.push_back(cell);
        ASSERT_GE(fields.size(), 3u) << line;
        const char32_t code = static_cast<char32_t>(std::stoul(fields[0], nullptr, 16));
        if (fields[1].find(", First>") != std::string::npos)
        {
            first = code;
            continue;
        }
        const char32_t from = fields[1].find(", Last>") != std::string::npos ? first : code;
        const std::string& category = fields[2];
        const bool hidden = category == "Cc" || category == "Cf" || category == "Zl" || category == "Zp";
        for (char32_t c = from; c <= code; ++c)
        {
            if (category == "Cs" || category == "Co")
                break; // surrogates and private use: no text of their own to check
            ASSERT_EQ(IsControlCharacter(c), hidden) << std::hex << "U+" << unsigned(c) << " " << category;
            escaped += hidden;
        }
    }
    EXPECT_GT(escaped, 200u) << "the file was read";
}

// A name that isn't UTF-8, as the toolkit holds it (each such byte as
// U+100000 + the byte): shown as the same bytes show, not as an invisible
// private-use character.
TEST(ShownPath, ShowsTheToolkitsStandInsForBytesAsTheBytes)
{
    const wxString name(L"/wads/latin\U001000FF\U00100080.wad");
    EXPECT_EQ(ShownPath(name).utf8_string(), ShownPath(std::string("/wads/latin\xFF\x80.wad")));
    EXPECT_EQ(ShownPath(name), "/wads/latin\\xff\\x80.wad");
    EXPECT_FALSE(ShowsAsItIs(name));
    EXPECT_TRUE(ShowsAsItIs(wxString(L"\U00100100"))) << "a private-use character past the stand-ins stays";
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
