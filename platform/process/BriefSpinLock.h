// platform/process/BriefSpinLock.h
//
// LockAfterBriefSpin — takes a mutex whose holders keep it for a few stores only: a thread that finds it taken
// usually gets it a moment later, so a short spin of attempts (with the processor's pause between) comes first
// and spares most of the sleep and wake-up that a contended std::mutex goes through; after the spin it waits as
// lock() does. The lock returned owns the mutex.
// Threads: any; the mutex's own rules hold.
#pragma once
#include <mutex>

namespace Platform {

// A hint to the processor that the thread is spinning (no effect on others).
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

template <class Mutex> std::unique_lock<Mutex> LockAfterBriefSpin(Mutex& mutex, int spins = 16) {
    for (int i = 0; i < spins; ++i) {
        if (mutex.try_lock())
            return std::unique_lock<Mutex>(mutex, std::adopt_lock);
        CpuRelax();
    }
    return std::unique_lock<Mutex>(mutex);
}

} // namespace Platform
