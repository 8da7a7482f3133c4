// platform/bundles/AssetBundle.h
//
// AssetBundle — an asset bundle of the headless engine (container: platform/bundles/BundleFormat.h), opened
// at a byte offset of a file. A path under the built-in package's root (Application::StreamingAssetsPath()
// + "/") is read in place from the package entry, the way the engine reads a bundle packed in a content file;
// any other path is a plain file. Assets are made on request by name; Unload(false) closes the file and keeps
// what was loaded, Unload(true) also destroys the loaded objects.
// The asset kinds: text and bytes (TextAsset), the engine's manifest, audio clips, textures (Texture2D), texture
// arrays (Texture2DArray), templates of scene objects (a SceneObject in the engine's template holder, copied with
// Object::Instantiate), sprites, sprite atlases, materials (texture slots name textures or texture arrays of the same
// bundle), meshes and shaders whose passes are the build's CPU kernels (AssetFormat.h), and typed records
// (DataAsset.h: made by their registered type, which checks their shape; a bad one is logged and no asset made). A
// scene bundle holds scenes instead of assets: it lists their paths and builds a scene's objects on request.
// Threads: main thread (as the engine's bundle calls).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/async/AsyncOperation.h"
#include "platform/bundles/AssetFormat.h"
#include "platform/bundles/BundleFormat.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/Object.h"

namespace Platform {

class SceneObject;

// Text or bytes stored in a bundle.
class TextAsset : public Object {
public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes) : Object(std::move(name)), m_bytes(std::move(bytes)) {}
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::string text() const { return {m_bytes.begin(), m_bytes.end()}; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The engine's own manifest of a build's bundles: names in build order, content hashes, direct dependencies.
class AssetBundleManifest : public Object {
public:
    static constexpr const char* kAssetName = BundleFormat::kManifestAssetName;

    AssetBundleManifest(std::string name, std::vector<BundleFormat::ManifestEntry> bundles);
    std::vector<std::string> GetAllAssetBundles() const;
    // The all-zero hash for a name the manifest does not list.
    Hash128 GetAssetBundleHash(const std::string& bundleName) const;
    // Empty for a name the manifest does not list.
    std::vector<std::string> GetDirectDependencies(const std::string& bundleName) const;

private:
    std::vector<BundleFormat::ManifestEntry> m_bundles;
    std::unordered_map<std::string, std::size_t> m_byName;
};

class AssetBundle;

// An asynchronous bundle-file open. It advances with the player loop's frames (kFrames frames after it was made it
// is done) and is finished at once when its bundle is asked for. Polled: IsFinished() completes it when its time
// has come. Main thread.
class AssetBundleCreateRequest : public AsyncOperation {
public:
    static constexpr int kFrames = 2;
    AssetBundleCreateRequest(std::string path, std::uint64_t offset);
    // Done now (the open runs on the first call once the frames have passed).
    bool IsFinished();
    // The progress by frames (1 once finished).
    float RawProgress() const;
    // Finishes the open at once when needed; null when it failed.
    std::shared_ptr<AssetBundle> assetBundle();

private:
    void Finish();
    std::string m_path;
    std::uint64_t m_offset;
    int m_startFrame;
    bool m_finished = false;
    std::shared_ptr<AssetBundle> m_bundle;
};

// An asynchronous asset load from a bundle, advanced and finished the same way.
class AssetBundleRequest : public AsyncOperation {
public:
    static constexpr int kFrames = 1;
    AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string assetName, std::optional<std::type_index> type);
    bool IsFinished();
    // Finishes the load at once when needed; null when the bundle holds no such asset.
    std::shared_ptr<Object> asset();

private:
    void Finish();
    std::shared_ptr<AssetBundle> m_bundle;
    std::string m_assetName;
    std::optional<std::type_index> m_type;
    int m_startFrame;
    bool m_finished = false;
    std::shared_ptr<Object> m_asset;
};

class AssetBundle : public Object {
public:
    static constexpr const char* kAlreadyLoaded =
        "The AssetBundle '{0}' can't be loaded because another AssetBundle with the same files is already loaded.";

