// bench/CountingNew.h
//
// The allocation counter of the benchmarks that check "no allocation in a steady frame": the global operator new
// is replaced by one that counts its calls while g_counting is set and hands out malloc'd blocks. It replaces the
// program's operator new, so a benchmark program includes it from its one source file only.
// Threads: any; the counter and the switch are atomic.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace Vorex::Bench {

inline std::atomic<bool> g_counting{false};
inline std::atomic<long> g_allocations{0};

// The allocations `work` makes.
template <class Work> long AllocationsOf(Work&& work) {
    const long before = g_allocations.load();
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations.load() - before;
}

} // namespace Vorex::Bench

// free is the matching release of the malloc'd blocks; g++ cannot see that through the inlined allocator and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (Vorex::Bench::g_counting.load(std::memory_order_relaxed))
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
