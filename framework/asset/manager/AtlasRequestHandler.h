// framework/asset/manager/AtlasRequestHandler.h
//
// AtlasRequestHandler — answers the engine's late-bound atlas requests by loading "<name>.spriteatlas" through
// the asset manager and keeping it loaded. One is current: Install (called by each AssetManager::Init)
// unsubscribes the one before.
// Threads: main thread only.
#pragma once
#include <string>

#include "platform/bundles/SpriteAtlas.h"

namespace Vorex::Framework::Asset {

class AtlasRequestHandler {
public:
    static constexpr const char* ATLAS_EXTENSION = ".spriteatlas";
    // Followed by the path.
    static constexpr const char* kAtlasNotExist = "SpriteAtlas is not exist in AssetBundle or Resources, Path: ";

    AtlasRequestHandler();
    ~AtlasRequestHandler();
    AtlasRequestHandler(const AtlasRequestHandler&) = delete;
    AtlasRequestHandler& operator=(const AtlasRequestHandler&) = delete;

    // Makes a new current handler, unsubscribing the previous one.
    static void Install();
    static void Uninstall();

    void RequestLateBindingAtlas(const std::string& assetName, const Platform::SpriteAtlasManager::AtlasAction& action);

private:
    int m_subscription = 0;
};

} // namespace Vorex::Framework::Asset
