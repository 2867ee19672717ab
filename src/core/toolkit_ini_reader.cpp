#include "toolkit_ini_reader.h"

#include <wx/convauto.h>
#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/stream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

// wxWidgets 3.2's INI reader raises debug assertions about the text it is
// given, then reads on as its release build would: a repeated group header
// ([Doom] twice) trips the bookkeeping kept for writing the file back, though
// the two groups merge as they should; a line "=value" trips a check for the
// empty key; and a quoted value with text after the closing quote
// (ver0="1.9" CD) makes it format its own warning with a specifier that
// doesn't match the argument. A hand-written list must not raise a debug box
// with the toolkit's source lines in it, so while a list is read the
// assertions of the reader itself (fileconf.cpp) and that format check are
// dropped; every other one, such as reading from a file that isn't open, goes
// on to the handler that was installed before.
class ReaderSlipFilter
{
public:
    ReaderSlipFilter() { s_previous = wxSetAssertHandler(Handle); }
    ~ReaderSlipFilter() { wxSetAssertHandler(s_previous); }
    ReaderSlipFilter(const ReaderSlipFilter&) = delete;
    ReaderSlipFilter& operator=(const ReaderSlipFilter&) = delete;

private:
    static void Handle(const wxString& file, int line, const wxString& func, const wxString& cond,
                       const wxString& msg)
    {
        const bool readerSlip = file.EndsWith("fileconf.cpp");
        const bool formatSlip = file.EndsWith("strvararg.h") && cond.Contains("wxFormatStringSpecifier");
        if (readerSlip || formatSlip)
            return;
        if (s_previous)
            s_previous(file, line, func, cond, msg);
    }

    static wxAssertHandler_t s_previous;
};

wxAssertHandler_t ReaderSlipFilter::s_previous = nullptr;

// Counts the bytes that the reader takes from the stream: ExactLengthConvAuto
// holds wxWidgets 3.2's reader to that many.
class CountingStream : public wxFilterInputStream
{
public:
    explicit CountingStream(wxInputStream& stream) : wxFilterInputStream(stream) {}
    const size_t& Count() const { return m_count; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        const size_t count = m_parent_i_stream->Read(buffer, size).LastRead();
        m_count += count;
        m_lasterror = m_parent_i_stream->GetLastError();
        return count;
    }

private:
    size_t m_count = 0;
};

// wxConvAuto with its default settings, given exactly the bytes that were
// read. wxWidgets 3.2's reader hands its converter one byte more than it read
// (an unset byte past the end of its buffer): the odd count makes every UTF-16
// and UTF-32 file fail to decode, and the stray byte can add a letter to the
// end of a UTF-8 file or turn the whole file into Latin-1.
class ExactLengthConvAuto : public wxMBConv
{
public:
    // count: the bytes read so far, as the reader goes on.
    explicit ExactLengthConvAuto(const size_t& count) : m_count(count) {}
    ExactLengthConvAuto(const ExactLengthConvAuto& other) : wxMBConv(), m_count(other.m_count) {}
    ExactLengthConvAuto& operator=(const ExactLengthConvAuto&) = delete;

    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen != wxNO_LEN && srcLen == m_count + 1)
            srcLen = m_count;
        // With 16-bit wchar_t wxWidgets 3.2's decoder counts a code point beyond
        // U+10FFFF as a character but never writes it, leaving its place as
        // it found it: let that be U+FFFD.
        if constexpr (sizeof(wchar_t) == 2)
            if (dst)
                std::fill(dst, dst + dstLen, static_cast<wchar_t>(0xFFFD));
        const size_t length = m_auto.ToWChar(dst, dstLen, src, srcLen);
        if (dst && length != wxCONV_FAILED)
            ReplaceNonCharacters(dst, length);
        return length;
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        return m_auto.FromWChar(dst, dstLen, src, srcLen);
    }
    size_t GetMBNulLen() const override { return m_auto.GetMBNulLen(); }
    wxMBConv* Clone() const override { return new ExactLengthConvAuto(*this); }

