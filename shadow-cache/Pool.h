// shadow-cache/Pool.h
//
// PoolElement, Pool, PoolManager — borrowed scratch records for the per-frame matrix work. A Pool keeps at most
// CAPACITY (100) idle elements: Alloc hands out the topmost one after Reset() (a new element, not reset, when the
// pool is empty), Free takes one back and calls Release() on a surplus element instead of keeping it. The
// PoolManager keeps one pool per element type; its Alloc answers nothing before Init() and never makes a pool,
// the first Free of a type does.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

class PoolElement {
public:
    virtual ~PoolElement() = default;
    virtual void Reset() {}
    virtual void Release() {}
};

class PoolVector3 : public PoolElement {
public:
    Platform::Vector3 vector{};
    void Reset() override { vector = Platform::Vector3::Zero(); }
};

class PoolVector3Array : public PoolElement {
public:
    std::shared_ptr<std::array<Platform::Vector3, 3>> vectorArray =
        std::make_shared<std::array<Platform::Vector3, 3>>();
    void Reset() override {
        if (vectorArray)
            vectorArray->fill(Platform::Vector3::Zero());
    }
    void Release() override { vectorArray.reset(); }
};

class PoolBase {
public:
    virtual ~PoolBase() = default;
    virtual void Release() = 0;
};

template <class T> class Pool : public PoolBase {
public:
    static constexpr std::int32_t CAPACITY = 100;

    Pool() : m_objArr(std::make_unique<std::array<std::unique_ptr<T>, CAPACITY>>()), MaxIndex(CAPACITY - 1) {}

    std::unique_ptr<T> Alloc() {
        if (m_objArr && IsInRange(m_curIndex, 0, MaxIndex)) {
            std::unique_ptr<T> obj = std::move((*m_objArr)[static_cast<std::size_t>(m_curIndex)]);
            m_curIndex = std::clamp(m_curIndex - 1, -1, MaxIndex - 1);
            if (obj) {
                obj->Reset();
                return obj;
            }
        }
        return std::make_unique<T>();
    }

    void Free(std::unique_ptr<T> obj) {
        if (!obj)
            return;
        if (m_objArr && IsInRange(m_curIndex, -1, MaxIndex - 1)) {
            m_curIndex = std::clamp(m_curIndex + 1, 0, MaxIndex);
            (*m_objArr)[static_cast<std::size_t>(m_curIndex)] = std::move(obj);
            return;
        }
        obj->Release();
    }

    void Release() override {
        if (m_objArr)
            for (auto& obj : *m_objArr)
                if (obj) {
                    obj->Release();
                    obj.reset();
                }
        m_objArr.reset();
    }

    static bool IsInRange(std::int32_t index, std::int32_t min, std::int32_t max) {
        return min <= index && index <= max;
    }

    std::int32_t CurIndex() const { return m_curIndex; }

private:
    std::unique_ptr<std::array<std::unique_ptr<T>, CAPACITY>> m_objArr;
    std::int32_t m_curIndex = -1;

public:
    const std::int32_t MaxIndex;
};

class PoolManager : public Singleton<PoolManager> {
public:
    void Init() { m_dic = std::make_unique<std::vector<std::unique_ptr<PoolBase>>>(); }
    bool IsInited() const { return m_dic != nullptr; }

    // Nothing before Init(); a new element when no pool for T exists yet.
    template <class T> std::unique_ptr<T> Alloc() {
        Pool<T>* pool = Find<T>();
        if (!m_dic)
            return nullptr;
        return pool ? pool->Alloc() : std::make_unique<T>();
    }

    // Before Init() the element is released and dropped (the operation has nowhere to keep it).
    template <class T> void Free(std::unique_ptr<T> obj) {
        if (!obj)
            return;
        if (!m_dic) {
            obj->Release();
            return;
        }
        Pool<T>* pool = Find<T>();
        if (!pool) {
            const std::size_t slot = TypeSlot<T>();
            if (m_dic->size() <= slot)
                m_dic->resize(slot + 1);
            auto made = std::make_unique<Pool<T>>();
            pool = made.get();
            (*m_dic)[slot] = std::move(made);
        }
        pool->Free(std::move(obj));
    }

    // The pool of T, or null (for tests and statistics).
    template <class T> const Pool<T>* FindPool() const { return const_cast<PoolManager*>(this)->Find<T>(); }

    void OnDisable() override {
        Singleton::OnDisable();
        if (m_dic)
            for (auto& pool : *m_dic)
                if (pool) {
                    pool->Release();
                    pool.reset();
                }
        m_dic.reset();
    }

private:
    // The map from element type to pool is a vector indexed by a number given to each type on first use, so a
    // lookup per borrowed record costs an index rather than a hash of the type's name.
    static std::size_t NextTypeSlot() {
        static std::size_t next = 0;
        return next++;
    }
    template <class T> static std::size_t TypeSlot() {
        static const std::size_t slot = NextTypeSlot();
        return slot;
    }
    template <class T> Pool<T>* Find() {
        const std::size_t slot = TypeSlot<T>();
        if (!m_dic || slot >= m_dic->size())
            return nullptr;
        return static_cast<Pool<T>*>((*m_dic)[slot].get());
    }

    std::unique_ptr<std::vector<std::unique_ptr<PoolBase>>> m_dic;
};

} // namespace ShadowCache
