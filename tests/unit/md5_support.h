#pragma once

#include "temp_dir.h"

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

wxFileName FileNameOf(const std::string& path);

// Lets the test framework print a wxString as text rather than as an array.
void PrintTo(const wxString& text, std::ostream* os);
