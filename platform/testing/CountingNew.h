// platform/testing/CountingNew.h
//
// CountingNew — the counting global operator new of the tests and benchmarks that bound what a piece of work
// allocates: while `counting` is set on a thread, every allocation that thread makes adds one to `calls` and its
// size to `bytes` (the engine's other threads do not count against the work being measured). Include it in exactly
// one file of a program (it replaces the program's operator new and delete). Standard library only.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace Vorex::Testing::CountingNew {
inline thread_local bool counting = false;
inline std::atomic<long> calls{0};
inline std::atomic<std::size_t> bytes{0};

} // namespace Vorex::Testing::CountingNew

// The counting operator new hands out malloc'd blocks, so free is the matching release; g++ cannot see that
// through the inlined allocator and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (Vorex::Testing::CountingNew::counting) {
        Vorex::Testing::CountingNew::calls.fetch_add(1, std::memory_order_relaxed);
        Vorex::Testing::CountingNew::bytes.fetch_add(size, std::memory_order_relaxed);
    }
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
