// client/serialization/shared/detail/SyncRoot.h
//
// The lazily made lock object of an unchecked container. The first caller of Get() creates it; a race between two
// first callers is settled by one compare-and-exchange from null, the loser's lock is dropped and both use the
// winner's. A copied or moved container gets a root of its own (a lock belongs to one container).
#pragma once
#include <atomic>
#include <mutex>

namespace Kavo::Shared::detail {

class SyncRoot {
public:
    SyncRoot() = default;
    SyncRoot(const SyncRoot&) noexcept {}
    SyncRoot& operator=(const SyncRoot&) noexcept { return *this; }
    ~SyncRoot() { delete m_root.load(std::memory_order_acquire); }

    std::recursive_mutex& Get() const {
        std::recursive_mutex* root = m_root.load(std::memory_order_acquire);
        if (root != nullptr)
            return *root;
        auto* made = new std::recursive_mutex();
        if (m_root.compare_exchange_strong(root, made, std::memory_order_acq_rel, std::memory_order_acquire))
            return *made;
        delete made; // another thread won; `root` now holds its lock
        return *root;
    }

private:
    mutable std::atomic<std::recursive_mutex*> m_root{nullptr};
};

} // namespace Kavo::Shared::detail
