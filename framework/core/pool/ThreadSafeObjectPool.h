// framework/core/pool/ThreadSafeObjectPool.h
//
// ThreadSafeObjectPool<T> — ObjectPool behaviour with every operation, the counts included, under the pool's
// own re-entrant lock. The hooks run while the lock is held, so a hook may use the pool again (same thread).
// Threads: any thread.
#pragma once
#include <mutex>

#include "framework/core/pool/ObjectPool.h"

namespace Vorex::Core {

template <class T> class ThreadSafeObjectPool {
public:
    using Hook = typename ObjectPool<T>::Hook;

    explicit ThreadSafeObjectPool(Hook actionOnGet = {}, Hook actionOnRelease = {})
        : m_pool(std::move(actionOnGet), std::move(actionOnRelease)) {}

    std::shared_ptr<T> Get() {
        std::lock_guard lock(m_lock);
        return m_pool.Get();
    }
    void Release(std::shared_ptr<T> element) {
        std::lock_guard lock(m_lock);
        m_pool.Release(std::move(element));
    }

    int countAll() const {
        std::lock_guard lock(m_lock);
        return m_pool.countAll();
    }
    // Takes the lock again (re-entrant) for the two other counts.
    int countActive() const {
        std::lock_guard lock(m_lock);
        return countAll() - countInactive();
    }
    int countInactive() const {
        std::lock_guard lock(m_lock);
        return m_pool.countInactive();
    }

private:
    mutable std::recursive_mutex m_lock;
    ObjectPool<T> m_pool; // guarded by m_lock
};

} // namespace Vorex::Core
