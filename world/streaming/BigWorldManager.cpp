/*
 * Runs a world as phases over three streamer slots, terrain, object blocks and foliage, skipping a
 * slot that is empty. The shared configuration pointer acts as the switch: Init fills it, Start
 * and Update drive the streamers only while it is set, and Destroy clears it after they have
 * unloaded. Positions, clip distance and performance level are kept here, so Init, Update and
 * UpdatePerformanceLevel store the new values before they walk the slots. HLOD clusters read the
 * stored camera position back through CalcPerspectiveSqrDistance.
 */
#include "world/streaming/BigWorldManager.h"

#include "engine/actors/ActorManager.h"
#include "engine/actors/LODActor.h"
#include "engine/core/ElvoraEngineTick.h"
#include "engine/instances/InstanceRecords.h"
#include "foliage-camera/TempCameraManager.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "world/foliage-blocks/FoliageManager.h"
#include "world/lightmap/LightmapManager.h"
#include "world/pvs/PVSMgr.h"
#include "world/pvs/PVSVisibilityItemRegistry.h"
#include "world/streaming/AssetLoadListener.h"
#include "world/streaming/ObjectsBlockManager.h"
#include "world/streaming/WorldRecords.h"
#include "world/terrain/TerrainQuadTree.h"
#include "world/visibility/VisibilityManager.h"

