#include "shown_text.h"

#include <wx/filefn.h>

namespace
{

const char kHex[] = "0123456789abcdef";

bool Plain(char32_t c, bool backslashIsSeparator)
{
    if (c == '\\')
        return backslashIsSeparator;
    return (c >= 0x20 && c < 0x7F) || !IsControlCharacter(c); // printable ASCII first: most texts are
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
    return {'\\', 'u', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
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

// On the toolkit's characters: a wide string needn't go through UTF-8, and
// every character escaped is a single unit in UTF-16 too.
wxString Shown(const wxString& text, bool backslashIsSeparator)
{
    wxString shown;
    shown.reserve(text.length());
    for (const wxUniChar c : text)
    {
        if (Plain(c.GetValue(), backslashIsSeparator))
            shown += c;
        else
            shown += wxString::FromAscii(Escape(c.GetValue()).c_str());
    }
    return shown;
}

} // namespace

bool IsControlCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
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
    for (size_t i = 0, n = text.length(); i < n; ++i)
        if (!Plain(static_cast<char32_t>(units[i]), false))
            return false;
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
