#include "failing_read.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace
{

std::mutex g_lock;
std::string g_path;
int g_readsLeft = 0;
std::atomic<bool> g_armed{false};
std::atomic<bool> g_fired{false};

using ReadFunction = ssize_t (*)(int, void*, size_t);

ReadFunction RealRead()
{
    static ReadFunction real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    return real;
}

bool IsArmedFile(int fd)
{
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 && std::string(target, n) == g_path;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    if (g_armed)
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_armed && IsArmedFile(fd) && --g_readsLeft == 0)
        {
            g_armed = false;
            g_fired = true;
            errno = EIO;
            return -1;
        }
    }
    return RealRead()(fd, buffer, count);
}

void FailingRead::Arm(const std::string& path, int n)
{
    std::lock_guard<std::mutex> hold(g_lock);
    char resolved[PATH_MAX];
    g_path = realpath(path.c_str(), resolved) ? resolved : path;
    g_readsLeft = n;
    g_fired = false;
    g_armed = true;
}

void FailingRead::Disarm()
{
    g_armed = false;
}

bool FailingRead::Fired()
{
    return g_fired;
}
