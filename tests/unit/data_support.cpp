#include "data_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

std::vector<TableRow> ReadTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "can't read " << path;
    std::vector<TableRow> rows;
    std::string line;
    std::vector<std::string> header;
    auto split = [](const std::string& text)
    {
        std::vector<std::string> fields;
        std::istringstream s(text);
        for (std::string field; std::getline(s, field, '\t');)
            fields.push_back(field);
        return fields;
    };
    for (int number = 1; std::getline(in, line); ++number)
    {
        const std::vector<std::string> fields = split(line);
        if (number == 1)
        {
            header = fields;
            continue;
        }
        // An optional column may be missing from the header, not from a row.
        auto column = [&](const char* name, bool optional = false) -> wxString
        {
            const auto at = std::find(header.begin(), header.end(), name);
            const size_t i = at - header.begin();
            if (i < fields.size())
                return wxString::FromUTF8(fields[i]);
            if (!optional || at != header.end())
                ADD_FAILURE() << path << " line " << number << ": no column " << name;
            return wxString();
        };
        rows.push_back({number, column("game"), column("label"), column("md5"), column("size_bytes", true),
                        column("for", true), column("role", true), column("note", true)});
    }
    return rows;
}

std::vector<std::string> Utf8(const std::vector<wxString>& texts)
{
    std::vector<std::string> utf8;
    for (const wxString& text : texts)
        utf8.push_back(text.utf8_string());
    return utf8;
}

std::string MatchText(const wxString& game, const wxString& label)
{
    return (game + " | " + label).utf8_string();
}

std::vector<std::string> MatchTexts(const std::vector<DigestMatch>& matches)
{
    std::vector<std::string> texts;
    for (const DigestMatch& m : matches)
        texts.push_back(MatchText(m.name, m.version));
    return texts;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << "can't write " << path;
}

bool FileExists(const std::string& path)
{
    return fs::exists(path);
}

int RunCommand(const std::vector<std::string>& argv, std::string& output)
{
    std::string command;
    for (const std::string& arg : argv)
    {
        std::string quoted = "'";
        for (char c : arg)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += quoted + "' ";
    }
    command += "2>&1";
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
