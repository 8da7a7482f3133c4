// platform/bundles/AssetBundle.h
//
// AssetBundle — an asset bundle of the headless engine (container: platform/bundles/BundleFormat.h), opened
// at a byte offset of a file. A path under the built-in package's root (Application::StreamingAssetsPath()
// + "/") is read in place from the package entry, the way the engine reads a bundle packed in a content file;
// any other path is a plain file. Assets are made on request by name; Unload(false) closes the file and keeps
// what was loaded, Unload(true) also destroys the loaded objects.
// TextAsset and AssetBundleManifest are the asset kinds this part of the engine makes.
// Threads: main thread (as the engine's bundle calls).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/bundles/BundleFormat.h"
#include "platform/engine/Object.h"

namespace Platform {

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

class AssetBundle : public Object {
public:
    // "{0}" is the path, "{1}" the reason.
    static constexpr const char* kLoadFailed = "Unable to open asset bundle {0}: {1}";
    static constexpr const char* kAssetLoadFailed = "Unable to load asset {0} of asset bundle {1}: {2}";

    // The bundle at `offset` of `path`; null, with the error logged, when the file is missing or holds no
    // valid bundle there.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::uint64_t offset = 0);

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
    // Closes the file; with `unloadAllLoadedObjects` also destroys every object loaded from it.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return !m_source; }
    // Unloads one plain asset object (a texture, a mesh, a text): it is destroyed, its data freed.
    static void UnloadAsset(const std::shared_ptr<Object>& asset);

    struct Source;
    AssetBundle(std::unique_ptr<Source> source, BundleFormat::Header header);

private:
    std::unique_ptr<Source> m_source;
    BundleFormat::Header m_header;
    std::unordered_map<std::string, std::size_t> m_byName;
    std::unordered_map<std::string, std::shared_ptr<Object>> m_loaded;
};

} // namespace Platform
