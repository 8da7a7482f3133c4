// world/standalone/BigWorldMain.h
//
// BigWorldMain — runs a big world without the hot-loaded game: on its first frame it puts the player at (13, the
// world offset's height, 28), installs AssetLoaderWithoutVorex, starts the big-world manager at the highest
// performance level with the main camera and applies the HLOD switch. Every frame with a main camera it applies
// a changed HLOD switch to the object blocks, hands the far view distance over and runs the streaming tick with
// the player's and the camera's positions. Destroying it destroys the world.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "world/config/TerrainBlockData.h"

namespace Platform {
class SceneObject;
}

namespace Elvora {

class AssetLoaderWithoutVorex;

class BigWorldMain : public Platform::Behaviour {
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SetPlayerInitPosition(Platform::Vector2 pos) {
        playerInitPosition = pos;
        isSetInitPosition = true;
    }
    // The loader installed at the start (for a host that registers the world's assets in it).
    const std::shared_ptr<AssetLoaderWithoutVorex>& Loader() const { return loader; }

    std::shared_ptr<Platform::SceneObject> player;
    std::shared_ptr<TerrainBlockData> worldConfig;
    float nearViewDistance = 0;
    float farViewDistance = 0;
    bool useHLODProxy = true;
    bool lastUseHLODProxy = true;
    std::shared_ptr<Platform::SceneObject> loadingView;
    Platform::Vector2 playerInitPosition;
    bool isSetInitPosition = false;

private:
    std::shared_ptr<AssetLoaderWithoutVorex> loader;
};

} // namespace Elvora