namespace Elvora {

using ArtCode::TATools::PerformanceLevel;
using ElvoraEngine::AssetLoaderAdaptor;

namespace {

// The pointer can outlast the engine's camera, so non-null alone is not enough and the destroyed
// flag is tested too.
bool Live(const std::shared_ptr<Platform::Camera>& camera) {
    return camera && !camera->IsDestroyed();
}

PVS::Float3 ToPvs(Platform::Vector3 v) {
    return {v.x, v.y, v.z};
}

} // namespace

BigWorldManager& BigWorldManager::Instance() {
    // The lambda runs on the first call alone, so a streamer replaced later through SetStreamer is
    // not overwritten by another Instance call.
    static BigWorldManager& instance = []() -> BigWorldManager& {
        static BigWorldManager m;
        m.SetStreamer(BigWorldSlot::Terrain, TerrainQuadTreeManager::Shared());
        m.SetStreamer(BigWorldSlot::ObjectBlocks, ObjectsBlockManager::Shared());
        m.SetStreamer(BigWorldSlot::Foliage, FoliageManager::Shared());
        return m;
    }();
    return instance;
}

void BigWorldManager::SetLoader(std::shared_ptr<ElvoraEngine::IAssetLoader> loader) {
    if (loader) {
        ElvoraEngine::InstanceRecords::Register();
        WorldRecords::Register();
    }
    // Stored here and handed to the adaptor by Init; a loader set while a world runs is not
    // installed before the next Init.
    _loader = std::move(loader);
}

void BigWorldManager::SetPvsLoader(PVS::LoadAssetDelegate loadFun, PVS::ReleaseAssetDelegate releaseFun) {
    PVS::PVSAssetLoader::sLoadAssetDelegate = std::move(loadFun);
    PVS::PVSAssetLoader::sReleaseAssetDelegate = std::move(releaseFun);
}

void BigWorldManager::SetStreamer(BigWorldSlot slot, std::shared_ptr<IBigWorldStreamer> streamer) {
    streamers[static_cast<std::size_t>(slot)] = std::move(streamer);
}

void BigWorldManager::Init(const BigWorldRuntimeConfig& data, PerformanceLevel performanceLevel) {
    // Set before the inner Init, which passes this level on to the object blocks and foliage.
    curPerformanceLevel = performanceLevel;
    Init(data.blockData);
    mainCamera = data.viewCamera;
    clipDistance = data.clipDistance;
    if (mainCamera)
        Foliage::TempCameraManager::m_Instance->SetGameViewCamera(mainCamera);
}

void BigWorldManager::Init(std::shared_ptr<TerrainBlockData> data) {
    if (!data)
        return;
    worldConfig = std::move(data);
    const TerrainBlockData& c = *worldConfig;
    ElvoraEngine::ElvoraEngineTick::Init();
    AssetLoaderAdaptor::SetAssetLoader(_loader);
    AssetLoadListener::ClearLoadCount();
    // A worldSize of (2000, 300, 2000) gives (1000, 150, 1000) and (2000, 4096, 2000): the second
    // height is fixed and does not follow worldSize.y. The last argument identifies the holder and
    // must match the Release call in Destroy.
    ElvoraEngine::ActorManager::Instance().Init({c.worldSize.x / 2, c.worldSize.y / 2, c.worldSize.z / 2},
                                                {c.worldSize.x, 4096, c.worldSize.z}, this);
    VisibilityManager::Instance().Init(c.blockCountX, c.blockCountZ, c.enablePVS);
    // The actors the world places register their engine visibility items into the PVS item table.
    PVS::PVSVisibilityItemRegistry::Install();
    // Terrain gets no Init here; its first call is OnLoadScene in Start.
    for (const BigWorldSlot slot : {BigWorldSlot::ObjectBlocks, BigWorldSlot::Foliage})
        if (auto* s = Slot(slot))
            s->Init(c, curPerformanceLevel);
}

bool BigWorldManager::FindCamera() {
    if (!Live(mainCamera))
        mainCamera = Foliage::TempCameraManager::m_Instance->GetCullingCamera();
    if (!mainCamera)
        return false;
    mainCameraTransform = mainCamera->GetTransform();
    return true;
}

void BigWorldManager::Start(std::function<void()> loadFinishCallback, std::function<void()> onPersistentRootLoaded) {
    Platform::Log::Info(kStart);
    // Subscribing comes before the streamers' OnLoadScene so that their first loads are counted.
    // An id of 0 means not subscribed, which keeps a second Start from counting each load twice.
    if (loadFinishCallback && startSubscription == 0) {
        startSubscription = AssetLoaderAdaptor::onAssetLoadStart.Add(&AssetLoadListener::OnLoadAssetStart);
        finishSubscription = AssetLoaderAdaptor::onAssetLoadFinish.Add(&AssetLoadListener::OnLoadAssetFinish);
    }
    // A missing camera does not stop the start; Update looks again on each tick until it finds
    // one.
    if (!FindCamera())
        Platform::Log::Info("[BigWorldManager]->Start, mainCamera == ? : True");
    if (worldConfig) {
        LightmapManager::Instance().Init(worldConfig->sceneName);
        for (const BigWorldSlot slot : {BigWorldSlot::Terrain, BigWorldSlot::ObjectBlocks})
            if (auto* s = Slot(slot))
                s->OnLoadScene(*worldConfig, curPerformanceLevel, onPersistentRootLoaded);
    } else {
        Platform::Log::Info(kNoConfig);
    }
    // Replaces whatever SetCallBack installed earlier, also when the argument is empty.
    this->loadFinishCallback = std::move(loadFinishCallback);
}

void BigWorldManager::Update(Platform::Vector3 _mainPlayerPos, Platform::Vector3 _mainCameraPos) {
    if (!Live(mainCamera) && !FindCamera())
        return;
    mainCameraPos = _mainCameraPos;
    mainPlayerPos = _mainPlayerPos;
    if (!worldConfig)
        return;
    for (const BigWorldSlot slot : {BigWorldSlot::Terrain, BigWorldSlot::ObjectBlocks, BigWorldSlot::Foliage})
        if (auto* s = Slot(slot))
            s->Update(*worldConfig, mainPlayerPos, mainCameraPos, clipDistance);
    if (auto* pvs = PVS::PVSMgr::Instance()) {
        pvs->UpdatePlayerPos(ToPvs(mainPlayerPos));
        pvs->UpdateCameraPos(ToPvs(mainCameraPos));
    }
    if (loadFinishCallback && !AssetLoadListener::IsLoading()) {
        // Cleared before the call, so a callback that installs another is not lost.
        auto callback = std::move(loadFinishCallback);
        // A moved-from std::function has an unspecified state, so the member is emptied explicitly
        // to keep the callback from firing again.
        loadFinishCallback = nullptr;
        callback();
    }
}

void BigWorldManager::Update(float /*nearViewDistance*/, float farViewDistance, Platform::Vector3 playerPos,
                             Platform::Vector3 mainCameraPos) {
    // Stays in force for later calls of the two-argument Update, which takes no distance of its
    // own.
    clipDistance = farViewDistance;
    Update(playerPos, mainCameraPos);
}

void BigWorldManager::Unsubscribe() {
    if (startSubscription != 0)
        AssetLoaderAdaptor::onAssetLoadStart.Remove(startSubscription);
    if (finishSubscription != 0)
        AssetLoaderAdaptor::onAssetLoadFinish.Remove(finishSubscription);
    // Zeroed ids make a repeated call remove nothing and let the next Start subscribe again.
    startSubscription = finishSubscription = 0;
}

void BigWorldManager::Destroy() {
    // The streamers let go first, while the configuration, lightmaps and loader are still in
    // place; the loader's assets are dropped after their users.
    for (const BigWorldSlot slot : {BigWorldSlot::Terrain, BigWorldSlot::ObjectBlocks, BigWorldSlot::Foliage})
        if (auto* s = Slot(slot))
            s->OnUnloadScene();
    LightmapManager::Instance().UnloadAll();
    // The proxies removed the world's actors; the manager clears only when no other holder places actors.
    ElvoraEngine::ActorManager::Instance().Release(this);
    if (_loader)
        _loader->UnloadAllAsset();
    worldConfig.reset();
    loadFinishCallback = nullptr;
    Unsubscribe();
    // Cleared after unsubscribing, so no late load event of this run can change the count again.
    AssetLoadListener::ClearLoadCount();
    PVS::PVSVisibilityItemRegistry::Uninstall();
    Platform::Log::Info(kDestroyed);
}

void BigWorldManager::UpdatePerformanceLevel(PerformanceLevel level) {
    if (level == curPerformanceLevel)
        return;
    curPerformanceLevel = level;
    // Terrain is not told of the change; it receives the current level with its next OnLoadScene.
    for (const BigWorldSlot slot : {BigWorldSlot::Foliage, BigWorldSlot::ObjectBlocks})
        if (auto* s = Slot(slot))
            s->UpdatePerformanceLevel(level);
}

// Measured from the camera position of the latest Update. That Update stores it before driving the
// object blocks, so they work with the current tick's value.
float BigWorldManager::CalcPerspectiveSqrDistance(Platform::Vector3 pos) const {
    return ElvoraEngine::LODModule::CalculateScreenPercent(pos, mainCameraPos);
}

} // namespace Elvora
