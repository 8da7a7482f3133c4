// platform/natives/httpdownloader/SyncBudget.h
//
// SyncBudget — how many data syncs the process runs at once, across every download's DurabilityBarrier.
// Hundreds of syncs of small files side by side spin in the kernel on one another's writeback (each download's
// ring alone allows 16): a few at once keep the disk's queue full at a fraction of the CPU. A barrier that finds
// no room waits its turn: waiters are served oldest first (by the age of the oldest sync each holds back, ages
// taken from NextAge as batches are handed in), and each is woken through its eventfd when room is given back
// and it is the oldest, so that no batch handed in later overtakes one waiting.
// Threads: every member may be used from any thread; a waiter's eventfd stays open until it withdraws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace VorexHttpDl {

class SyncBudget {
public:
    explicit SyncBudget(std::size_t limit) : m_limit(limit) {}
    SyncBudget(const SyncBudget&) = delete;
    SyncBudget& operator=(const SyncBudget&) = delete;

    // The process's budget, shared by the downloads' barriers.
    static SyncBudget& Process();
    // The age of a batch handed in now: older batches have smaller ages.
    static std::uint64_t NextAge();

    // Room for up to `wanted` syncs for the waiter woken through `wakeFd`, the oldest of whose held-back syncs
    // has `age`: none while an older waiter waits. Given less than wanted it waits (its age updated), given all
    // it waits no more; room left after it wakes the next oldest waiter.
    std::size_t Take(std::size_t wanted, std::uint64_t age, int wakeFd);
    // Gives back room for `count` syncs that ended (or were never started), waking the oldest waiter.
    void Give(std::size_t count);
    // `wakeFd` waits no more (before it is closed); room it leaves wakes the next oldest waiter.
    void Withdraw(int wakeFd);

    std::size_t Limit() const { return m_limit; }
    // The most syncs that ran at once so far.
    std::size_t Peak();

private:
    struct Waiter {
        std::uint64_t age = 0;
        int wakeFd = -1;
    };
    void WakeOldest(); // with m_mutex held

    const std::size_t m_limit;
    std::mutex m_mutex;
    std::size_t m_inFlight = 0;    // under m_mutex
    std::size_t m_peak = 0;        // under m_mutex
    std::vector<Waiter> m_waiters; // under m_mutex; few (one per download at most)
};

} // namespace VorexHttpDl
