#include "platform/natives/httpdownloader/SyncBudget.h"

#include <algorithm>
#include <atomic>

#include <sys/eventfd.h>

namespace VorexHttpDl {

namespace {

// Syncs the process runs at once: enough to keep the disk's queue busy and to let the file system share journal
// commits among them, few enough that they do not spin on one another. 20 downloads of 250 small files each,
// against 320 at once: 8 took 1.2-1.5 times as long; after each batch's writeback was started, 16 took as long
// at 0.7 of the CPU, and 32 another 0.94 of that time at the same CPU.
constexpr std::size_t kProcessSyncs = 32;

} // namespace

SyncBudget& SyncBudget::Process() {
    static auto* budget = new SyncBudget(kProcessSyncs); // never destroyed: download threads may outlive exit
    return *budget;
}

std::uint64_t SyncBudget::NextAge() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

void SyncBudget::WakeOldest() {
    if (m_inFlight >= m_limit || m_waiters.empty())
        return;
    auto oldest = std::min_element(m_waiters.begin(), m_waiters.end(),
                                   [](const Waiter& a, const Waiter& b) { return a.age < b.age; });
    ::eventfd_write(oldest->wakeFd, 1);
}

std::size_t SyncBudget::Take(std::size_t wanted, std::uint64_t age, int wakeFd) {
    std::lock_guard lock(m_mutex);
    auto self = std::find_if(m_waiters.begin(), m_waiters.end(), [&](const Waiter& w) { return w.wakeFd == wakeFd; });
    bool olderWaits = std::any_of(m_waiters.begin(), m_waiters.end(),
                                  [&](const Waiter& w) { return w.wakeFd != wakeFd && w.age < age; });
    std::size_t given = olderWaits ? 0 : std::min(wanted, m_limit - std::min(m_limit, m_inFlight));
    m_inFlight += given;
    m_peak = std::max(m_peak, m_inFlight);
    if (given < wanted) {
        if (self == m_waiters.end())
            m_waiters.push_back({age, wakeFd});
        else
            self->age = age;
    } else if (self != m_waiters.end()) {
        m_waiters.erase(self);
    }
    if (given > 0)
        WakeOldest();
    return given;
}

void SyncBudget::Give(std::size_t count) {
    if (count == 0)
        return;
    std::lock_guard lock(m_mutex);
    m_inFlight -= std::min(count, m_inFlight);
    WakeOldest();
}

void SyncBudget::Withdraw(int wakeFd) {
    std::lock_guard lock(m_mutex);
    auto self = std::find_if(m_waiters.begin(), m_waiters.end(), [&](const Waiter& w) { return w.wakeFd == wakeFd; });
    if (self == m_waiters.end())
        return;
    m_waiters.erase(self);
    WakeOldest();
}

std::size_t SyncBudget::Peak() {
    std::lock_guard lock(m_mutex);
    return m_peak;
}

} // namespace VorexHttpDl
