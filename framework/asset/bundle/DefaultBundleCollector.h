// framework/asset/bundle/DefaultBundleCollector.h
//
// DefaultBundleCollector — unloads bundles nobody holds, at once or after a stay in a least-recently-used cache
// of idle bundles (capacity cacheBundleCount, lifetime cacheBundleLifeCycle seconds of real time since start-up),
// at most maxGcNumPerFrame bundles or assets per Collect. Bundles touched in the current frame, fetched remotely,
// or unloadable and still without assets are looked at again at the next collection; members of a dependency
// cycle are never cached.
// Threads: OnRefCountToZero from any thread (the queue locks); everything else on the main thread.
#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/asset/bundle/IBundleCollector.h"
#include "framework/asset/manager/DefaultBundleCollectorSetting.h"
#include "framework/core/collections/LRUCache.h"

namespace Vorex::Framework::Asset {

class DefaultBundleCollector : public IBundleCollector {
public:
    static constexpr const char* kLifeCycleInvalid = "cached bundle life cycley must > 0";
    static constexpr const char* kLimitInvalid = "cached bundle limit must > 0";
    static constexpr const char* kLifeCycleSet = "SetCachedBundleLifeCycle: ";
    static constexpr const char* kLimitSet = "SetCachedBundleLimit: ";

    explicit DefaultBundleCollector(const DefaultBundleCollectorSetting& setting);

    void Collect(BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict) override;
    void CollectAll(BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict) override;
    void OnRefCountToZero(BundleRef* bundleRef) override;
    void SetCachedBundleLifeCycle(float lifeCycle) override;
    void SetCachedBundleLimit(std::int32_t limit) override;

    // For diagnosis and tests.
    int CachedCount() const { return _bundleCache.Count(); }
    bool IsCached(const std::string& name) const { return _bundleCache.ContainsKey(name); }
    std::size_t QueuedCount() const;

private:
    void Step(BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict, std::int32_t limit, bool clearCache);
    static bool IsFree(BundleRef& bundle);
    static bool UnloadBundle(const std::shared_ptr<BundleRef>& bundle, BundleRefDict& cachedBundleDict,
                             AssetRefDict& cachedAssetDict);
    // The same with the hash of the bundle's name (BundleRefDict::HashOf) already known: the map and the cache are
    // keyed by each bundle's own name, so the hash of the key it was found under serves.
    static bool UnloadBundle(const std::shared_ptr<BundleRef>& bundle, std::uint64_t nameHash,
                             BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict);

    DefaultBundleCollectorSetting _setting;
    mutable std::mutex m_queueMutex; // guards _toCheckBundleQueue
    std::deque<std::string> _toCheckBundleQueue;
    std::deque<std::string> _delayCheckBundleQueue;
    Core::LRUCache<std::string, std::shared_ptr<BundleRef>> _bundleCache;
    std::int32_t _cacheBundleCount;
    float _cacheBundleLifeCycle;
    std::vector<std::shared_ptr<BundleRef>> tempBundleList;
};

} // namespace Vorex::Framework::Asset
