// framework/core/base/WordLock.h
//
// WordLock — a mutex in one word for short sections taken very often and seldom contended: taking a free lock is
// one compare-and-swap and giving it back one exchange, with no call into the system (a std::mutex goes through
// the thread library both ways). A thread that finds it taken spins briefly (the holder usually leaves within a
// few stores), then sleeps on the word until the holder wakes it; a holder wakes a sleeper only when one may be
// waiting. Not recursive; meets Lockable, so std::lock_guard and std::unique_lock take it.
// Threads: any.
#pragma once
#include <atomic>

#include "platform/process/BriefSpinLock.h"

namespace Vorex::Core {

class WordLock {
public:
    WordLock() = default;
    WordLock(const WordLock&) = delete;
    WordLock& operator=(const WordLock&) = delete;

    bool try_lock() noexcept {
        int free = kFree;
        return m_state.compare_exchange_strong(free, kTaken, std::memory_order_acquire, std::memory_order_relaxed);
    }

    void lock() noexcept {
        if (try_lock())
            return;
        for (int i = 0; i < kSpins; ++i) {
            Platform::CpuRelax();
            if (m_state.load(std::memory_order_relaxed) == kFree && try_lock())
                return;
        }
        // From here the word says someone may sleep, so the holder's unlock wakes one of them; a thread that gets
        // the lock this way keeps that mark, which costs at most one needless wake.
        while (m_state.exchange(kTakenWithSleepers, std::memory_order_acquire) != kFree)
            m_state.wait(kTakenWithSleepers, std::memory_order_relaxed);
    }

    void unlock() noexcept {
        if (m_state.exchange(kFree, std::memory_order_release) == kTakenWithSleepers)
            m_state.notify_one();
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kTaken = 1;
    static constexpr int kTakenWithSleepers = 2;
    static constexpr int kSpins = 64;

    std::atomic<int> m_state{kFree};
};

} // namespace Vorex::Core
