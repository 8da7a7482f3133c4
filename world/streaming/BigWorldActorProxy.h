// world/streaming/BigWorldActorProxy.h
//
// BlockObjectData — one placed object as the world build baked it. GetAssetPath picks the object's asset for a
// performance level (clamped to 0 to 3: VeryLow and Low the low asset, High and VeryHigh the high one).
// BigWorldActorProxy — stands for one placed object while it is wanted: loads the level's template (an "hlod"
// mesh is the same at every level) and the object's lightmap tile, makes the actor at the recorded placement under
// its block's root, and hides it at birth when the visibility manager says so. Load twice requests once. A template
// or tile that arrives after Unload, also when the pooled proxy serves another object by then, is ignored: each
// request carries a token compared at delivery. Per-renderer lightmap indices are 32-bit here (global index =
// baked index + the tile's start; -1 for a renderer without one); the engine's render records hold 8 bits, so an
// index past 127 is logged and handed on as -1 (no lightmap) rather than wrapped onto another lightmap.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/entities/SceneEntity.h"
#include "platform/engine/Math.h"
#include "quality-levels/PerformanceLevel.h"
#include "world/lightmap/LightmapManager.h"
#include "world/visibility/VisibilityManager.h"

namespace ElvoraEngine {
class Actor;
class AssetProxy;
} // namespace ElvoraEngine
namespace Platform {
class Transform;
}

namespace Elvora {

struct BlockObjectData {
    std::string assetPath;
    std::array<std::string, 5> assetPaths;
    Platform::Vector3 position;
    Platform::Quaternion rotation = Platform::Quaternion::Identity();
    Platform::Vector3 scale{1, 1, 1};
    Platform::Vector3 boundsCenterPos;
    float cullDistance = 0;
    std::int32_t lightmapUnitIndex = -1;
    std::vector<std::int16_t> lightmapIndex;
    std::vector<Platform::Vector4> lightmapScaleOffset;
    std::uint32_t manifestId = 0;
    std::int32_t visibilityID = 0;

    const std::string& GetAssetPath(ArtCode::TATools::PerformanceLevel performanceLevel) const;
    void UpdateOptimizePath();
    bool IsHlod() const;
};

class BigWorldActorProxy : public IVisibilityTarget {
public:
    static constexpr const char* kLoadFailed = "load big world obj failed !!! ";
    // A global index past the scene's lightmap table (a baked index past its tile's lightmaps): logged, no lightmap.
    static constexpr const char* kLightmapLimit = "BigWorldActorProxy: lightmap index past the lightmap table: ";

    // The transform objects of a block are parented under; installed by the object-block manager.
    static inline std::function<std::shared_ptr<Platform::Transform>(std::int16_t)> GetBlockRoot;
    // The level the object assets are picked for; installed by the object-block manager.
    static inline std::function<ArtCode::TATools::PerformanceLevel()> GetPerformanceLevel;

    static BigWorldActorProxy* CreateBigWorldActorProxy(const BlockObjectData& data);
    static BigWorldActorProxy* CreateAndLoadBigWorldActorProxy(const BlockObjectData& data,
                                                               std::function<void()> callback);

    void Init(const BlockObjectData& data);
    void Load(std::function<void()> callback);
    void Unload();
    // Unload, leave the visibility manager, back to the pool; the pointer is not to be used after.
    void Release();
    void UpdateLightmap();
    void SetVisible(bool visible) override;
    bool IsVisibleReady() const { return actor != nullptr; }
    bool IsVisible() const override { return isVisible; }
    std::uint32_t Guid() const override { return guid; }
    std::string AssetPath() const { return hasData ? data.assetPath : std::string("null path"); }

    const BlockObjectData& Data() const { return data; }
    const std::shared_ptr<ElvoraEngine::Actor>& GetActor() const { return actor; }
    const std::vector<std::int32_t>& LightmapIndex() const { return lightmapIndex; }
    const std::vector<Platform::Vector4>& LightmapScaleOffset() const { return lightmapScaleOffset; }
    bool LightmapUpdated() const { return lightmapUpdate; }
    // The indices as the actor's renderers get them (32 bits; -1 for one past the scene's table); null when there
    // are none.
    ElvoraEngine::LightmapIndexArray EngineIndices() const;
    std::int16_t BlockIndex() const { return blockIndex; }

private:
    void OnLigthtmapLoaded();
    void OnAssetArrived(std::uint64_t token, const std::shared_ptr<Platform::Object>& asset);
    ElvoraEngine::LightmapScaleOffsetArray EngineOffsets() const;

    BlockObjectData data;
    bool hasData = false;
    std::shared_ptr<ElvoraEngine::AssetProxy> assetProxy;
    std::shared_ptr<ElvoraEngine::Actor> actor;
    std::uint32_t guid = 0;
    std::int32_t visibilityID = 0;
    std::int16_t blockIndex = 0;
    bool isVisible = true;
    std::int32_t lightmapIdx = -1;
    LightmapManager::Handle lightmapHandler;
    std::function<void()> loadCallback;
    bool lightmapUpdate = false;
    std::vector<std::int32_t> lightmapIndex;
    std::vector<Platform::Vector4> lightmapScaleOffset;
    // Bumped by Init and Unload: a delivery whose token differs belongs to an earlier use.
    std::uint64_t token = 0;
};

} // namespace Elvora
