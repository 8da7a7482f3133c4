// world/pvs/PrecomputeVisibilityCellPool.h
//
// PrecomputeVisibilityCellPool — the process-wide stack of free cells the streaming scene and the block loader
// share, and ObjectPool of T, a general pool of the same shape. Alloc(n) fills every free slot with a cell of n
// bits; Get pops one or makes a new cell; Recycle doubles the slots when full. Clear drops every slot and the
// capacity with them: a cleared pool keeps nothing afterwards (capacity 0 doubles to 0), so Recycle destroys every
// cell and Get makes each one anew until the pool is allocated again.
// Threads: creation is guarded; every other call is main-thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "world/pvs/PrecomputedVisibilityCellRunTime.h"

namespace PVS {

template <class T> class ObjectPool {
public:
    explicit ObjectPool(std::int32_t capacity) : m_Capacity(capacity) {
        m_Elements.resize(static_cast<std::size_t>(capacity));
    }
    std::unique_ptr<T> GetObject() {
        if (m_Count > 0)
            return std::move(m_Elements[static_cast<std::size_t>(--m_Count)]);
        return std::make_unique<T>();
    }
    void Recycle(std::unique_ptr<T> obj) {
        if (m_Count >= m_Capacity)
            Resize();
        if (m_Count < m_Capacity)
            m_Elements[static_cast<std::size_t>(m_Count++)] = std::move(obj);
    }
    void Resize() {
        m_Capacity *= 2;
        m_Elements.resize(static_cast<std::size_t>(m_Capacity));
    }
    void Clear() {
        m_Elements.clear();
        m_Elements.shrink_to_fit();
        m_Count = 0;
        m_Capacity = 0;
    }
    std::int32_t Count() const { return m_Count; }

private:
    [[maybe_unused]] bool mInit = false; // never set
    std::int32_t m_Count = 0;
    std::int32_t m_Capacity = 0;
    std::vector<std::unique_ptr<T>> m_Elements;
};

class PrecomputeVisibilityCellPool {
public:
    using Cell = PrecomputedVisibilityCellRunTime;
    static constexpr std::int32_t CELL_POOL_CAPACITY = 1024;

    static PrecomputeVisibilityCellPool& Instance();
    void Alloc(std::int32_t cullingObjCount);
    std::unique_ptr<Cell> Get();
    void Recycle(std::unique_ptr<Cell> cell);
    void Resize();
    void Clear();
    std::int32_t Size() const { return m_Size; }
    std::int32_t Capacity() const { return m_Capacity; }

private:
    PrecomputeVisibilityCellPool();
    std::unique_ptr<Cell> NewCell() const;

    std::int32_t m_Size = 0;
    std::int32_t m_Capacity = 0;
    std::int32_t m_CullingObjCount = 0;
    std::vector<std::unique_ptr<Cell>> m_Elements;
};

} // namespace PVS