private:
    // wxWidgets 3.2's UTF-8 decoder lets through sequences for surrogates and
    // for code points beyond U+10FFFF. No text may hold them: converting such
    // a text back, to show or print it, trips the toolkit's assertion or gives
    // text that isn't UTF-8. Each becomes U+FFFD, as from a decoder that
    // can't read the sequence.
    static void ReplaceNonCharacters(wchar_t* text, size_t length)
    {
        const auto high = [](std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; };
        const auto low = [](std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
        for (size_t i = 0; i < length; ++i)
        {
            const auto c = static_cast<std::uint32_t>(text[i]);
            if constexpr (sizeof(wchar_t) == 2)
            {
                // UTF-16: only a pair of surrogates is a character.
                if (high(c) && i + 1 < length && low(static_cast<std::uint32_t>(text[i + 1])))
                {
                    ++i;
                    continue;
                }
            }
            if (high(c) || low(c) || c > 0x10FFFF)
                text[i] = static_cast<wchar_t>(0xFFFD);
        }
    }

    const size_t& m_count;
    wxConvAuto m_auto;
};

// Hands over the bytes, then ends as the stream they came from ended.
class ReplayStream : public wxInputStream
{
public:
    ReplayStream(const wxMemoryBuffer& bytes, wxStreamError end) : m_bytes(bytes), m_end(end) {}

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        if (m_given == m_bytes.GetDataLen())
        {
            m_lasterror = m_end;
            return 0;
        }
        const size_t count = std::min(size, m_bytes.GetDataLen() - m_given);
        std::memcpy(buffer, static_cast<const char*>(m_bytes.GetData()) + m_given, count);
        m_given += count;
        return count;
    }

private:
    const wxMemoryBuffer& m_bytes;
    wxStreamError m_end;
    size_t m_given = 0;
};

} // namespace

struct ToolkitIniReader::Parts
{
    explicit Parts(wxInputStream& stream)
        : counted(stream), config(counted, ExactLengthConvAuto(counted.Count()))
    {
    }

    // First in, last out: the filter stays while the reader is built and read.
    const ReaderSlipFilter filter;
    CountingStream counted;
    wxFileConfig config;
};

ToolkitIniReader::ToolkitIniReader(wxInputStream& stream) : m_parts(new Parts(stream))
{
    const wxStreamError state = stream.GetLastError();
    m_read = state == wxSTREAM_NO_ERROR || state == wxSTREAM_EOF;
}

ToolkitIniReader::~ToolkitIniReader() = default;

bool ToolkitIniReader::HasMain() const
{
    return m_parts->config.HasGroup("Main");
}

void ToolkitIniReader::EnterMain()
{
    m_parts->config.SetPath("/Main");
}

bool ToolkitIniReader::EnterGame(const wxString& name)
{
    m_parts->config.SetPath("/" + name);
    return true;
}

bool ToolkitIniReader::Read(const wxString& key, wxString* value) const
{
    return m_parts->config.Read(key, value);
}

long ToolkitIniReader::ReadLong(const wxString& key) const
{
    return m_parts->config.ReadLong(key, 0);
}

bool ToolkitIniReader::ReadBytes(wxInputStream& stream, wxMemoryBuffer& bytes)
{
    CountingStream counted(stream);
    wxStreamError state = wxSTREAM_NO_ERROR;
    do
    {
        counted.Read(bytes.GetAppendBuf(1024), 1024);
        bytes.UngetAppendBuf(counted.LastRead());
        state = counted.GetLastError();
    } while (state == wxSTREAM_NO_ERROR);
    if (state == wxSTREAM_EOF)
        return true;
    ReplayStream replay(bytes, state);
    const ToolkitIniReader reader(replay);
    return false;
}

wxWCharBuffer ToolkitIniReader::Decode(const char* data, size_t size, size_t* length)
{
    // wxFileConfig hands its converter one byte more than it read, which
    // ExactLengthConvAuto drops; here that byte is there, and set.
    return ExactLengthConvAuto(size).cMB2WC(data, size + 1, length);
}
