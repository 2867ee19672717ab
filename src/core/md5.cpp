#include "md5.h"

#include "digest.h"

#include <wx/file.h>

#include <vector>

wxMD5::wxMD5() : m_hasDigest(false), m_digestBytes(), m_digestText(), m_useFile(false)
{
}

wxMD5::wxMD5(const wxString& text)
    : m_hasDigest(false), m_digestBytes(), m_digestText(), m_text(text), m_useFile(false)
{
}

wxMD5::wxMD5(const wxFileName& file)
    : m_hasDigest(false), m_digestBytes(), m_digestText(), m_useFile(true), m_file(file)
{
}

wxMD5::~wxMD5()
{
}

void wxMD5::SetText(const wxString& text)
{
    m_hasDigest = false;
    m_text = text;
    m_useFile = false;
}

void wxMD5::SetFile(const wxFileName& file)
{
    m_hasDigest = false;
    m_file = file;
    m_useFile = true;
}

wxString wxMD5::GetDigest(bool processEvents)
{
    if (m_hasDigest)
        return wxString(m_digestText);

    Digester md5(Digests::Md5);
    if (m_useFile)
    {
        if (!m_file.FileExists())
            return wxString();
        wxFile file;
        // A file that can't be opened (wxFile logs why) is digested as empty
        // input. A failed read gives nothing rather than the digest of a
        // prefix, which would look real.
        if (file.Open(m_file.GetFullPath(), wxFile::read) &&
            !md5.Read(file, YieldAfterEachBlock(processEvents), false))
            return wxString();
    }
    else
    {
        if (m_text.empty())
            return wxString();
        std::vector<unsigned char> bytes(m_text.length() + 1);
        size_t n = 0;
        for (wxString::const_iterator it = m_text.begin(); it != m_text.end(); ++it)
        {
            char c;
            // GetAsChar is the narrow conversion without the assertion that
            // the plain char conversion raises for an unrepresentable character.
            if (!(*it).GetAsChar(&c))
                c = '?';
            if (c == '\0')
                break;
            bytes[n++] = static_cast<unsigned char>(c);
        }
        md5.Update(bytes.data(), n);
    }

    const wxString text = md5.Finish(m_digestBytes).md5;
    for (size_t i = 0; i < 32; ++i)
        m_digestText[i] = text[i];
    m_hasDigest = true;
    return text;
}

wxString wxMD5::GetTextDigest(const wxString& text)
{
    return wxMD5(text).GetDigest(false);
}

wxString wxMD5::GetFileDigest(const wxFileName& file)
{
    return wxMD5(file).GetDigest(false);
}
