#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// Time as the benchmarks take it: the steady clock, in seconds.
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

inline double Since(Clock::time_point start)
{
    return Seconds(start, Clock::now());
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "what   min 0.123  median 0.234  max 0.345unit", the name padded to width.
inline void PrintSpread(int width, const char* what, std::vector<double> values, const char* unit = "")
{
    std::sort(values.begin(), values.end());
    std::printf("%-*s min %.3f  median %.3f  max %.3f%s\n", width, what, values.front(),
                values[values.size() / 2], values.back(), unit);
}
