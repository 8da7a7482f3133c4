// framework/asset/bundle/AssetBundleLoaderBundles.h
//
// AssetBundleLoaderBundles — the bundle loader's records: every bundle reference (BundleRef, in the collector's
// locked BundleRefDict) and every loaded asset reference of the process, the idle-bundle collector that counts
// them down, the blacklist and the substitutes. It makes a bundle's reference with its dependencies' (a name the
// catalogue gives is checked as a virtual path first; a refused one gets no bundle) and opens a bundle
// synchronously, finishing an open in flight first. The loader owns it; the other parts reach the records here.
// Threads: main thread only, except the bundle map (locked).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "framework/asset/bundle/IBundleCollector.h"
#include "framework/asset/manager/AssetDumpHelper.h"

namespace Platform {
class AssetBundle;
} // namespace Platform

namespace Vorex::Framework::Asset {

class AssetBundleLoader;

class AssetBundleLoaderBundles {
public:
    // Creates the collector from the loader's settings.
    explicit AssetBundleLoaderBundles(AssetBundleLoader& loader);
    ~AssetBundleLoaderBundles();
    AssetBundleLoaderBundles(const AssetBundleLoaderBundles&) = delete;
    AssetBundleLoaderBundles& operator=(const AssetBundleLoaderBundles&) = delete;

    BundleRefDict& CachedBundles() { return _cachedBundleDict; }
    const BundleRefDict& CachedBundles() const { return _cachedBundleDict; }
    AssetRefDict& CachedAssets() { return _cachedAssetDict; }
    const AssetRefDict& CachedAssets() const { return _cachedAssetDict; }

    // Dependencies chained deeper than this below one bundle (each a level of the walks below) are refused: a
    // catalogue from outside may chain its bundles as long as its bytes go.
    static constexpr std::int32_t kMaxDependencyDepth = 256;
    static constexpr const char* kDependenciesTooDeep =
        "[vorex asset] bundle {0}: its dependencies are chained deeper than {1} bundles";

    // The bundle's reference, made (with its dependencies' references) when there is none yet. A bundle whose
    // dependencies chain deeper than kMaxDependencyDepth gets a reference without a bundle, as a refused name
    // does, and kDependenciesTooDeep is logged.
    std::shared_ptr<BundleRef> CreateBundleRef(const std::string& abName);
    // Synchronous; throws VorexAssetException (kDependenciesTooDeep among others; or std::runtime_error for an
    // unknown bundle file).
    std::shared_ptr<BundleRef> LoadBundle(const std::string& abName, const std::string& assetPath);
    std::optional<std::string> Substitute(const std::string& abName) const;
    void SetBundleSubstitute(const std::string& bundleName, const std::string& substituteBundleName);
    bool IsBlacklisted(const std::string& abName) const { return _bundleBlacklist.contains(abName); }
    void AddBundleToBlacklist(const std::string& bundleName) { _bundleBlacklist.insert(bundleName); }

    // The collector's steps over the records.
    void Collect() { _bundleGcStrategy->Collect(_cachedBundleDict, _cachedAssetDict); }
    void CollectAll() { _bundleGcStrategy->CollectAll(_cachedBundleDict, _cachedAssetDict); }
    void SetCacheCapacity(std::int32_t capacity) { _bundleGcStrategy->SetCachedBundleLimit(capacity); }
    void SetCacheLifeCycle(float lifeCycleSeconds) { _bundleGcStrategy->SetCachedBundleLifeCycle(lifeCycleSeconds); }
    // Unloads and forgets every loaded bundle and forgets every asset reference.
    void UnloadLoaded(bool unloadAllLoadedObjects);

    // What the snapshot lists: each asset reference and each bundle with its dependencies and assets.
    AssetDumpHelper::DumpInfo DumpInfo() const;
    // The text dump's asset and bundle sections, and the unloaded bundles' section after the scenes'.
    std::string DumpRecordsText() const;
    std::string DumpUnloadedText() const;

private:
    // The checked path of a bundle's file, or none (logged) when the catalogue's name is refused.
    std::optional<std::string> CheckedBundlePath(const std::string& abName, const std::string& fileName);
    // The bundle's file opened at once; with no local file, its urgent download is requested (`remoteStarted` set
    // when a service takes it) and the result is null.
    std::shared_ptr<Platform::AssetBundle> OpenBundleNow(const std::string& abName, const std::string& assetPath,
                                                         bool& remoteStarted);

    AssetBundleLoader& _loader;
    BundleRefDict _cachedBundleDict;
    AssetRefDict _cachedAssetDict;
    std::unique_ptr<IBundleCollector> _bundleGcStrategy;
    std::unordered_set<std::string> _bundleBlacklist;
    std::unordered_map<std::string, std::string> _customBundleVariantDict;
};

} // namespace Vorex::Framework::Asset
