// bench/CountingNew.h
//
// The counting global operator new of the benchmarks that check "no allocation in a steady frame": while
// g_counting is set on a thread, every allocation that thread makes adds one to g_allocations (the engine's
// other threads do not count against the frame being measured). Include it in exactly one file of a program (it
// replaces the program's operator new and delete).
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace Vorex::Bench {
inline thread_local bool g_counting = false;
inline std::atomic<long> g_allocations{0};

// Allocations made by `work`.
template <class Work> long AllocationsOf(Work&& work) {
    const long before = g_allocations.load();
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations.load() - before;
}
} // namespace Vorex::Bench

// The counting operator new hands out malloc'd blocks, so free is the matching release; g++ cannot see that
// through the inlined allocator and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (Vorex::Bench::g_counting)
        Vorex::Bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
