#include "shown_text.h"

#include <wx/filefn.h>

namespace
{

const char kHex[] = "0123456789abcdef";

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

bool Plain(char32_t c, bool backslashIsSeparator)
{
    if (c == '\\')
        return backslashIsSeparator;
    // Printable ASCII first: most texts are.
    return (c >= 0x20 && c < 0x7F) || (!IsControlCharacter(c) && !IsSurrogate(c));
}

// The escape of a code point that can't be shown as itself.
std::string Escape(char32_t c)
{
    if (c == '\\')
        return "\\\\";
    switch (c)
    {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    }
    if (c < 0x80)
        return {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    // Past U+FFFF eight digits, as C and Python write them: \u would read
    // as four digits and then a letter.
    const int digits = c > 0xFFFF ? 8 : 4;
    std::string text = {'\\', c > 0xFFFF ? 'U' : 'u'};
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += kHex[(c >> shift) & 15];
    return text;
}

// The code point at units[i] of a wide text, and how many units it takes:
// where wchar_t is UTF-16 (Windows) one past U+FFFF comes as a pair of
// surrogates. A lone surrogate (a Windows name may hold one) is its own
// code point, which then shows as an escape.
char32_t WideAt(const wchar_t* units, size_t i, size_t n, size_t& length)
{
    const char32_t c = static_cast<char32_t>(units[i]);
    length = 1;
    if (sizeof(wchar_t) == 2 && c <= 0xDBFF && IsSurrogate(c) && i + 1 < n)
    {
        const char32_t low = static_cast<char32_t>(units[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF)
        {
            length = 2;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c;
}

std::string Shown(const std::string& bytes, bool backslashIsSeparator)
{
    std::string text;
    text.reserve(bytes.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();)
    {
        char32_t c;
        const size_t length = Utf8Sequence(p + i, bytes.size() - i, c);
        if (length == 0)
        {
            text += {'\\', 'x', kHex[p[i] >> 4], kHex[p[i] & 15]};
            ++i;
            continue;
        }
        if (Plain(c, backslashIsSeparator))
            text.append(bytes, i, length);
        else
            text += Escape(c);
        i += length;
    }
    return text;
}

// What the toolkit puts for a byte of a file name that isn't UTF-8 (its
// file-name conversion maps byte b to U+100000 + b, a private-use code
// point): shown as that byte, \xNN, as a name held as bytes shows it.
bool IsByteStandIn(char32_t c)
{
    return c >= 0x100000 && c <= 0x1000FF;
}

// On the toolkit's characters: a wide string needn't go through UTF-8.
wxString Shown(const wxString& text, bool backslashIsSeparator)
{
    const wchar_t* units = text.wc_str();
    const size_t n = text.length();
    wxString shown;
    shown.reserve(n);
    for (size_t i = 0, length; i < n; i += length)
    {
        const char32_t c = WideAt(units, i, n, length);
        if (IsByteStandIn(c))
            shown += wxString::FromAscii(std::string{'\\', 'x', kHex[(c >> 4) & 15], kHex[c & 15]}.c_str());
        else if (Plain(c, backslashIsSeparator))
            shown.append(units + i, length);
        else
            shown += wxString::FromAscii(Escape(c).c_str());
    }
    return shown;
}

// The invisible format characters (Unicode's category Cf) and the line and
// paragraph separators (Zl, Zp), as of Unicode 15: zero-width spaces and
// joiners make one name look like another, a separator breaks a line where
// a window shows text, the bidirectional controls turn text around. A test
// holds the table against UnicodeData.txt where Debian's unicode-data is
// installed.
const char32_t kFormatCharacters[][2] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

} // namespace

bool IsControlCharacter(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    if (c < kFormatCharacters[0][0])
        return false;
    for (const auto& range : kFormatCharacters)
        if (c <= range[1])
            return c >= range[0];
    return false;
}

size_t Utf8Sequence(const unsigned char* p, size_t n, char32_t& c)
{
    const unsigned char lead = p[0];
    size_t length;
    if (lead < 0x80)
    {
        c = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
        length = 2, c = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, c = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, c = lead & 0x07;
    else
        return 0;
    if (n < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

std::string ShownText(const std::string& utf8)
{
    return Shown(utf8, false);
}

wxString ShownText(const wxString& text)
{
    return Shown(text, false);
}

bool ShowsAsItIs(const wxString& text)
{
    const wchar_t* units = text.wc_str();
    for (size_t i = 0, n = text.length(), length; i < n; i += length)
    {
        const char32_t c = WideAt(units, i, n, length);
        if (IsByteStandIn(c) || !Plain(c, false))
            return false;
    }
    return true;
}

std::string ShownPath(const std::string& utf8)
{
    return Shown(utf8, wxFILE_SEP_PATH == '\\');
}

wxString ShownPath(const wxString& path)
{
    return Shown(path, wxFILE_SEP_PATH == '\\');
}
