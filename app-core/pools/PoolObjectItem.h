// app-core/pools/PoolObjectItem.h
//
// PoolObjectItem<T> and ConcurrentObjectPoolItem<T> — bases for objects that pool themselves (T is the deriving
// class, made with std::make_shared or by the pool).
// - PoolObjectItem<T>::Get() takes an object from T's pool (made at first use), marks it IsGetFromPool and calls
//   its OnGet(). Release() of such an object gives it back (the pool calls OnRelease()); Release() of an object
//   made directly only calls OnRelease() and stores nothing. IsGetFromPool stays true after a release.
// - ConcurrentObjectPoolItem<T>::Get() takes from T's concurrent pool; Release() gives the object back, calling
//   OnRelease().
// Threads: PoolObjectItem main thread only; ConcurrentObjectPoolItem any thread.
#pragma once
#include <memory>

#include "app-core/pools/ConcurrentObjectPool.h"
#include "app-core/pools/ObjectPool.h"

namespace OrbCore {

class IPoolObjectItem {
public:
    virtual ~IPoolObjectItem() = default;
    virtual bool IsGetFromPool() const = 0;
    virtual void Release() = 0;
};

template <class T> class PoolObjectItem : public IPoolObjectItem, public std::enable_shared_from_this<T> {
public:
    static void Init(int initSize = 1) {
        if (!pool)
            pool = std::make_unique<ObjectPool<T>>(
                Action<T>(), [](T& item) { item.OnRelease(); }, [] { return std::make_shared<T>(); }, initSize);
    }

    static std::shared_ptr<T> Get() {
        Init(1);
        auto item = pool->Get();
        item->m_isGetFromPool = true;
        item->OnGet();
        return item;
    }

    bool IsGetFromPool() const override { return m_isGetFromPool; }

    void Release() override {
        if (!m_isGetFromPool) {
            OnRelease();
            return;
        }
        pool->Release(this->shared_from_this());
    }

    virtual void OnRelease() = 0;
    virtual void OnGet() {}
    virtual void Dispose() {}

    static inline std::unique_ptr<ObjectPool<T>> pool;

private:
    bool m_isGetFromPool = false;
};

template <class T> class ConcurrentObjectPoolItem : public std::enable_shared_from_this<T> {
public:
    virtual ~ConcurrentObjectPoolItem() = default;

    static std::shared_ptr<T> Get() { return Pool().Get(); }
    void Release() { Pool().Release(this->shared_from_this()); }

    virtual void OnRelease() = 0;

    static ConcurrentObjectPool<T>& Pool() {
        static ConcurrentObjectPool<T> pool(Action<T>(), [](T& item) { item.OnRelease(); });
        return pool;
    }
};

} // namespace OrbCore
