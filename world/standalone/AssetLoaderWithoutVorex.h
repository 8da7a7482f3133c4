// world/standalone/AssetLoaderWithoutVorex.h
//
// AssetLoaderWithoutVorex — the asset loader of a world run without the framework's asset manager. It answers a
// load one frame later (a routine on the engine tick's behaviour) with the reference it holds for the path,
// retained once more, or with an empty reference for a path it has none for; the requested type is not used.
// References come from Register (what the host or a development build reads straight from the project);
// Release gives one back and forgets the path when none is left. Scenes load and unload through the engine,
// the callback told each frame until the operation is done.
// Threads: main thread only.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/assets/IAssetLoader.h"

namespace Elvora {

class AssetLoaderWithoutVorex : public ElvoraEngine::IAssetLoader {
public:
    void LoadAssetAsync(const std::string& path, ElvoraEngine::AssetLoadCallback callback, std::any param) override;
    void LoadAssetAsync(const std::string& path, const std::string& type, ElvoraEngine::AssetLoadCallback callback,
                        std::any param) override;
    void Release(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) override;
    void UnloadAllAsset() override {}
    void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode,
                        ElvoraEngine::SceneProgressCallback callback, std::any param) override;
    void UnloadSceneAsync(const std::string& path, ElvoraEngine::SceneProgressCallback callback,
                          std::any param) override;

    // Makes `object` the asset of `path` (a reference count of 1, held by this loader).
    void Register(const std::string& path, std::shared_ptr<Platform::Object> object);

    std::map<std::string, std::shared_ptr<ElvoraEngine::AssetRef>> assetRefs;
};

} // namespace Elvora
