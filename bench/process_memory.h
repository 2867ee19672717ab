#pragma once

#include <cstring>
#include <fstream>
#include <string>

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 where there is none.
inline long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t len = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, len, field) == 0 && line[len] == ':')
            return std::stol(line.substr(len + 1));
    return -1;
}
