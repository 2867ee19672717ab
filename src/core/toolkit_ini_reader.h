#pragma once

#include <wx/buffer.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>

class wxInputStream;

// The groups and keys of an INI text as the toolkit's INI reader
// (wxFileConfig) gives them, past the slips of wxWidgets 3.2's reader (3.2.2
// as Debian 12 ships it, and as the Windows build makes it from Debian's
// source): its debug assertions about the text are dropped while it lives,
// and it decodes exactly the bytes it read. Each workaround names the
// version it is for, to be looked at again when the toolkit moves on.
class ToolkitIniReader
{
public:
    explicit ToolkitIniReader(wxInputStream& stream);
    ~ToolkitIniReader();
    ToolkitIniReader(const ToolkitIniReader&) = delete;
    ToolkitIniReader& operator=(const ToolkitIniReader&) = delete;

    // False where the stream failed part way: the reader holds part of the
    // text, and the file is taken as unreadable rather than what came before
    // the fault used.
    bool IsRead() const { return m_read; }

    bool HasMain() const;
    void EnterMain();
    // By absolute paths, so that a name holding "/" reads its nested group
    // and every later section still reads from Main.
    bool EnterGame(const wxString& name);
    bool Read(const wxString& key, wxString* value) const;
    long ReadLong(const wxString& key) const;

    // The whole stream into bytes, read as wxFileConfig reads it, so that a
    // failing one fails at the same byte. False where it failed part way:
    // the toolkit's reader has then met the same fault and reported it as it
    // does.
    static bool ReadBytes(wxInputStream& stream, wxMemoryBuffer& bytes);
    // The size bytes at data (a NUL after them) decoded as wxFileConfig
    // decodes a file of them; a null buffer where they can't be decoded.
    static wxWCharBuffer Decode(const char* data, size_t size, size_t* length);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    bool m_read = false;
};
