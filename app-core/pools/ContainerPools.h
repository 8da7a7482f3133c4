// app-core/pools/ContainerPools.h
//
// ListPool<T>, DictionaryPool<K, V>, StackPool<T> — process-wide pools of standard containers, each an
// ObjectPool made at first use whose release callback empties the container.
// - Get() first makes the pool when absent (ListPool with 4 lists in advance, the others with 1); containers are
//   made with room for 6 (list, stack) or 7 (hash map) items.
// - Release ignores an empty pointer and a container given back while the pool does not exist.
// - ListPool::Clear() drops the pool itself; the next Get makes a new one.
// Threads: main thread only.
#pragma once
#include <memory>
#include <stack>
#include <unordered_map>
#include <vector>

#include "app-core/pools/ObjectPool.h"

namespace OrbCore {

namespace detail {

// The shared shape of the three pools: `Made` builds an empty container with its initial room.
template <class Container, class Made> class ContainerPool {
public:
    static void Init(int initCount) {
        if (!s_pool)
            s_pool = std::make_unique<ObjectPool<Container>>(
                Action<Container>(), [](Container& c) { c.clear(); },
                [] { return std::make_shared<Container>(Made{}()); }, initCount);
    }
    static std::shared_ptr<Container> Get(int firstCount) {
        Init(firstCount);
        return s_pool->Get();
    }
    static void Release(const std::shared_ptr<Container>& toRelease) {
        if (toRelease && s_pool)
            s_pool->Release(toRelease);
    }
    static void Drop() { s_pool.reset(); }
    static ObjectPool<Container>* Pool() { return s_pool.get(); }

private:
    static inline std::unique_ptr<ObjectPool<Container>> s_pool;
};

template <class T> struct MadeList {
    std::vector<T> operator()() const {
        std::vector<T> list;
        list.reserve(6);
        return list;
    }
};
template <class K, class V> struct MadeMap {
    std::unordered_map<K, V> operator()() const {
        std::unordered_map<K, V> map;
        map.reserve(7);
        return map;
    }
};

// A stack whose clear() empties it, so the pool's release callback has one shape for all three.
template <class T> class PooledStack : public std::stack<T, std::vector<T>> {
public:
    void clear() { this->c.clear(); }
    void reserve(size_t n) { this->c.reserve(n); }
};
template <class T> struct MadeStack {
    PooledStack<T> operator()() const {
        PooledStack<T> stack;
        stack.reserve(6);
        return stack;
    }
};

} // namespace detail

template <class T> class ListPool {
    using Pool = detail::ContainerPool<std::vector<T>, detail::MadeList<T>>;

public:
    static void Init(int initSize = 4) { Pool::Init(initSize); }
    static std::shared_ptr<std::vector<T>> Get() { return Pool::Get(4); }
    static void Release(const std::shared_ptr<std::vector<T>>& toRelease) { Pool::Release(toRelease); }
    static void Clear() { Pool::Drop(); }
    static ObjectPool<std::vector<T>>* s_ListPool() { return Pool::Pool(); }
};

template <class K, class V> class DictionaryPool {
    using Pool = detail::ContainerPool<std::unordered_map<K, V>, detail::MadeMap<K, V>>;

public:
    static void Init(int initCount = 1) { Pool::Init(initCount); }
    static std::shared_ptr<std::unordered_map<K, V>> Get() { return Pool::Get(1); }
    static void Release(const std::shared_ptr<std::unordered_map<K, V>>& toRelease) { Pool::Release(toRelease); }
    static ObjectPool<std::unordered_map<K, V>>* s_DicPool() { return Pool::Pool(); }
};

template <class T> class StackPool {
    using Pool = detail::ContainerPool<detail::PooledStack<T>, detail::MadeStack<T>>;

public:
    static void Init(int initCount = 1) { Pool::Init(initCount); }
    static std::shared_ptr<detail::PooledStack<T>> Get() { return Pool::Get(1); }
    static void Release(const std::shared_ptr<detail::PooledStack<T>>& toRelease) { Pool::Release(toRelease); }
    static ObjectPool<detail::PooledStack<T>>* s_stackPool() { return Pool::Pool(); }
};

} // namespace OrbCore
