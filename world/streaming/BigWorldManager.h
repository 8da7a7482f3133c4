// world/streaming/BigWorldManager.h
//
// BigWorldManager — the one entry point through which a host runs a big world. Init(config) sets the
// configuration, initialises the engine tick, installs the world's loader in the asset seam, clears the load
// counts, initialises the actor manager over the world's extent, then the visibility manager, installs the PVS
// visibility-item registry (so placed objects' engine items reach the PVS item table; Destroy removes it), then the
// object-block and foliage sub-managers, in that order; an empty configuration changes nothing. Start tracks asset
// loads only when given a load-finish callback, finds the camera, and starts the lightmaps, terrain and object blocks.
// Each Update (the streaming tick) needs a camera, else it changes nothing; it stores the positions, and with a world
// running drives terrain, object blocks, foliage and the PVS positions in that order, then fires the load-finish
// callback once at the first tick with no tracked load pending. Destroy tears down in the fixed order and ends with
// "BigWorld Destroyed !!!"; the camera and the sub-managers survive it, so a new Init and Start run a world again.
// The world holds the process's one actor manager beside other users: Init takes its hold (keeping their actors)
// and Destroy ends it, clearing the manager only when no other holder is left. The host's loader goes into the
// asset seam's installed slot; loaders other users put in front of it for their own paths stay there.
// Main thread only.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/IAssetLoader.h"
#include "platform/engine/Math.h"
#include "quality-levels/PerformanceLevel.h"
#include "world/config/IBigWorldStreamer.h"
#include "world/config/TerrainBlockData.h"
#include "world/pvs/PVSAssetLoader.h"

namespace Platform {
class Camera;
class Transform;
} // namespace Platform

namespace Elvora {

class BigWorldManager {
public:
    static constexpr const char* kStart = "[BigWorldManager]->Start";
    static constexpr const char* kNoCamera = "[BigWorldManager]->Start, mainCamera == ? : {0}";
    static constexpr const char* kNoConfig = "[BigWorldManager]->Start, worldConfig == null";
    static constexpr const char* kDestroyed = "BigWorld Destroyed !!!";

    static BigWorldManager& Instance();

    // The host's loader, installed in the asset seam by Init. Setting one also registers the world's and the engine
    // layer's record types and template components (WorldRecords, InstanceRecords), so the configuration and
    // everything the world streams can come from bundles through it.
    static void SetLoader(std::shared_ptr<ElvoraEngine::IAssetLoader> loader);
    static const std::shared_ptr<ElvoraEngine::IAssetLoader>& AssetLoader() { return _loader; }
    static void SetPvsLoader(PVS::LoadAssetDelegate loadFun, PVS::ReleaseAssetDelegate releaseFun);

    // The sub-manager in a slot; the manager drives it from the next phase on. Empty clears the slot.
    void SetStreamer(BigWorldSlot slot, std::shared_ptr<IBigWorldStreamer> streamer);

    void Init(const BigWorldRuntimeConfig& data, ArtCode::TATools::PerformanceLevel performanceLevel);
    void Init(std::shared_ptr<TerrainBlockData> data);
    void Start(std::function<void()> loadFinishCallback = {}, std::function<void()> onPersistentRootLoaded = {});
    void Update(Platform::Vector3 _mainPlayerPos, Platform::Vector3 _mainCameraPos);
    void Update(float nearViewDistance, float farViewDistance, Platform::Vector3 playerPos,
                Platform::Vector3 mainCameraPos);
    void Destroy();
    void UpdatePerformanceLevel(ArtCode::TATools::PerformanceLevel level);
    void SetCallBack(std::function<void()> loadFinishCallback) {
        this->loadFinishCallback = std::move(loadFinishCallback);
    }

    std::string SceneName() const { return worldConfig ? worldConfig->sceneName : std::string(); }
    std::string RuntimeAssetsPathRoot() const { return worldConfig ? worldConfig->assetsPathRoot : std::string(); }
    Platform::Vector3 WorldOffset() const { return worldConfig ? worldConfig->offset : Platform::Vector3{}; }
    std::int32_t ObjectUpdateFrameInterval() const { return objectUpdateFrameInterval; }
    void SetObjectUpdateFrameInterval(std::int32_t value) { objectUpdateFrameInterval = value; }
    Platform::Vector3 GetMainPlayerPosition() const { return mainPlayerPos; }
    Platform::Vector3 GetMainCameraPosition() const { return mainCameraPos; }
    float CalcPerspectiveSqrDistance(Platform::Vector3 pos) const;
    float ClipDistance() const { return clipDistance; }
    ArtCode::TATools::PerformanceLevel CurPerformanceLevel() const { return curPerformanceLevel; }
    const std::shared_ptr<TerrainBlockData>& WorldConfig() const { return worldConfig; }
    const std::shared_ptr<Platform::Camera>& MainCamera() const { return mainCamera; }

private:
    IBigWorldStreamer* Slot(BigWorldSlot slot) const { return streamers[static_cast<std::size_t>(slot)].get(); }
    bool FindCamera();
    void Unsubscribe();

    std::shared_ptr<Platform::Camera> mainCamera;
    std::shared_ptr<Platform::Transform> mainCameraTransform;
    std::function<void()> loadFinishCallback;
    static inline std::shared_ptr<ElvoraEngine::IAssetLoader> _loader;
    std::shared_ptr<TerrainBlockData> worldConfig;
    float clipDistance = 200;
    std::int32_t objectUpdateFrameInterval = 3;
    Platform::Vector3 mainPlayerPos;
    Platform::Vector3 mainCameraPos;
    ArtCode::TATools::PerformanceLevel curPerformanceLevel = ArtCode::TATools::PerformanceLevel::VeryHigh;

    std::array<std::shared_ptr<IBigWorldStreamer>, static_cast<std::size_t>(BigWorldSlot::Count)> streamers;
    int startSubscription = 0;
    int finishSubscription = 0;
};

} // namespace Elvora
