// framework/asset/bundle/IBundleCollector.h
//
// IBundleCollector — what the bundle loader holds to decide about bundles nobody holds: the collection steps it
// runs on the main thread, and the notice a bundle reference gives when it may have become unused (any thread).
// BundleRefDict is the loader's map of loaded and loading bundles; download callbacks reach it from worker
// threads, so it locks.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorex::Framework::Asset {

class BundleRef;
class BundleAssetRef;

class BundleRefDict {
public:
    std::shared_ptr<BundleRef> TryGet(const std::string& name) const {
        std::lock_guard lock(m_mutex);
        const auto it = m_map.find(name);
        return it == m_map.end() ? nullptr : it->second;
    }
    bool Contains(const std::string& name) const {
        std::lock_guard lock(m_mutex);
        return m_map.contains(name);
    }
    void Set(const std::string& name, std::shared_ptr<BundleRef> bundle) {
        std::lock_guard lock(m_mutex);
        m_map.insert_or_assign(name, std::move(bundle));
    }
    bool Remove(const std::string& name) {
        std::lock_guard lock(m_mutex);
        return m_map.erase(name) > 0;
    }
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_map.size();
    }
    // Calls `visit(name, reference)` for a snapshot of the entries, outside the lock (a visit may change the map).
    template <class F> void ForEach(F&& visit) const {
        std::vector<std::pair<std::string, std::shared_ptr<BundleRef>>> entries;
        {
            std::lock_guard lock(m_mutex);
            entries.assign(m_map.begin(), m_map.end());
        }
        for (const auto& [name, ref] : entries)
            visit(name, ref);
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<BundleRef>> m_map;
};

using AssetRefDict = std::unordered_map<std::string, std::shared_ptr<BundleAssetRef>>;

class IBundleCollector {
public:
    virtual ~IBundleCollector() = default;
    virtual void Collect(BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict) = 0;
    virtual void CollectAll(BundleRefDict& cachedBundleDict, AssetRefDict& cachedAssetDict) = 0;
    virtual void OnRefCountToZero(BundleRef* bundleRef) = 0;
    virtual void SetCachedBundleLifeCycle(float lifeCycle) = 0;
    virtual void SetCachedBundleLimit(std::int32_t limit) = 0;
};

} // namespace Vorex::Framework::Asset
