#pragma once

#include "temp_dir.h"

// Helpers for the tests of the bundled hash list: the release table, files,
// temporary folders and running the generator.

#include "match.h"

#include <wx/string.h>

#include <string>
#include <vector>

// One row of data/known-iwads.tsv, data/known-addons.tsv or
// data/version-notes.tsv, its columns found by their header names.
struct TableRow
{
    int line = 0;
    wxString game;
    wxString label;
    wxString md5;
    wxString size; // bytes, or empty where the table doesn't give it
    // The game an add-on needs; empty for a game of its own or a table without "for".
    wxString forGame = wxString();
    // The notes table's role and note; empty for the release tables.
    wxString role = wxString();
    wxString note = wxString();
};

// Reads the table; fails the calling test (and gives no rows) when the file
// can't be read or a row lacks a column ("for", "role" and "note" are
// optional, and "size_bytes", which the notes table hasn't).
std::vector<TableRow> ReadTable(const std::string& path);

// A whole file's bytes; empty when it can't be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Texts that a failed comparison prints readably: UTF-8, and each match as
// "game | label".
std::vector<std::string> Utf8(const std::vector<wxString>& texts);
std::string MatchText(const wxString& game, const wxString& label);
std::vector<std::string> MatchTexts(const std::vector<DigestMatch>& matches);

// Runs the program with the arguments (each quoted for the shell) and returns
// its exit status, -1 when it could not be started; what it writes to stdout
// and stderr goes to output.
int RunCommand(const std::vector<std::string>& argv, std::string& output);
