// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PARALLEL_H
#define KIVO_PARALLEL_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// How many parts to cut `items` into, each of at least `itemsPerPart`, for as
// many threads as the machine runs at once (within reason).
int partsFor(std::size_t items, std::size_t itemsPerPart);

// Runs work(part) for each of `parts` parts, in threads of their own but the
// last, which runs in this one (as do those no thread could be had for).
template <class Work>
void inParallel(int parts, const Work &work)
{
    std::vector<std::thread> threads;
    for (int part = 0; part + 1 < parts; ++part) {
        try {
            threads.emplace_back(work, part);
        } catch (const std::system_error &) {
            work(part);
        }
    }
    if (parts > 0)
        work(parts - 1);
    for (std::thread &thread : threads)
        thread.join();
}

// The cores this process may run on: fewer than the machine has when it is
// confined to some.
int usableCores();

// Runs work(i) for each of `count` items, which threads take in turn, one per
// core this process may run on, this one among them: for items of unequal
// cost.
template <class Work>
void onEveryCore(int count, const Work &work)
{
    const int threads = std::clamp(usableCores(), 1, std::max(count, 1));
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    try {
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(worker);
    } catch (const std::system_error &) {
        // No more threads to be had: those started and this one do the rest.
    }
    worker();
    for (std::thread &helper : helpers)
        helper.join();
}

// Asks for large pages for a large block of memory from malloc, before it is
// first written: a large block of text or nodes would otherwise take a page
// fault every 4 KB, which costs more than filling it.
void preferHugePages(void *data, std::size_t bytes);

#endif
