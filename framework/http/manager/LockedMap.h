// framework/http/manager/LockedMap.h
//
// LockedMap — a hash map whose every operation runs under its own lock. The download manager keeps its task and
// combined-download indexes in these so that they can be read without the queue lock.
#pragma once
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Vorex::Framework::Http::HttpDownloader {

template <class K, class V> class LockedMap {
public:
    bool IsEmpty() const {
        std::lock_guard lock(m_lock);
        return m_map.empty();
    }
    std::size_t Count() const {
        std::lock_guard lock(m_lock);
        return m_map.size();
    }
    bool TryGetValue(const K& key, V& value) const {
        std::lock_guard lock(m_lock);
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        value = it->second;
        return true;
    }
    // False, nothing changed, when the key is present.
    bool TryAdd(const K& key, V value) {
        std::lock_guard lock(m_lock);
        return m_map.try_emplace(key, std::move(value)).second;
    }
    // False when the key is absent.
    bool TryRemove(const K& key) {
        std::lock_guard lock(m_lock);
        return m_map.erase(key) > 0;
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_map.clear();
    }
    // `fn(value)` for every value, under the map's lock (so `fn` must not touch this map).
    template <class F> void ForEachValue(F&& fn) const {
        std::lock_guard lock(m_lock);
        for (const auto& [key, value] : m_map)
            fn(value);
    }

private:
    mutable std::mutex m_lock;
    std::unordered_map<K, V> m_map; // under m_lock
};

} // namespace Vorex::Framework::Http::HttpDownloader
