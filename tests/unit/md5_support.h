#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <ostream>
#include <string>

// OpenSSL's MD5 of the bytes, as 32 upper-case hexadecimal digits: the
// independent answer that wxMD5 is checked against.
wxString OracleMd5(const std::string& bytes);
// The same of `zeros` zero bytes followed by `tail`, without holding them.
wxString OracleMd5OfZerosThen(uint64_t zeros, const std::string& tail);

// `size` bytes from a seeded generator.
std::string RandomBytes(size_t size, uint32_t seed);

// A fresh directory under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const;
    // Writes the file (replacing any) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

wxFileName FileNameOf(const std::string& path);

// Lets the test framework print a wxString as text rather than as an array.
void PrintTo(const wxString& text, std::ostream* os);
