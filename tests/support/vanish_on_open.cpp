// Preloaded into corvane-identify by the command-line tests (LD_PRELOAD): a
// file whose name ends in ".gone.wad" is removed the moment the program opens
// it to read it, after its folder was listed, as when files are removed while
// a run goes on; no timing involved. Looks at the walk (fstatat) and at links
// (O_PATH) aren't opens to read and pass untouched.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

namespace
{

using OpenAt = int (*)(int, const char*, int, ...);

void RemoveIfDoomed(int folder, const char* path, int flags)
{
    static const char kEnd[] = ".gone.wad";
    const size_t length = std::strlen(path), end = sizeof kEnd - 1;
#ifdef O_PATH
    if (flags & O_PATH)
        return;
#endif
    if (!(flags & O_DIRECTORY) && length >= end && std::strcmp(path + length - end, kEnd) == 0)
        unlinkat(folder, path, 0);
}

int Open(const char* real, int folder, const char* path, int flags, va_list rest)
{
    static OpenAt next[2];
    OpenAt& call = next[std::strcmp(real, "openat") == 0 ? 0 : 1];
    if (!call)
        call = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, real));
    const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(rest, int)) : 0;
    RemoveIfDoomed(folder, path, flags);
    return call(folder, path, flags, mode);
}

} // namespace

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = Open("openat", folder, path, flags, rest);
    va_end(rest);
    return fd;
}

extern "C" int openat64(int folder, const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = Open("openat64", folder, path, flags, rest);
    va_end(rest);
    return fd;
}
