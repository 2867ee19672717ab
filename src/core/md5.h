#pragma once

#include <wx/filename.h>
#include <wx/string.h>

// MD5 digest (RFC 1321) of a text or of a file, as 32 upper-case hexadecimal
// digits. Our own class: the "wx" in the name is only a prefix.
class wxMD5
{
public:
    wxMD5();
    explicit wxMD5(const wxString& text);
    explicit wxMD5(const wxFileName& file);
    virtual ~wxMD5();

    void SetText(const wxString& text);
    void SetFile(const wxFileName& file);

    // The digest of the selected input, or the empty string when there is
    // nothing to digest (an empty text, no file at the name, a failed read).
    // With processEvents the event loop runs after every block of the file.
    wxString GetDigest(bool processEvents = false);

    static wxString GetTextDigest(const wxString& text);
    static wxString GetFileDigest(const wxFileName& file);

private:
    bool m_hasDigest;
    unsigned char m_digestBytes[16];
    wxChar m_digestText[33];
    wxString m_text;
    bool m_useFile;
    wxFileName m_file;
};
