#include "framework/asset/bundle/DefaultBundleCollector.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <sstream>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/BundleRef.h"
#include "platform/engine/Time.h"

namespace Vorex::Framework::Asset {

namespace {

std::string Number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

DefaultBundleCollector::DefaultBundleCollector(const DefaultBundleCollectorSetting& setting)
    : _setting(setting), _bundleCache(std::max(1, setting.cacheBundleCount)),
      _cacheBundleCount(setting.cacheBundleCount), _cacheBundleLifeCycle(setting.cacheBundleLifeCycle) {}

void DefaultBundleCollector::OnRefCountToZero(BundleRef* bundleRef) {
    if (!bundleRef || bundleRef->BundleName().empty())
        return;
    std::lock_guard lock(m_queueMutex);
    _toCheckBundleQueue.push_back(bundleRef->BundleName());
}

std::size_t DefaultBundleCollector::QueuedCount() const {
    std::lock_guard lock(m_queueMutex);
    return _toCheckBundleQueue.size();
}

void DefaultBundleCollector::SetCachedBundleLifeCycle(float lifeCycle) {
    if (!(lifeCycle > 0)) {
        AssetsLogger::LogWarning({kLifeCycleInvalid});
        return;
    }
    _cacheBundleLifeCycle = lifeCycle;
    AssetsLogger::Log({kLifeCycleSet + Number(lifeCycle)});
}

void DefaultBundleCollector::SetCachedBundleLimit(std::int32_t limit) {
    if (limit < 0) {
        AssetsLogger::LogWarning({kLimitInvalid});
        return;
    }
    _cacheBundleCount = limit;
    _bundleCache.SetMaxCapacity(limit); // 0 keeps the old capacity: nothing new is cached below a count of 1
    AssetsLogger::Log({kLimitSet + std::to_string(limit)});
}

void DefaultBundleCollector::Collect(BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict) {
    Step(cachedBundleDict, cachedAssetDict, _setting.maxGcNumPerFrame, false);
}

void DefaultBundleCollector::CollectAll(BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict) {
    Step(cachedBundleDict, cachedAssetDict, std::numeric_limits<std::int32_t>::max(), true);
}

bool DefaultBundleCollector::IsFree(BundleRef& bundle) {
    return bundle.RefCount() == 0 || bundle.CanReleaseCircularRef();
}

bool DefaultBundleCollector::UnloadBundle(const std::shared_ptr<BundleRef>& bundle, BundleRefDict& cachedBundleDict,
                                          AssetRefDict& cachedAssetDict) {
    return UnloadBundle(bundle, BundleRefDict::HashOf(bundle->BundleName()), cachedBundleDict, cachedAssetDict);
}

bool DefaultBundleCollector::UnloadBundle(const std::shared_ptr<BundleRef>& bundle, std::uint64_t nameHash,
                                          BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict) {
    // Remove answers whether the bundle was there: one look-up where Contains and Remove took two.
    if ((bundle->RefCount() > 0 && !bundle->CanReleaseCircularRef()) ||
        !cachedBundleDict.Remove(bundle->BundleName(), nameHash))
        return false;
    for (const auto& asset : bundle->AssetRefList())
        cachedAssetDict.erase(asset->AssetPath());
    bundle->Unload(true);
    return true;
}

void DefaultBundleCollector::Step(BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict, std::int32_t limit,
                                  bool clearCache) {
    std::int32_t released = 0;
    bool cycle = false;
    _delayCheckBundleQueue.clear();
    if (_bundleCache.Count() > 0)
        _bundleCache.Remove([](const std::shared_ptr<BundleRef>& b) { return b->RefCount() > 0; });

    // Names are taken from the shared queue a batch at a time (one lock per batch, not per name); names queued
    // meanwhile, unloads' own releases among them, come after the batch, as they would in the queue.
    // A name is used where it lies in the batch (moved from there into the cache or the delay queue) and leaves
    // the batch once examined.
    std::deque<std::string> batch;
    for (;; batch.pop_front()) {
        if (batch.empty()) {
            std::lock_guard lock(m_queueMutex);
            if (_toCheckBundleQueue.empty())
                break;
            batch.swap(_toCheckBundleQueue);
        }
        std::string& name = batch.front();
        // One hash of the name serves the bundle map, the cache and the unload: both index names alike.
        const std::uint64_t hash = BundleRefDict::HashOf(name);
        auto bundle = cachedBundleDict.TryGet(name, hash);
        if (!bundle)
            continue;
        // A bundle still loading is looked at again next time: its only notice may be the one of its creation
        // (a load nobody retained), and dropping it here would keep the bundle loaded for good.
        if (bundle->State() == BundleState::BUNDLE_LOADING || bundle->IsDelayRelease()) {
            _delayCheckBundleQueue.push_back(std::move(name));
            continue;
        }
        if (IsFree(*bundle)) {
            if (_cacheBundleCount < 1 || bundle->CircularDepCount() > 0) {
                if (UnloadBundle(bundle, hash, cachedBundleDict, cachedAssetDict)) {
                    ++released;
                    cycle = cycle || bundle->CircularDepCount() > 0;
                }
            } else if (const auto at = _bundleCache.Locate(name, hash); !at.Found()) {
                // One look-up of the cache serves both the membership test and the insert.
                bundle->SetCachedTime(static_cast<float>(Platform::Time::RealtimeSinceStartup()));
                std::shared_ptr<BundleRef> pushedOut;
                std::uint64_t pushedOutHash = 0; // the cache's hash of the pushed-out name serves its unload
                // The name and the reference go into the cache as they are (neither is needed after).
                if (_bundleCache.Add(at, std::move(name), std::move(bundle), pushedOut, &pushedOutHash) && pushedOut &&
                    UnloadBundle(pushedOut, pushedOutHash, cachedBundleDict, cachedAssetDict))
                    ++released;
            }
        } else {
            released += bundle->TryUnloadAsset(cachedAssetDict, limit - released);
        }
        if (limit > 0 && !cycle && released >= limit) {
            batch.pop_front();
            break;
        }
    }
    {
        std::lock_guard lock(m_queueMutex);
        // The names not taken stay queued, ahead of the ones queued since the batch was taken.
        _toCheckBundleQueue.insert(_toCheckBundleQueue.begin(), std::make_move_iterator(batch.begin()),
                                   std::make_move_iterator(batch.end()));
        for (auto& name : _delayCheckBundleQueue)
            _toCheckBundleQueue.push_back(std::move(name));
    }
    _delayCheckBundleQueue.clear();

    if (_bundleCache.Count() == 0)
        return;
    if (clearCache) {
        std::vector<std::shared_ptr<BundleRef>> cached;
        for (const auto& entry : _bundleCache)
            cached.push_back(entry.value);
        for (const auto& bundle : cached)
            if (IsFree(*bundle))
                UnloadBundle(bundle, cachedBundleDict, cachedAssetDict);
        _bundleCache.Clear();
        return;
    }
    const float now = static_cast<float>(Platform::Time::RealtimeSinceStartup());
    for (const auto& entry : _bundleCache) {
        if (limit > 0 && static_cast<std::int32_t>(tempBundleList.size()) >= limit)
            break;
        if (IsFree(*entry.value) && now - entry.value->CachedTime() > _cacheBundleLifeCycle)
            tempBundleList.push_back(entry.value);
    }
    for (const auto& bundle : tempBundleList) {
        UnloadBundle(bundle, cachedBundleDict, cachedAssetDict);
        _bundleCache.Remove(bundle->BundleName());
    }
    tempBundleList.clear();
}

} // namespace Vorex::Framework::Asset
