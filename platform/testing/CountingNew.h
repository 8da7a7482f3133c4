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

inline void Note(std::size_t size) {
    if (counting) {
        calls.fetch_add(1, std::memory_order_relaxed);
        bytes.fetch_add(size, std::memory_order_relaxed);
    }
}
} // namespace Vorex::Testing::CountingNew

// The counting operator new hands out malloc'd blocks, so free is the matching release; g++ cannot see that
// through the inlined allocator and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    Vorex::Testing::CountingNew::Note(size);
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
// The nothrow forms too, or a library's nothrow request (std::stable_sort's buffer) would come from another heap
// and be released by the free above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Vorex::Testing::CountingNew::Note(size);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
