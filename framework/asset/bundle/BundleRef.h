// framework/asset/bundle/BundleRef.h
//
// BundleRef — the bundle loader's record of one asset bundle: the engine's bundle object (or none), a holder
// count, its direct dependencies, the asset references loaded out of it, a state and a flag word. BundleAssetRef
// — one loaded asset handed to callers: it counts its users and holds one count on its bundle while it has any.
// Counting rules: an asset's first Retain retains its bundle and its last Release releases it; a dependency is
// retained once by AddDepBundle and released once by the dependent's Unload. The collector (IBundleCollector) is
// told when a bundle may have become unused: at construction, and when a release leaves the count at 0, leaves an
// asset reference without users, or leaves the count not above the circular count.
// A bundle on the unloadable list has its bundle file unloaded as soon as an asset is taken out of it (an audio
// clip first finishes loading its sound data); the assets stay usable.
// Threads: main thread only. Counts change with interlocked operations; state and flag use sequentially
// consistent atomics; the lists and the shared scratch set of the two graph walks are unsynchronised (asserted
// main-thread).
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/loader/IAssetRef.h"

namespace Platform {
class AssetBundle;
class AssetBundleRequest;
} // namespace Platform

namespace Vorex::Framework::Asset {

class BundleRef;
class BundleAssetRef;
class IBundleCollector;

enum class BundleState : std::int32_t { INIT = 0, BUNDLE_LOADING = 2, BUNDLE_LOADED = 3, BUNDLE_UNLOADED = 4 };

enum class BundleFlag : std::int32_t { None = 0, REMOTE_LOADING = 1, ASSET_AUDIO_LOADING = 2, STREAMING_AUDIO = 4 };

class IBundleRef {
public:
    virtual ~IBundleRef() = default;
    virtual void Retain() = 0;
    virtual void Release(BundleAssetRef* assetRef) = 0;
    virtual const std::string& BundleName() const = 0;
};

class BundleAssetRef : public IAssetRef {
public:
    // "{0}" the asset, "{1}" the bundle.
    static constexpr const char* kReadAfterUnload =
        "[vorex asset] asset {0} is read after its bundle {1} was unloaded; retain the reference to keep it";

    BundleAssetRef(std::string assetPath, std::string pBundleName, std::string pAssetName,
                   std::shared_ptr<Platform::Object> pAssetObject, std::shared_ptr<IBundleRef> pBundleRef);

    void Retain() override;
    void Release() override;
    std::int32_t RefCount() const override { return m_refCount.load(); }
    // With DevelopmentSetting on, the first read after the collector unloaded the bundle logs kReadAfterUnload.
    std::shared_ptr<Platform::Object> AssetObject() const override;
    void SetAssetObject(std::shared_ptr<Platform::Object> object) { _assetObject = std::move(object); }
    std::string AssetName() const override { return _assetName; }
    std::string AssetPath() const override { return _assetPath; }
    // The bundle, while its record lives (the loader's map keeps it; an asset does not, so the two never hold
    // each other).
    std::shared_ptr<IBundleRef> GetBundleRef() const { return _bundleRef.lock(); }
    const std::string& BundleName() const { return _bundleName; }
    // False without an object and for scene objects, audio clips and components; true for plain assets, which
    // the engine can unload one by one.
    bool IsUnloadable() const;
    // Set by the bundle's Unload: the object is gone with its bundle.
    void MarkBundleUnloaded() { m_bundleUnloaded = true; }

private:
    std::weak_ptr<IBundleRef> _bundleRef;
    std::string _bundleName;
    std::string _assetName;
    std::string _assetPath;
    std::atomic<std::int32_t> m_refCount{0};
    std::shared_ptr<Platform::Object> _assetObject;
    bool m_bundleUnloaded = false;
    mutable bool m_warned = false;
};

class BundleRef final : public IBundleRef {
public:
    static constexpr const char* kRetainReleaseMismatch = "Please check, assetRef.Retain() and Release() don't match!";
    static constexpr const char* kBundleLoadFailed = "Bundle async load failed : ";
    static constexpr const char* kNotContainsAsset = " not contains asset: ";
    static constexpr const char* kLoadAssetPrefix = "Load asset ";
    static constexpr const char* kLoadAssetSuffix = " failed.";
    static constexpr const char* kUnloadRefcountNotZero = " UnloadBundle refcount not zero but ";

