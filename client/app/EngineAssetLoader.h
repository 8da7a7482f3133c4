// client/app/EngineAssetLoader.h
//
// EngineAssetLoader — the host's loader for the engine layer: every asset and scene request of the layer's asset
// seam goes to the framework's AssetManager. Each successful answer hands the layer a reference that wraps the
// manager's, held (retained) for the layer from the answer on; the layer's Release gives that hold back, so
// each load is balanced by one release. The manager answers on the main thread.
// Threads: main thread only, like the manager.
#pragma once
#include "engine/assets/IAssetLoader.h"

namespace Vorex::Client {

class EngineAssetLoader : public ElvoraEngine::IAssetLoader {
public:
    void LoadAssetAsync(const std::string& path, ElvoraEngine::AssetLoadCallback callback, std::any param) override;
    void LoadAssetAsync(const std::string& path, const std::string& type, ElvoraEngine::AssetLoadCallback callback,
                        std::any param) override;
    void Release(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) override;
    void UnloadAllAsset() override;
    void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode,
                        ElvoraEngine::SceneProgressCallback callback, std::any param) override;
    void UnloadSceneAsync(const std::string& path, ElvoraEngine::SceneProgressCallback callback,
                          std::any param) override;
};

} // namespace Vorex::Client
