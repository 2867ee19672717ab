#include "read_hook.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace
{

// Atomic: the toolkit's own threads read too, while a test arms a plan.
std::atomic<ReadPlan*> g_plan{nullptr};

ssize_t KernelRead(int fd, void* buf, size_t count)
{
    return static_cast<ssize_t>(syscall(SYS_read, fd, buf, count));
}

} // namespace

// Stands in for the C library's read() in this binary; the shared libraries
// (the toolkit among them) resolve to it first.
extern "C" ssize_t read(int fd, void* buf, size_t count)
{
    ReadPlan* plan = g_plan;
    if (plan != nullptr && plan->Watches(fd))
        return plan->Read(fd, buf, count);
    return KernelRead(fd, buf, count);
}

ReadPlan::ReadPlan(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw std::runtime_error("ReadPlan: no file at " + path);
    if (g_plan != nullptr)
        throw std::logic_error("ReadPlan: one plan at a time");
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    g_plan = this;
}

ReadPlan::~ReadPlan()
{
    g_plan = nullptr;
}

bool ReadPlan::Watches(int fd) const
{
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino;
}

ssize_t ReadPlan::Read(int fd, void* buf, size_t count)
{
    const size_t index = calls.size();
    if (onRead)
        onRead(index);
    ssize_t result;
    if (failAt >= 0 && index == static_cast<size_t>(failAt))
    {
        errno = EIO;
        result = -1;
    }
    else
    {
        size_t n = count;
        if (limit)
        {
            const size_t allowed = limit(index, count);
            if (allowed < n)
                n = allowed;
        }
        result = KernelRead(fd, buf, n);
    }
    const int saved = errno;
    calls.push_back({count, result});
    errno = saved;
    return result;
}

std::vector<size_t> ReadPlan::Asked() const
{
    std::vector<size_t> asked;
    for (const Call& call : calls)
        asked.push_back(call.asked);
    return asked;
}

std::vector<ssize_t> ReadPlan::Results() const
{
    std::vector<ssize_t> results;
    for (const Call& call : calls)
        results.push_back(call.result);
    return results;
}