    BundleRef(std::string pBundleName, IBundleCollector* collector, std::int32_t depCount);
    BundleRef(std::string pBundleName, std::shared_ptr<Platform::AssetBundle> pAssetBundle, IBundleCollector* collector,
              std::int32_t depCount);
    ~BundleRef() override;

    void AddDepBundle(const std::shared_ptr<BundleRef>& bundleRef);
    // Not owning: the loader's map keeps every live record, and bundles in a dependency cycle must not keep each
    // other alive after the loader has let them go.
    const std::optional<std::vector<std::weak_ptr<BundleRef>>>& DirectDepBundleRefList() const {
        return _depBundleList;
    }

    void Retain() override;
    void Release(BundleAssetRef* assetRef) override;
    const std::string& BundleName() const override { return _bundleName; }
    std::int32_t RefCount() const { return _refcount.load(); }
    const std::list<std::shared_ptr<BundleAssetRef>>& AssetRefList() const { return _assetRefList; }
    std::int32_t CircularDepCount() const { return _circularDepCount; }
    float CachedTime() const { return _cachedTime; }
    void SetCachedTime(float time) { _cachedTime = time; }
    const std::shared_ptr<Platform::AssetBundle>& AssetBundle() const { return _assetBundle; }

    bool CanReleaseCircularRef();
    bool IsDelayRelease();
    void EnableRemoteLoading(bool enabled);
    void SetFlag(BundleFlag flag, bool on);
    bool HasFlag(BundleFlag flag) const;
    BundleState State() const { return static_cast<BundleState>(_state.load()); }

    void SetAssetBundle(std::shared_ptr<Platform::AssetBundle> bundle, bool showLog);
    // Loads `assetName` (of `type` when given) into `bundleAssetRef`, which joins the asset list.
    void LoadAssetRef(const std::shared_ptr<BundleAssetRef>& bundleAssetRef, const std::string& assetPath,
                      const std::string& assetName, const std::optional<Type>& type);
    // The engine's asynchronous load of `assetName` (of `type` when given) from the bundle; null without a bundle
    // object, or when the load cannot start (logged: "Load asset \"<name>\" failed.").
    std::shared_ptr<Platform::AssetBundleRequest> LoadAssetAsync(const std::string& assetName,
                                                                 const std::optional<Type>& type);
    void AddBundleAssetRef(const std::shared_ptr<BundleAssetRef>& bundleAssetRef);
    void UnloadAssetBundle();
    void Unload(bool unloadAllLoadedObjects);
    std::int32_t TryUnloadAsset(std::unordered_map<std::string, std::shared_ptr<BundleAssetRef>>& cachedAssetDict,
                                std::int32_t maxCount);
    bool IsBeDepended() const { return true; }
    bool IsBundleUnloaded() const { return !_assetBundle; }
    bool ShouldLoadBundle() const { return !_assetBundle; }
    bool IsLoaded() const { return _state.load() > static_cast<std::int32_t>(BundleState::BUNDLE_LOADING); }
    void StartLoadBundle() { _state.store(static_cast<std::int32_t>(BundleState::BUNDLE_LOADING)); }

private:
    std::int32_t CountCircular(const std::vector<std::string>& names);
    bool CanReleaseCircularRefInner();

    std::atomic<std::int32_t> _refcount{0};
    std::string _bundleName;
    std::shared_ptr<Platform::AssetBundle> _assetBundle;
    std::list<std::shared_ptr<BundleAssetRef>> _assetRefList;
    std::optional<std::vector<std::weak_ptr<BundleRef>>> _depBundleList;
    IBundleCollector* _collector;
    bool _isUnloadble = false;
    std::int32_t _loadframeId = 0;
    float _cachedTime = 0;
    std::int32_t _circularDepCount = -1;
    std::atomic<std::int32_t> _flag{0};
    std::atomic<std::int32_t> _state{0};
};

} // namespace Vorex::Framework::Asset
