/*
 * Puts the engine layer's loader interface on top of the static AssetManager. Each call is passed
 * on with its parameter, and the caller's callback is wrapped so that an empty one is allowed. A
 * loaded asset reaches the layer as a WrappedRef around the manager's reference, with one hold
 * taken for the layer, and Release unwraps it to give that hold back.
 */
#include "client/app/EngineAssetLoader.h"

#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/engine/Object.h"

namespace Vorex::Client {

namespace {
using HostRef = Vorex::Framework::Asset::IAssetRef;

// The layer's view of one manager reference.
class WrappedRef : public ElvoraEngine::IAssetRef {
public:
    // Neither takes nor gives back a hold: dropping the wrapper leaves the manager's count as it
    // is, so Release has to be called.
    explicit WrappedRef(std::shared_ptr<HostRef> ref) : m_ref(std::move(ref)) {}
    std::shared_ptr<Platform::Object> AssetObject() const override { return m_ref->AssetObject(); }
    const std::shared_ptr<HostRef>& Host() const { return m_ref; }

private:
    std::shared_ptr<HostRef> m_ref;
};
} // namespace

void EngineAssetLoader::LoadAssetAsync(const std::string& path, ElvoraEngine::AssetLoadCallback callback,
                                       std::any param) {
    LoadAssetAsync(path, ElvoraEngine::kAnyAssetType, std::move(callback), std::move(param));
}

// The type name is ignored: every load asks for Platform::Object, so both overloads load alike.
void EngineAssetLoader::LoadAssetAsync(const std::string& path, const std::string&,
                                       ElvoraEngine::AssetLoadCallback callback, std::any param) {
    Vorex::Framework::Asset::AssetManager::LoadAssetAsync(
        path, typeid(Platform::Object),
        [callback](const std::shared_ptr<HostRef>& ref, const std::any& p) {
            if (!callback)
                return;
            // A reference without its object is a failed load to the layer. The layer keeps the reference past
            // this call, so it holds it (IAssetRef's rule): its Release gives this hold back.
            if (ref && ref->AssetObject()) {
                ref->Retain();
                callback(std::make_shared<WrappedRef>(ref), p);
            }
            else
                callback(nullptr, p);
        },
        std::move(param));
}

void EngineAssetLoader::Release(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) {
    // A null reference, or one this loader did not make, fails the cast and is left alone. The
    // wrapper does not remember a release, so call this once per loaded reference.
    if (auto wrapped = std::dynamic_pointer_cast<WrappedRef>(asset))
        wrapped->Host()->Release();
}

void EngineAssetLoader::UnloadAllAsset() {
    Vorex::Framework::Asset::AssetManager::UnloadAll(false);
}

void EngineAssetLoader::LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode,
                                       ElvoraEngine::SceneProgressCallback callback, std::any param) {
    Vorex::Framework::Asset::AssetManager::LoadSceneAsync(
        path, loadMode,
        [callback](bool isDone, float progress, const std::any& p) {
            // Tested on each report, since progress may come more than once.
            if (callback)
                callback(isDone, progress, p);
        },
        std::move(param));
}

void EngineAssetLoader::UnloadSceneAsync(const std::string& path, ElvoraEngine::SceneProgressCallback callback,
                                         std::any param) {
    Vorex::Framework::Asset::AssetManager::UnloadSceneAsync(
        path,
        [callback](bool isDone, float progress, const std::any& p) {
            if (callback)
                callback(isDone, progress, p);
        },
        std::move(param));
}

} // namespace Vorex::Client
