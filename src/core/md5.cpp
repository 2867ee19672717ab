#include "md5.h"

// Placeholder until the digest lands.
wxMD5::wxMD5() : m_hasDigest(false), m_digestBytes(), m_digestText(), m_useFile(false) {}
wxMD5::wxMD5(const wxString& text) : wxMD5()
{
    m_text = text;
}
wxMD5::wxMD5(const wxFileName& file) : wxMD5()
{
    m_file = file;
    m_useFile = true;
}
wxMD5::~wxMD5() {}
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
wxString wxMD5::GetDigest(bool)
{
    return wxString();
}
wxString wxMD5::GetTextDigest(const wxString& text)
{
    return wxMD5(text).GetDigest(false);
}
wxString wxMD5::GetFileDigest(const wxFileName& file)
{
    return wxMD5(file).GetDigest(false);
}
