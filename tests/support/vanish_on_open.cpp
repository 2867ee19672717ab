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

} // namespace

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    static OpenAt next = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
    mode_t mode = 0;
    if (flags & O_CREAT)
    {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    RemoveIfDoomed(folder, path, flags);
    return next(folder, path, flags, mode);
}

// The same call under its large-file name, which the program is linked to.
extern "C" int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));
