/*
 * Resets the two grass record kinds and works out how much of an indirect record is drawn at a
 * level of detail.
 */
#include "foliage/render/RenderData.h"

#include <algorithm>

namespace Foliage {

void RenderDataIndirect::Clear() {
    m_ValidNum = 0;
    m_Mesh.reset();
    m_Material.reset();
}

void RenderDataIndirect::SetLODLevel(const std::int32_t (&indexOffset)[3], std::int32_t nLODLevel, std::int32_t bias) {
    std::int32_t sum = 0;
    // With offsets 100, 50 and 25 and a bias of 2, level 1 adds two tiers and gives 300, and level
    // 2 gives 200. A negative level still stops at three tiers.
    for (std::int32_t i = 0; i < std::min(3, 3 - nLODLevel); ++i)
        sum += indexOffset[i];
    m_ValidNum = nLODLevel >= 3 ? 0 : bias * sum;
}

void RenderDataCombineMesh::Clear() {
    m_Mesh.reset();
    m_Material.reset();
    m_RenderBatch = nullptr;
}

} // namespace Foliage
