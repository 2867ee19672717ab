#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Shapes the reads of one file made by the code under test. The test binary
// defines read() itself, and the toolkit's wxFile::Read calls it; reads of
// any other file, or with no plan armed, pass straight to the kernel.
//
// One plan at a time; it watches the file by device and inode, so it holds
// whatever name the code opens it by.
class ReadPlan
{
public:
    explicit ReadPlan(const std::string& path);
    ~ReadPlan();
    ReadPlan(const ReadPlan&) = delete;
    ReadPlan& operator=(const ReadPlan&) = delete;

    // At most how many bytes read number `index` (from 0) may deliver, given
    // how many were asked for. Unset: as many as asked.
    std::function<size_t(size_t index, size_t asked)> limit;
    // The read with this index fails with EIO; -1 for none.
    long failAt = -1;
    // Called at the start of each read of the file, with its index.
    std::function<void(size_t index)> onRead;

    struct Call
    {
        size_t asked;
        ssize_t result;
    };
    // Every read of the file so far, in order.
    std::vector<Call> calls;
    // Of each read so far: how many bytes it asked for, and what it gave.
    std::vector<size_t> Asked() const;
    std::vector<ssize_t> Results() const;

    // Used by read() only.
    bool Watches(int fd) const;
    ssize_t Read(int fd, void* buf, size_t count);

private:
    dev_t m_dev;
    ino_t m_ino;
};
