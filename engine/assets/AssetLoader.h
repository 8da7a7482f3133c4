// engine/assets/AssetLoader.h
//
// AssetLoader — the layer's default loader. It finds no asset by path in the player (nothing fills assetRefs
// there): every asset request is answered with none one frame later. Scenes load and unload through the engine,
// their progress reported each frame and once more at the end; unloading a scene that is not loaded completes at
// once with progress 1. DoAdjustAssetPath, when set, maps every path first (an empty answer keeps the path).
// Threads: main thread only.
#pragma once
#include <functional>
#include <optional>
#include <unordered_map>

#include "engine/assets/IAssetLoader.h"

namespace ElvoraEngine {

class AssetLoader : public IAssetLoader {
public:
    void LoadAssetAsync(const std::string& path, AssetLoadCallback callback, std::any param) override;
    void LoadAssetAsync(const std::string& path, const std::string& type, AssetLoadCallback callback,
                        std::any param) override;
    void Release(const std::shared_ptr<IAssetRef>& asset) override;
    void UnloadAllAsset() override {}
    void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode, SceneProgressCallback callback,
                        std::any param) override;
    void UnloadSceneAsync(const std::string& path, SceneProgressCallback callback, std::any param) override;

    std::unordered_map<std::string, std::shared_ptr<AssetRef>> assetRefs;
    std::function<std::optional<std::string>(const std::string&)> DoAdjustAssetPath;

private:
    std::string Adjusted(const std::string& path) const;
};

} // namespace ElvoraEngine
