// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/parallel.h"

#include <QtGlobal>

#include <cstdint>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

int partsFor(std::size_t items, std::size_t itemsPerPart)
{
    // Beyond a dozen threads the first touch of fresh memory, most of the
    // work, gains nothing more.
    const std::size_t cores = qBound(1u, std::thread::hardware_concurrency(), 12u);
    return int(qBound(std::size_t(1), items / qMax(std::size_t(1), itemsPerPart), cores));
}

int usableCores()
{
#ifdef Q_OS_LINUX
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return CPU_COUNT(&cores);
#endif
    return int(std::thread::hardware_concurrency());
}

void preferHugePages(void *data, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    // All of the pages the block is on, not only its whole large ones: advice
    // for part of a mapping splits it in two, and a mapping in parts cannot
    // be moved, which makes the C library copy the block when it grows.
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
    if (bytes >= 2 * 1024 * 1024)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    Q_UNUSED(data)
    Q_UNUSED(bytes)
#endif
}
