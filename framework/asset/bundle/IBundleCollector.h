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

#include "framework/core/base/WordLock.h"
#include "framework/core/collections/detail/LruIndex.h"

namespace Vorex::Framework::Asset {

class BundleRef;
class BundleAssetRef;

class BundleRefDict {
public:
    std::shared_ptr<BundleRef> TryGet(const std::string& name) const { return TryGet(name, HashOf(name)); }
    // The name's hash, the same as a Core::LRUCache keyed by std::string gives, so that a caller looking a name up
    // here and in such a cache hashes it once.
    static std::uint64_t HashOf(const std::string& name) { return Map::HashOf(name); }
    // `hash` must be HashOf(name).
    std::shared_ptr<BundleRef> TryGet(const std::string& name, std::uint64_t hash) const {
        std::lock_guard lock(m_mutex);
        const Entry* entry = m_map.Locate(name, hash).node;
        return entry ? entry->second.value : nullptr;
    }
    bool Contains(const std::string& name) const {
        std::lock_guard lock(m_mutex);
        return m_map.Contains(name);
    }
    void Set(const std::string& name, std::shared_ptr<BundleRef> bundle) {
        std::lock_guard lock(m_mutex);
        if (const auto at = m_map.Locate(name); at.node)
            at.node->second.value = std::move(bundle);
        else
            m_map.InsertFront(at, name, std::move(bundle));
    }
    bool Remove(const std::string& name) { return Remove(name, HashOf(name)); }
    // `hash` must be HashOf(name).
    bool Remove(const std::string& name, std::uint64_t hash) {
        std::lock_guard lock(m_mutex);
        return m_map.Erase(name, hash);
    }
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(m_map.Count());
    }
    // Calls `visit(name, reference)` for a snapshot of the entries, outside the lock (a visit may change the map).
    template <class F> void ForEach(F&& visit) const {
        std::vector<std::pair<std::string, std::shared_ptr<BundleRef>>> entries;
        {
            std::lock_guard lock(m_mutex);
            entries.reserve(static_cast<std::size_t>(m_map.Count()));
            for (const Entry* entry = m_map.First(); entry; entry = entry->second.next)
                entries.emplace_back(entry->first, entry->second.value);
        }
        for (const auto& [name, ref] : entries)
            visit(name, ref);
    }

private:
    // The collector looks up every name it examines and removes every bundle it unloads, in a map of all loaded
    // bundles: the open-addressing index reaches an entry with fewer cache misses than a node-based map (its
    // recency order is not used).
    using Map = Core::Collections::detail::LruIndex<std::string, std::shared_ptr<BundleRef>, std::hash<std::string>,
                                                    std::equal_to<std::string>>;
    using Entry = Map::Node;
    // The collector takes it twice for every name it examines, seldom against a download callback, and holds it
    // for a look-up: a one-word lock, not a std::mutex (whose calls cost more than the look-up).
    mutable Core::WordLock m_mutex;
    Map m_map;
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
