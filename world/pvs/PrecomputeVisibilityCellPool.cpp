/*
 * Keeps free cells in a vector used as a stack: the slots below m_Size hold cells, and those from
 * m_Size up to m_Capacity are free. Alloc sets the bit count that NewCell gives to later cells, so
 * it comes before the first Get. Cells travel out through Get and back through Recycle, and
 * ownership moves with the pointer.
 */
#include "world/pvs/PrecomputeVisibilityCellPool.h"

#include "platform/process/ProcessReset.h"

namespace PVS {

PrecomputeVisibilityCellPool::PrecomputeVisibilityCellPool() : m_Capacity(CELL_POOL_CAPACITY) {
    m_Elements.resize(static_cast<std::size_t>(m_Capacity));
}

PrecomputeVisibilityCellPool& PrecomputeVisibilityCellPool::Instance() {
    static PrecomputeVisibilityCellPool pool; // made once, under the runtime's own guard
    // Cells are sized by one run's item count: a new process starts from an empty pool of the first capacity.
    [[maybe_unused]] static const bool resetRegistered =
        Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "PrecomputeVisibilityCellPool",
                                         [] { pool = PrecomputeVisibilityCellPool(); });
    return pool;
}

std::unique_ptr<PrecomputeVisibilityCellPool::Cell> PrecomputeVisibilityCellPool::NewCell() const {
    auto cell = std::make_unique<Cell>();
    cell->InitVisibilityData(m_CullingObjCount);
    return cell;
}

void PrecomputeVisibilityCellPool::Alloc(std::int32_t cullingObjCount) {
    m_CullingObjCount = cullingObjCount;
    for (; m_Size < m_Capacity; ++m_Size)
        m_Elements[static_cast<std::size_t>(m_Size)] = NewCell();
}

std::unique_ptr<PrecomputeVisibilityCellPool::Cell> PrecomputeVisibilityCellPool::Get() {
    // The move leaves a null pointer in the popped slot, which the next Recycle or Alloc fills.
    if (m_Size > 0)
        return std::move(m_Elements[static_cast<std::size_t>(--m_Size)]);
    return NewCell();
}

void PrecomputeVisibilityCellPool::Recycle(std::unique_ptr<Cell> cell) {
    // With all 1024 slots taken, Resize makes 2048 and the cell goes into slot 1024.
    if (m_Size >= m_Capacity)
        Resize();
    if (m_Size < m_Capacity)
        m_Elements[static_cast<std::size_t>(m_Size++)] = std::move(cell);
}

void PrecomputeVisibilityCellPool::Resize() {
    m_Capacity *= 2;
    m_Elements.resize(static_cast<std::size_t>(m_Capacity));
}

void PrecomputeVisibilityCellPool::Clear() {
    m_Elements.clear();
    m_Elements.shrink_to_fit();
    m_Size = 0;
    m_Capacity = 0;
}

} // namespace PVS
