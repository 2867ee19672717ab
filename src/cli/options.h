#pragma once

#include <string>
#include <vector>

// What the command line asks for.
struct Options
{
    enum Format
    {
        Text,
        Json,
        Digest
    };

    std::vector<std::string> paths; // as given, in order
    bool search = false;
    std::string list; // empty: the default lookup
    bool all = false;
    bool follow = false; // follow symbolic links met inside folders
    bool verbose = false;
    Format format = Text;
    unsigned jobs = 0; // 0: one per core
    bool help = false;
    bool version = false;

    // Set when the command line can't be used: the message to print.
    std::string error;
};

// The arguments after the program's name, as bytes (UTF-8 on Windows).
Options ParseOptions(const std::vector<std::string>& arguments);

// What --help prints.
std::string Usage();
