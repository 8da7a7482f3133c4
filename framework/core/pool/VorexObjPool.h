// framework/core/pool/VorexObjPool.h
//
// VorexObjPool<T> — the framework's list pool: Rent takes the most recently returned element (or makes one with
// the factory, else T's default constructor), Return gives one back and clears the caller's reference. An
// optional maximum (0 or less: unlimited) caps how many elements are kept; a return beyond it is ignored and
// leaves the caller's reference as it was. Default() is one shared pool per element type.
// Threads: one thread (Default() itself is created safely on first use from any thread).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/log/Log.h"

namespace Vorex::Framework {

inline constexpr const char* kVorexObjPoolNullReturnMessage =
    "VorexObjPool: return error, the obj you return is null !!";

template <class T> class VorexObjPool {
public:
    using Hook = std::function<void(const std::shared_ptr<T>&)>;
    using Factory = std::function<std::shared_ptr<T>()>;

    VorexObjPool() = default;

    // The default pool of T: no hooks, no factory, no limit. Lives for the process.
    static VorexObjPool& Default() {
        static VorexObjPool pool;
        return pool;
    }

    // A new pool; with maxCount above 0 its list reserves room for maxCount elements.
    static std::unique_ptr<VorexObjPool> CreatePool(Hook onRent = {}, Hook onReturn = {}, Factory getInstance = {},
                                                    int maxCount = 0) {
        auto pool = std::make_unique<VorexObjPool>();
        pool->m_onRent = std::move(onRent);
        pool->m_onReturn = std::move(onReturn);
        pool->m_factory = std::move(getInstance);
        pool->m_maxCount = maxCount;
        if (maxCount > 0)
            pool->m_pooled.reserve(static_cast<std::size_t>(maxCount));
        return pool;
    }

    std::shared_ptr<T> Rent() {
        std::shared_ptr<T> element;
        if (m_pooled.empty()) {
            element = m_factory ? m_factory() : std::make_shared<T>();
        } else {
            element = std::move(m_pooled.back());
            m_pooled.pop_back();
        }
        if (m_onRent)
            m_onRent(element);
        return element;
    }

    // Pools `obj` and sets it to null, unless it is null (error logged) or the pool is full (nothing happens).
    void Return(std::shared_ptr<T>& obj) {
        if (!obj) {
            Platform::Log::Error(kVorexObjPoolNullReturnMessage);
            return;
        }
        if (m_maxCount > 0 && static_cast<int>(m_pooled.size()) >= m_maxCount)
            return;
        if (m_onReturn)
            m_onReturn(obj);
        m_pooled.push_back(std::move(obj));
        obj = nullptr;
    }

    void Clear() { m_pooled.clear(); }

    // Below 1: empties the pool and keeps the current maximum. Otherwise sets the maximum and drops elements
    // from the end until at most maxCount remain.
    void SetMaxCount(int maxCount) {
        if (maxCount < 1) {
            m_pooled.clear();
            return;
        }
        m_maxCount = maxCount;
        if (static_cast<int>(m_pooled.size()) > maxCount)
            m_pooled.resize(static_cast<std::size_t>(maxCount));
    }

    void SetOnRent(Hook hook) { m_onRent = std::move(hook); }
    void SetOnReturn(Hook hook) { m_onReturn = std::move(hook); }

    int Count() const { return static_cast<int>(m_pooled.size()); }
    int MaxCount() const { return m_maxCount; }

private:
    Factory m_factory;
    int m_maxCount = 0;
    Hook m_onRent;
    Hook m_onReturn;
    std::vector<std::shared_ptr<T>> m_pooled; // the end is the top
};

} // namespace Vorex::Framework
