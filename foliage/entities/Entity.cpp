/*
 * Holds the state that all entity kinds share: lightmap arrays, world box, readiness of a level
 * and the reset before pooling.
 */
#include "foliage/entities/Entity.h"

#include "foliage/entities/InstancePrefab.h"

namespace Foliage {

bool Entity::IsReady(int nLodIndex) const {
    return m_SharePrefab && m_SharePrefab->BeReadyAtIndex(nLodIndex);
}

void Entity::SetLightmapInfo(std::shared_ptr<const std::vector<std::int8_t>> indexes,
                             std::shared_ptr<const std::vector<Platform::Vector4>> scaleOffsets) {
    // Both arrays are taken or neither, so an index never lacks its scale and offset.
    if (!indexes || !scaleOffsets)
        return;
    m_LightmapIndexs = std::move(indexes);
    m_LightmapScaleOffsets = std::move(scaleOffsets);
}

void Entity::ClearShared() {
    m_LogicVisible = true;
    m_IsVisible = false;
    m_ReqIndex = 0;
    m_LightmapIndexs.reset();
    m_LightmapScaleOffsets.reset();
    // Needs m_SharePrefab still set, so RecycleInto drops the template only after OnClear.
    if (m_SharePrefab)
        m_SharePrefab->RemoveRefEntity(this);
}

void Entity::PlaceBounds(const Platform::Matrix4x4& matrix) {
    bounds = TransformBounds(m_SharePrefab->AABB, matrix);
    m_Center = bounds.center;
    m_Extents = bounds.extents;
}

} // namespace Foliage
