// bench/CountingNew.h
//
// The counting global operator new of the benchmarks that check "no allocation in a steady frame": while
// g_counting is set on a thread, every allocation that thread makes adds one to g_allocations (the engine's
// other threads do not count against the frame being measured). Include it in exactly one file of a program (it
// replaces the program's operator new and delete). The counter itself is the tests' (platform/testing).
#pragma once
#include "platform/testing/CountingNew.h"

namespace Vorex::Bench {
// This thread's switch and the process-wide count of the shared counting operator new.
inline thread_local bool& g_counting = Vorex::Testing::CountingNew::counting;
inline std::atomic<long>& g_allocations = Vorex::Testing::CountingNew::calls;

// Allocations made by `work`.
template <class Work> long AllocationsOf(Work&& work) {
    const long before = g_allocations.load();
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations.load() - before;
}
} // namespace Vorex::Bench
