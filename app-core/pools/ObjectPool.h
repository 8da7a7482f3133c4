// app-core/pools/ObjectPool.h
//
// ObjectPool<T> — a pool of reusable objects with get and release callbacks, and PoolMgr, the registry of every
// ObjectPool that can empty them all at once.
// - Objects are shared: Get hands out a std::shared_ptr<T>; the pool keeps only the free ones. Clear drops the
//   free objects (those still held elsewhere live on); countAll is the number the pool has ever made.
// - Construction makes initCount objects in advance, each taken as by Get and given back as by Release (so the
//   callbacks run initCount times each), and registers the pool with PoolMgr.
// - Release ignores an empty pointer. It runs the release callback and then stores the object unless it is the
//   very object on top of the free stack (a second release of the object just released is stored once).
//   Objects are not reset by the pool; the release callback or the user overwrites them.
// - A pool leaves PoolMgr when it is destroyed, so the registry never holds a dead pool.
// Threads: main thread only (ObjectPool and PoolMgr).
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app-core/collections/RyStack.h"

namespace OrbCore {

template <class T> using Action = std::function<void(T&)>;
template <class T> using Func = std::function<std::shared_ptr<T>()>;

class IObjectPool {
public:
    virtual ~IObjectPool() = default;
    virtual void Clear() = 0;
    virtual int countAll() const = 0;
    virtual int countActive() const = 0;
    virtual int countInactive() const = 0;
};

class PoolMgr {
public:
    static constexpr int kInitialCapacity = 16;

    static void AddPool(IObjectPool* p) { Pools().push_back(p); }

    // Clears every registered pool in registration order, then empties the registry; the pools keep working.
    static void DisposeAll() {
        auto pools = std::move(Pools());
        Pools() = {};
        Pools().reserve(kInitialCapacity);
        for (IObjectPool* pool : pools)
            pool->Clear();
    }

    static int Count() { return static_cast<int>(Pools().size()); }

    // Called by a pool that is going away.
    static void RemovePool(IObjectPool* p) {
        auto& pools = Pools();
        pools.erase(std::remove(pools.begin(), pools.end(), p), pools.end());
    }

private:
    // Never destroyed: static pools leave it from their own destructors at exit, in any order.
    static std::vector<IObjectPool*>& Pools() {
        static auto* _allPoos = [] {
            auto* made = new std::vector<IObjectPool*>();
            made->reserve(kInitialCapacity);
            return made;
        }();
        return *_allPoos;
    }
};

template <class T> class ObjectPool final : public IObjectPool {
public:
    explicit ObjectPool(Action<T> actionOnGet, Action<T> actionOnRelease, Func<T> createHandle = {}, int initCount = 1)
        : m_Stack(std::max(initCount, 0)), m_Create(std::move(createHandle)), m_ActionOnGet(std::move(actionOnGet)),
          m_ActionOnRelease(std::move(actionOnRelease)) {
        std::vector<std::shared_ptr<T>> made;
        for (int i = 0; i < initCount; ++i)
            made.push_back(Get());
        for (auto& element : made)
            Release(element);
        PoolMgr::AddPool(this);
    }
    ~ObjectPool() override { PoolMgr::RemovePool(this); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    std::shared_ptr<T> Get() {
        std::shared_ptr<T> element = m_Stack.Pop();
        if (!element) {
            element = m_Create ? m_Create() : std::make_shared<T>();
            ++m_countAll;
        }
        if (m_ActionOnGet)
            m_ActionOnGet(*element);
        return element;
    }

    void Release(const std::shared_ptr<T>& element) {
        if (!element)
            return;
        if (m_ActionOnRelease)
            m_ActionOnRelease(*element);
        if (m_Stack.Count() == 0 || m_Stack.Peek() != element)
            m_Stack.Push(element);
    }

    // The top free object without callbacks or counting; empty when there is none.
    std::shared_ptr<T> PopPoolItem() { return m_Stack.Pop(); }

    void Clear() override { m_Stack.Clear(); }
    int countAll() const override { return m_countAll; }
    int countInactive() const override { return m_Stack.Count(); }
    int countActive() const override { return m_countAll - countInactive(); }

private:
    RyStack<std::shared_ptr<T>> m_Stack;
    Func<T> m_Create;
    Action<T> m_ActionOnGet;
    Action<T> m_ActionOnRelease;
    int m_countAll = 0;
};

} // namespace OrbCore
