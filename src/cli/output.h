#pragma once

#include "file_result.h"
#include "options.h"

#include <cstdio>

// The version of the JSON's fields: it grows when a field changes meaning or
// goes; fields are added without it.
const int kJsonFormat = 3;

// Writes the results in one of the formats, one file at a time.
class Output
{
public:
    // notes: a file's notes to read go under its text line (on a terminal;
    // piped text keeps one line a file, and JSON carries them as fields).
    Output(std::FILE* out, Options::Format format, bool colour, bool notes = false);

    void Begin();
    void Write(const FileResult& result);
    void End();
    // The error number of the first write that failed (a full disk, a pipe
    // whose reader is gone), or 0.
    int Error() const { return m_error; }
    // Whether every file named gets a record, what couldn't be read too.
    bool RecordsEveryFile() const { return m_format == Options::Json; }

private:
    void NoteError();
    void WriteText(const FileResult& result);
    void WriteJson(const FileResult& result);
    void WriteDigest(const FileResult& result);

    std::FILE* m_out;
    Options::Format m_format;
    bool m_colour;
    bool m_notes;
    size_t m_written = 0;
    int m_error = 0;
};
