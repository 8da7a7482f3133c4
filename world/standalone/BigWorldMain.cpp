/*
 * Drives the big-world manager's shared instance through a behaviour's life cycle: Start
 * configures and starts it, Update feeds it distances and positions, OnDestroy tears it down. The
 * HLOD switch is held twice, as wanted and as last applied, so a change made between frames is
 * passed on once.
 */
#include "world/standalone/BigWorldMain.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "world/standalone/AssetLoaderWithoutVorex.h"
#include "world/streaming/BigWorldManager.h"
#include "world/streaming/HLODClusterProxy.h"
#include "world/streaming/ObjectsBlockManager.h"

namespace Elvora {

void BigWorldMain::Start() {
    playerInitPosition = {13, 28};
    isSetInitPosition = true;
    // The 2D position's y serves as world z: {13, 28} with an offset height of 7 gives (13, 7,
    // 28).
    if (worldConfig && player)
        player->GetTransform()->SetPosition({playerInitPosition.x, worldConfig->offset.y, playerInitPosition.y});
    BigWorldRuntimeConfig config;
    config.blockData = worldConfig;
    config.viewCamera = Platform::Camera::Main();
    config.clipDistance = farViewDistance;
    loader = std::make_shared<AssetLoaderWithoutVorex>();
    BigWorldManager::SetLoader(loader);
    BigWorldManager::Instance().Init(config, ArtCode::TATools::PerformanceLevel::VeryHigh);
    BigWorldManager::Instance().Start();
    HLODClusterProxy::IsUseHLODProxy = useHLODProxy;
    lastUseHLODProxy = useHLODProxy;
}

void BigWorldMain::Update() {
    const auto camera = Platform::Camera::Main();
    // A frame without a main camera also leaves a changed HLOD switch unapplied; the two flags
    // still differ, so the next frame with one picks it up.
    if (!camera)
        return;
    if (useHLODProxy != lastUseHLODProxy) {
        ObjectsBlockManager::Instance().SwitchHLODProxyEnable(useHLODProxy);
        lastUseHLODProxy = useHLODProxy;
    }
    const Platform::Vector3 playerPos = player ? player->GetTransform()->GetPosition() : Platform::Vector3{};
    BigWorldManager::Instance().Update(nearViewDistance, farViewDistance, playerPos,
                                       camera->GetTransform()->GetPosition());
}

void BigWorldMain::OnDestroy() {
    BigWorldManager::Instance().Destroy();
    isSetInitPosition = false;
    playerInitPosition = {0, 0};
}

} // namespace Elvora
