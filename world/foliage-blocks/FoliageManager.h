// world/foliage-blocks/FoliageManager.h
//
// FoliageManager — keeps the square of foliage blocks around the camera instantiated under "FoliageRoot": when the
// camera enters another block (its position clamped onto the grid) it loads the blocks that came into range and
// destroys those that left; moving inside a block costs nothing. The level's template set is chosen by the
// performance level; at VeryLow and Low nothing loads ("nograss"), and a level change drops every block so the next
// update reloads from the new paths. A completion that arrives for a block that was unloaded, or reused for another
// index since, is dropped: each request carries a token compared at delivery. Blocks are reused through
// FoliageBlockCache. Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "quality-levels/PerformanceLevel.h"
#include "world/config/IBigWorldStreamer.h"

namespace ElvoraEngine {
class AssetProxy;
}
namespace Platform {
class SceneObject;
class Transform;
} // namespace Platform

namespace Elvora {

struct FoliageBlock {
    std::shared_ptr<ElvoraEngine::AssetProxy> m_FoliageAssetProxy;
    std::shared_ptr<Platform::SceneObject> m_Foliage;
    // Bumped by Destroy: a completion carrying an older token belongs to an earlier use.
    std::uint64_t token = 0;
    void Destroy();
};

class FoliageBlockCache {
public:
    static std::shared_ptr<FoliageBlock> Allocation();
    static void Recycle(std::shared_ptr<FoliageBlock> pBlock);
    static void Clear() { m_BlockQueue.clear(); }
    static std::size_t Size() { return m_BlockQueue.size(); }

private:
    static inline std::deque<std::shared_ptr<FoliageBlock>> m_BlockQueue;
};

class FoliageManager : public IBigWorldStreamer {
public:
    static constexpr const char* kNoGrass = "不应该加载草， level = {0}";

    static FoliageManager& Instance() { return *Shared(); }
    static const std::shared_ptr<FoliageManager>& Shared();

    void Init(bool enable, const std::string& sceneName, Platform::Vector3 offset, Int2 blockSize, Int2 blockCount,
              ArtCode::TATools::PerformanceLevel level);
    void Update(Platform::Vector3 viewPos, std::int32_t viewDistance);
    void UpdatePerformanceLevel(ArtCode::TATools::PerformanceLevel level) override;
    void OnDestroy();

    // The big-world manager's phases.
    void Init(const TerrainBlockData& config, ArtCode::TATools::PerformanceLevel level) override;
    void Update(const TerrainBlockData& config, Platform::Vector3 playerPos, Platform::Vector3 cameraPos,
                float clipDistance) override;
    void OnUnloadScene() override { OnDestroy(); }

    static const std::shared_ptr<Platform::Transform>& FoliageRoot() { return m_FoliageRoot; }
    bool Enabled() const { return enabled; }
    const std::string& AssetPath() const { return m_AssetPath; }
    const std::vector<std::int32_t>& VisibleList() const { return m_VisibleList; }
    // The blocks requested, by index, and whether each has its instance.
    std::map<std::int32_t, bool> Requested() const;

private:
    void Load(std::int32_t index);
    void Unload(std::int32_t index);

    Platform::Vector3 m_WorldOffset;
    std::string m_AssetPath;
    std::int32_t m_BlockSizeX = 0;
    std::int32_t m_BlockSizeZ = 0;
    std::int32_t m_BlockCountX = 0;
    std::int32_t m_BlockCountZ = 0;
    std::int32_t m_LastPatchX = -1;
    std::int32_t m_LastPatchZ = -1;
    std::vector<std::int32_t> m_VisibleList;
    std::map<std::int32_t, std::shared_ptr<FoliageBlock>> m_AssetMap;
    std::vector<std::string> assetPathByLevel;
    bool m_Inited = false;
    static inline std::shared_ptr<Platform::Transform> m_FoliageRoot;
    bool enabled = false;
    ArtCode::TATools::PerformanceLevel curPerformanceLevel = ArtCode::TATools::PerformanceLevel::VeryHigh;
};

} // namespace Elvora
