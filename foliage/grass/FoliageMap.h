// foliage/grass/FoliageMap.h
//
// Tile maps of registered grass components, and the small records of the editing tools.
//  - FoliageMap::CreateFromPlacement(origin): every registered component, in registration order, takes the tile
//    round((its offset - origin's offset) / origin's size) per axis, halves to the even neighbour; the first
//    component on a tile keeps it. GetFoliageMagic answers the tile's component or null.
//  - FoliageUtility::CollectFoliageMagics: one map per registered component (that one as origin); empty when none
//    is registered.
//  - SamplingRender::AddRender adds to the record of the same material and mesh, or starts one.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Platform {
class Material;
class Mesh;
class Renderer;
} // namespace Platform

namespace Foliage {

class FoliageMagic;

struct FoliageTileCoord {
    std::int32_t tileX = 0;
    std::int32_t tileZ = 0;
    friend auto operator<=>(const FoliageTileCoord&, const FoliageTileCoord&) = default;
};

class FoliageMap {
public:
    static FoliageMap CreateFromPlacement(const FoliageMagic& originFoliage);
    FoliageMagic* GetFoliageMagic(std::int32_t tileX, std::int32_t tileZ) const;

    std::map<FoliageTileCoord, FoliageMagic*> m_FoliageTiles;
};

struct FoliageUtility {
    static std::vector<FoliageMap> CollectFoliageMagics();
    static void AutoConnect() {}
};

struct DetailData {
    std::shared_ptr<Platform::Material> m_Material;
    std::shared_ptr<Platform::Mesh> m_Mesh;
    std::shared_ptr<Platform::Renderer> m_Renderer;
    std::int32_t m_InstanceNum = 0;
};

class SamplingRender {
public:
    void AddRender(const std::shared_ptr<Platform::Material>& pMat, const std::shared_ptr<Platform::Mesh>& pMesh,
                   const std::shared_ptr<Platform::Renderer>& mr, std::int32_t nInstanceCount);
    void Clear() { m_RenderList.clear(); }

    std::vector<DetailData> m_RenderList;
};

struct RayHitInfo {
    const void* pTrans = nullptr;
    std::vector<float> pSurfaceList;
    std::int32_t nTierIndex = -1;
};

} // namespace Foliage
