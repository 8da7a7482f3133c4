// app-core/diagnostics/StatisticsTool.h
//
// StatisticsTool<T> — counts events per key and turns the counts into rates per second: Statistics(interval), once
// at least `interval` seconds of game time have passed since the last evaluation (or Reset), lists each key with
// its count since then divided by the seconds passed, largest rate first, and appends (seconds, count) to the
// key's history.
// Threads: Add may be called from any thread at any time: a key's item is found or added under the table's lock
// (so two threads adding one new key share one item) and counted with an atomic addition. Statistics, Reset and
// statisticsList belong to one thread (the main thread); a count added while Statistics runs lands in this
// evaluation or the next, never in none.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Time.h"

namespace OrbCore {

template <class T> class StatisticsTool {
public:
    struct Item {
        std::atomic<std::int64_t> total{0};
        std::int64_t last = 0; // total at the last evaluation (main thread)
        std::vector<std::pair<float, std::int64_t>> allTimeData;
    };

    StatisticsTool() : lastStatistics(Now()) {}

    void Add(const T& type, std::int64_t num) { Find(type).total.fetch_add(num, std::memory_order_relaxed); }
    void Add(const T& type) { Add(type, 1); }

    void Reset() {
        lastStatistics = Now();
        std::shared_lock lock(m_mutex);
        for (auto& [key, item] : items) {
            item->total.store(0, std::memory_order_relaxed);
            item->last = 0;
            item->allTimeData.clear();
        }
    }

    // False, nothing changed, before `interval` seconds have passed since the last evaluation.
    bool Statistics(float interval) {
        const float now = Now();
        const float elapsed = now - lastStatistics;
        if (elapsed < interval)
            return false;
        statisticsList.clear();
        lastStatistics = now;
        {
            std::shared_lock lock(m_mutex);
            for (auto& [key, item] : items) {
                const std::int64_t total = item->total.load(std::memory_order_relaxed);
                const std::int64_t delta = total - item->last;
                item->last = total;
                statisticsList.emplace_back(key, static_cast<float>(delta) / elapsed);
                item->allTimeData.emplace_back(elapsed, delta);
            }
        }
        std::stable_sort(statisticsList.begin(), statisticsList.end(), comp);
        return true;
    }

    // The last evaluation: (key, events per second), largest first.
    const std::vector<std::pair<T, float>>& GetStatisticsList() const { return statisticsList; }
    // A key's item, or null when it was never added. Main thread.
    const Item* GetItem(const T& type) const {
        std::shared_lock lock(m_mutex);
        auto it = items.find(type);
        return it == items.end() ? nullptr : it->second.get();
    }

    static bool comp(const std::pair<T, float>& a, const std::pair<T, float>& b) { return a.second > b.second; }

private:
    static float Now() { return static_cast<float>(Platform::Time::TimeSinceStart()); }

    Item& Find(const T& type) {
        {
            std::shared_lock lock(m_mutex);
            if (auto it = items.find(type); it != items.end())
                return *it->second;
        }
        std::unique_lock lock(m_mutex);
        auto [it, added] = items.try_emplace(type);
        if (added)
            it->second = std::make_unique<Item>();
        return *it->second; // items are never removed, so the reference outlives the lock
    }

    float lastStatistics;
    mutable std::shared_mutex m_mutex; // guards the table's shape; counts are atomics
    std::unordered_map<T, std::unique_ptr<Item>> items;
    std::vector<std::pair<T, float>> statisticsList;
};

} // namespace OrbCore
