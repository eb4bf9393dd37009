// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into a test with LD_PRELOAD: while KIVO_SYNC_LOG names a file, appends
// to it a line for each fsync, fdatasync and rename the process makes, with
// the paths they concern, before passing the call on:
//   fsync PATH, fdatasync PATH or rename FROM TO, the words apart by tabs.
// A path is absolute, as /proc/self/fd tells the descriptor's; renames relative
// to a folder's descriptor are resolved against it.

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::string pathOfDescriptor(int fd)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t size = readlink(link, path, sizeof path);
    return size < 0 ? std::string("?") : std::string(path, size_t(size));
}

std::string pathAt(int folder, const char *name)
{
    if (name[0] == '/')
        return name;
    if (folder == AT_FDCWD) {
        char cwd[PATH_MAX];
        return std::string(getcwd(cwd, sizeof cwd) ? cwd : "?") + '/' + name;
    }
    return pathOfDescriptor(folder) + '/' + name;
}

void record(const std::string &line)
{
    const char *log = getenv("KIVO_SYNC_LOG");
    if (!log || !*log)
        return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = line + '\n';
    (void)!write(fd, text.data(), text.size());
    close(fd);
}

} // namespace

extern "C" {

int fsync(int fd)
{
    record("fsync\t" + pathOfDescriptor(fd));
    return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    record("fdatasync\t" + pathOfDescriptor(fd));
    return next<int (*)(int)>("fdatasync")(fd);
}

int rename(const char *from, const char *to)
{
    record("rename\t" + pathAt(AT_FDCWD, from) + "\t" + pathAt(AT_FDCWD, to));
    return next<int (*)(const char *, const char *)>("rename")(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    record("rename\t" + pathAt(fromFolder, from) + "\t" + pathAt(toFolder, to));
    return next<int (*)(int, const char *, int, const char *)>("renameat")(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    record("rename\t" + pathAt(fromFolder, from) + "\t" + pathAt(toFolder, to));
    return next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(fromFolder, from, toFolder,
                                                                                         to, flags);
}

} // extern "C"
