/*
 * Places registered components on an integer grid relative to a chosen origin, and tallies
 * instance counts per material and mesh. Maps hold plain pointers taken from the manager's
 * registry, so they are snapshots that go stale when components come or go.
 */
#include "foliage/grass/FoliageMap.h"

#include <cmath>

#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"

namespace Foliage {

// With the origin at 0 and size 100, a component at 199.7 gives 1.997 and lands on tile 2, so
// small placement errors do no harm.
FoliageMap FoliageMap::CreateFromPlacement(const FoliageMagic& origin) {
    FoliageMap map;
    for (FoliageMagic* f : FoliageMagicManager::Instance().FoliageMagics()) {
        // nearbyint rounds halves to the even neighbour in the default rounding mode.
        FoliageTileCoord coord{static_cast<std::int32_t>(std::nearbyint(
                                   (f->m_FoliageOffset.x - origin.m_FoliageOffset.x) / origin.m_FoliageSize.x)),
                               static_cast<std::int32_t>(std::nearbyint(
                                   (f->m_FoliageOffset.y - origin.m_FoliageOffset.y) / origin.m_FoliageSize.z))};
        map.m_FoliageTiles.try_emplace(coord, f);
    }
    return map;
}

FoliageMagic* FoliageMap::GetFoliageMagic(std::int32_t tileX, std::int32_t tileZ) const {
    auto it = m_FoliageTiles.find({tileX, tileZ});
    return it == m_FoliageTiles.end() ? nullptr : it->second;
}

std::vector<FoliageMap> FoliageUtility::CollectFoliageMagics() {
    std::vector<FoliageMap> maps;
    // Map n belongs to component n of the registry, as both follow registration order.
    for (FoliageMagic* f : FoliageMagicManager::Instance().FoliageMagics())
        maps.push_back(FoliageMap::CreateFromPlacement(*f));
    return maps;
}

void SamplingRender::AddRender(const std::shared_ptr<Platform::Material>& pMat,
                               const std::shared_ptr<Platform::Mesh>& pMesh,
                               const std::shared_ptr<Platform::Renderer>& mr, std::int32_t nInstanceCount) {
    for (DetailData& data : m_RenderList) {
        if (data.m_Material == pMat && data.m_Mesh == pMesh) {
            // The renderer takes no part in the match: the record keeps the first one passed.
            data.m_InstanceNum += nInstanceCount;
            return;
        }
    }
    m_RenderList.push_back({pMat, pMesh, mr, nInstanceCount});
}

} // namespace Foliage
