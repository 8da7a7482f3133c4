// engine/render/DataStructPool.h
//
// DataStructPool<T> — the one free list of class T, first in first out, from which the engine layer takes its
// short-lived objects instead of allocating them. Allocation hands out the oldest recycled object (a new T when
// none is free); Recycle takes one back as it is: the pool never resets objects, their user overwrites them.
// Clear drops (deletes) every free object. DataStructPoolManager::ClearInstance clears every pool made so far
// (nothing when none exists) and leaves them usable.
// Ownership: an object belongs to its user between Allocation and Recycle (the unique_ptr says so).
// Threads: Allocation, Recycle and Clear are serialised on the pool's own lock, so the main thread and the worker
// may use a pool at once. A steady take-and-return cycle allocates nothing (the free list is a ring that only grows).
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ElvoraEngine {

class DataStructPoolManager {
public:
    // Every pool adds its Clear here when it is made.
    static void AddPool(std::function<void()> clear);
    static void ClearInstance();
};

template <class T> class DataStructPool {
public:
    static DataStructPool& Instance() {
        static DataStructPool pool;
        return pool;
    }

    std::unique_ptr<T> Allocation() {
        {
            std::lock_guard lock(m_lock);
            if (m_count > 0) {
                std::unique_ptr<T> object = std::move(m_ring[m_head]);
                m_head = (m_head + 1) % m_ring.size();
                --m_count;
                return object;
            }
        }
        return std::make_unique<T>();
    }

    void Recycle(std::unique_ptr<T> t) {
        if (!t)
            return;
        std::lock_guard lock(m_lock);
        if (m_count == m_ring.size())
            Grow();
        m_ring[(m_head + m_count) % m_ring.size()] = std::move(t);
        ++m_count;
    }

    // Recycle of every object of `objects` in order, under one taking of the lock; `objects` is left empty.
    void RecycleAll(std::vector<std::unique_ptr<T>>& objects) {
        std::lock_guard lock(m_lock);
        for (auto& t : objects) {
            if (!t)
                continue;
            if (m_count == m_ring.size())
                Grow();
            m_ring[(m_head + m_count) % m_ring.size()] = std::move(t);
            ++m_count;
        }
        objects.clear();
    }

    void Clear() {
        std::vector<std::unique_ptr<T>> dropped;
        {
            std::lock_guard lock(m_lock);
            dropped.swap(m_ring);
            m_head = m_count = 0;
        }
        // The objects die outside the lock: a destructor may recycle into another pool.
    }

    std::size_t FreeCount() const {
        std::lock_guard lock(m_lock);
        return m_count;
    }

private:
    DataStructPool() {
        DataStructPoolManager::AddPool([this] { Clear(); });
    }

    void Grow() {
        std::vector<std::unique_ptr<T>> next(m_ring.empty() ? 16 : m_ring.size() * 2);
        for (std::size_t i = 0; i < m_count; ++i)
            next[i] = std::move(m_ring[(m_head + i) % m_ring.size()]);
        m_ring.swap(next);
        m_head = 0;
    }

    mutable std::mutex m_lock; // guards the ring, its head and its count
    std::vector<std::unique_ptr<T>> m_ring;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

} // namespace ElvoraEngine
