/*
 * Connects the engine's atlas requests to the asset manager. A handler subscribes when it is built
 * and unsubscribes when it is destroyed, so replacing or resetting the single current handler is
 * all that Install and Uninstall need to do. Each request loads synchronously and answers through
 * the action it was given.
 */
#include "framework/asset/manager/AtlasRequestHandler.h"

#include <memory>

#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset {
namespace {

const Type kAtlasType = typeid(Platform::SpriteAtlas);

std::unique_ptr<AtlasRequestHandler>& Current() {
    static std::unique_ptr<AtlasRequestHandler> handler;
    return handler;
}

} // namespace

AtlasRequestHandler::AtlasRequestHandler() {
    // The lambda holds a bare this, so the subscription must not outlive the handler; the
    // destructor ends it.
    m_subscription = Platform::SpriteAtlasManager::Subscribe(
        [this](const std::string& assetName, const Platform::SpriteAtlasManager::AtlasAction& action) {
            RequestLateBindingAtlas(assetName, action);
        });
}

AtlasRequestHandler::~AtlasRequestHandler() {
    Platform::SpriteAtlasManager::Unsubscribe(m_subscription);
}

void AtlasRequestHandler::Install() {
    auto& handler = Current();
    handler.reset(); // the previous handler stops answering before the new one starts
    handler = std::make_unique<AtlasRequestHandler>();
}

void AtlasRequestHandler::Uninstall() {
    Current().reset();
}

void AtlasRequestHandler::RequestLateBindingAtlas(const std::string& assetName,
                                                  const Platform::SpriteAtlasManager::AtlasAction& action) {
    const std::string path = assetName + ATLAS_EXTENSION;
    auto assetRef = AssetManager::LoadAsset(path, kAtlasType);
    if (!assetRef) {
        Platform::Log::Error(std::string(kAtlasNotExist) + path);
        return;
    }
    assetRef->Retain(); // kept loaded for as long as the engine may draw from it
    // An object of another type turns into null in the cast, and the action is then called with
    // null.
    if (action)
        action(std::dynamic_pointer_cast<Platform::SpriteAtlas>(assetRef->AssetObject()));
}

} // namespace Vorex::Framework::Asset