    // "{0}" is the path, "{1}" the reason.
    static constexpr const char* kLoadFailed = "Unable to open asset bundle {0}: {1}";
    static constexpr const char* kAssetLoadFailed = "Unable to load asset {0} of asset bundle {1}: {2}";

    // The bundle at `offset` of `path`; null, with the error logged, when the file is missing or holds no
    // valid bundle there.
    // The engine refuses a second open of a bundle that is open (kAlreadyLoaded), so double opens show.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::uint64_t offset = 0);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path,
                                                                       std::uint64_t offset = 0);
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& assetName,
                                                       std::optional<std::type_index> type = std::nullopt);
    // Names of the bundles open now (for tests).
    static std::vector<std::string> OpenBundleNames();

    ~AssetBundle() override;

    const std::string& BundleName() const { return m_header.bundleName; }
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& assetName) const;
    // The asset object (the same one on later calls); null when the bundle holds no such asset, was unloaded,
    // or the asset's bytes cannot be read or made into an object (logged).
    std::shared_ptr<Object> LoadAsset(const std::string& assetName);
    // As LoadAsset(name), and null unless the object is exactly of `type` (any type for Platform::Object).
    std::shared_ptr<Object> LoadAsset(const std::string& assetName, std::type_index type);
    template <class T> std::shared_ptr<T> LoadAsset(const std::string& assetName) {
        return std::dynamic_pointer_cast<T>(LoadAsset(assetName));
    }
    std::vector<std::shared_ptr<Object>> LoadAllAssets();

    // A material whose texture slot names no texture of this bundle: "{0}" material, "{1}" bundle, "{2}" texture.
    static constexpr const char* kMissingTexture = "Material {0} of asset bundle {1}: texture {2} not found";
    // A template or scene naming an asset (through TemplateComponents::ResolveAsset) that this bundle lacks, holds
    // as another kind, or is building now (a template naming itself): "{0}" the namer, "{1}" bundle, "{2}" asset.
    static constexpr const char* kUnresolvedAsset =
        "Template {0} of asset bundle {1}: asset {2} not found, of another kind or still being built";
    // The scenes of a scene bundle, by path as the build gave it ("Assets/Scenes/Login.scene"), in build order;
    // empty for a bundle of assets.
    std::vector<std::string> GetAllScenePaths() const;
    bool IsStreamedSceneAssetBundle() const { return !m_scenePaths.empty(); }
    // Makes the root objects of the scene at `scenePath` where SceneObject::Create puts objects now (a scene
    // builder's scene), in stored order. None, logged with kAssetLoadFailed, when the bundle holds no such
    // scene, is unloaded or the scene's data is damaged.
    std::optional<std::vector<std::shared_ptr<SceneObject>>> BuildScene(const std::string& scenePath);
    // Closes the file; with `unloadAllLoadedObjects` also destroys every object loaded from it.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return !m_source; }
    // Unloads one plain asset object (a texture, a mesh, a text): it is destroyed, its data freed.
    static void UnloadAsset(const std::shared_ptr<Object>& asset);

    struct Source;
    AssetBundle(std::unique_ptr<Source> source, BundleFormat::Header header);

private:
    // "no such scene in the bundle": the reason of a failed BuildScene.
    static constexpr const char* kNoSuchScene = "no such scene";
    std::shared_ptr<Object> MakeMaterial(const std::string& name, std::span<const std::uint8_t> bytes);
    // Answers the factories of `owner`'s records from this bundle's assets.
    TemplateComponents::AssetResolver ResolverFor(const std::string& owner);

    std::unique_ptr<Source> m_source;
    BundleFormat::Header m_header;
    std::unordered_map<std::string, std::size_t> m_byName;
    std::unordered_map<std::string, std::shared_ptr<Object>> m_loaded;
    std::vector<std::string> m_scenePaths;
    // Templates being built now, outermost first: a resolve naming one of them would recurse.
    std::vector<std::string> m_building;
};

} // namespace Platform
