// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/parallel.h"

#include <QtGlobal>

#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

int partsFor(std::size_t items, std::size_t itemsPerPart)
{
    // Beyond a dozen threads the first touch of fresh memory, most of the
    // work, gains nothing more.
    const std::size_t cores = qBound(1u, std::thread::hardware_concurrency(), 12u);
    return int(qBound(std::size_t(1), items / qMax(std::size_t(1), itemsPerPart), cores));
}

void preferHugePages(void *data, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t hugePage = 2 * 1024 * 1024;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(hugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    Q_UNUSED(data)
    Q_UNUSED(bytes)
#endif
}
