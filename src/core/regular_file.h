#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string>

// Opening a file to read it, and only a regular file: reading a FIFO would
// wait for a writer for ever, a device may never end, and a terminal could
// become ours. On Unix the open itself can't wait (O_NONBLOCK: a FIFO put
// where a file was is opened at once), the descriptor's type is checked with
// fstat, and reads block again. On Windows pipes and devices aren't in the
// file system; the type is checked all the same.

// The error for a file that is there but isn't a regular file.
const int NotRegularFile = -1;

// A descriptor to read the file from (a C runtime one on Windows; close it
// with close(), or hand it to wxFile or fdopen), or -1 with error set to
// errno's value or NotRegularFile. Paths of any length.
int OpenRegularFile(const std::filesystem::path& path, int& error);
// The same for a path the toolkit holds (in the file-name encoding).
int OpenRegularFile(const wxString& path, int& error);

// What went wrong, for a message: "not a regular file", or the system's text.
std::string OpenErrorText(int error);

#ifndef _WIN32
// open() for a path of any length: one longer than PATH_MAX is resolved a
// piece at a time, each piece shorter than PATH_MAX, as the kernel would
// resolve it whole (links included).
int OpenAnyLength(const char* path, int flags);
#endif
