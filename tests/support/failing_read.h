#pragma once

#include <string>

// Makes one read(2) of a given file fail with EIO, as a disk error part-way
// through would: the reads of that file before it succeed. Works by
// interposing read() in the test binary, so every caller in the process,
// the toolkit's wxFile included, goes through it.
class FailingRead
{
public:
    // The n-th read (counted from 1) of the file at path fails, once.
    static void Arm(const std::string& path, int n);
    static void Disarm();
    // Whether the armed read has failed since Arm.
    static bool Fired();
};
