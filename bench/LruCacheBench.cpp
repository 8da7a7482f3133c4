// The framework's LRUCache against the textbook least-recently-used cache (std::list for recency plus
// std::unordered_map from key to list position) on the same mixed get/put sequence of bundle-like text keys.
// Both keep the same semantics (a put of a present key only refreshes it), so hit and eviction counts must
// agree. Prints the ratio of the medians of paired rounds (ours / baseline; below 1 means ours is faster).
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <list>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/collections/LRUCache.h"

namespace {

constexpr int kCapacity = 1024;
constexpr int kKeyPool = 4096;
constexpr int kOperations = 1'000'000;
constexpr int kIterations = 5;

struct Operation {
    bool put;
    int key;
};

struct Load {
    std::vector<std::string> keys;
    std::vector<Operation> operations;
};

// Half gets, half puts; 80% of the operations go to a hot fifth of the keys, so the cache both hits and
// gives entries up.
const Load& TheLoad() {
    static const Load load = [] {
        Load l;
        for (int i = 0; i < kKeyPool; ++i)
            l.keys.push_back("assets/bundles/ui_panel_" + std::to_string(i) + ".bundle");
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> hot(0, kKeyPool / 5 - 1), any(0, kKeyPool - 1), percent(0, 99);
        for (int i = 0; i < kOperations; ++i)
            l.operations.push_back({percent(random) < 50, percent(random) < 80 ? hot(random) : any(random)});
        return l;
    }();
    return load;
}

class PlainLru {
public:
    explicit PlainLru(std::size_t capacity) : m_capacity(capacity) {}

    bool Get(const std::string& key, int& value) {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        m_list.splice(m_list.begin(), m_list, it->second);
        value = it->second->second;
        return true;
    }

    // True when an entry was given up.
    bool Put(const std::string& key, int value, int& given) {
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            m_list.splice(m_list.begin(), m_list, it->second);
            return false;
        }
        bool evicted = false;
        if (m_list.size() >= m_capacity) {
            given = m_list.back().second;
            m_index.erase(m_list.back().first);
            m_list.pop_back();
            evicted = true;
        }
        m_list.emplace_front(key, value);
        m_index.emplace(key, m_list.begin());
        return evicted;
    }

private:
    std::size_t m_capacity;
    std::list<std::pair<std::string, int>> m_list;
    std::unordered_map<std::string, std::list<std::pair<std::string, int>>::iterator> m_index;
};

struct Tally {
    long hits = 0;
    long evictions = 0;
    bool operator==(const Tally&) const = default;
};

Tally RunOurs() {
    const Load& load = TheLoad();
    Vorex::Core::LRUCache<std::string, int> cache(kCapacity);
    Tally t;
    int value = 0, given = 0;
    for (const Operation& op : load.operations) {
        if (op.put)
            t.evictions += cache.Add(load.keys[op.key], op.key, given);
        else
            t.hits += cache.TryGetValue(load.keys[op.key], value);
    }
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(given);
    return t;
}

Tally RunBaseline() {
    const Load& load = TheLoad();
    PlainLru cache(kCapacity);
    Tally t;
    int value = 0, given = 0;
    for (const Operation& op : load.operations) {
        if (op.put)
            t.evictions += cache.Put(load.keys[op.key], op.key, given);
        else
            t.hits += cache.Get(load.keys[op.key], value);
    }
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(given);
    return t;
}

Tally g_oursTally, g_baselineTally;

template <class Run> void MeasureRun(benchmark::State& state, const char* name, Run run, Tally& tally) {
    Vorex::Bench::Measure(state, name, [&] {
        tally = run();
        return tally.hits;
    });
    state.counters["ops/s"] = kOperations / Vorex::Bench::RoundSamples()[name].back();
    state.counters["hits"] = static_cast<double>(tally.hits);
}

void BM_LRUCache(benchmark::State& state) {
    MeasureRun(state, "ours", RunOurs, g_oursTally);
}
void BM_PlainListAndMap(benchmark::State& state) {
    MeasureRun(state, "baseline", RunBaseline, g_baselineTally);
}

BENCHMARK(BM_LRUCache)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListAndMap)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TheLoad(); // built before anything is timed
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    const auto ours = Vorex::Bench::MedianSeconds("ours"), baseline = Vorex::Bench::MedianSeconds("baseline");
    if (ours && baseline) {
        if (!(g_oursTally == g_baselineTally))
            std::printf("MISMATCH: ours %ld hits %ld evictions, baseline %ld hits %ld evictions\n", g_oursTally.hits,
                        g_oursTally.evictions, g_baselineTally.hits, g_baselineTally.evictions);
        const Vorex::Bench::Spread r = Vorex::Bench::RoundRatio("ours", "baseline");
        std::printf("LRUCache: %.1f ms, list+map: %.1f ms for %d operations, ratio (ours/baseline time): %.2f "
                    "(%.2f-%.2f per round)\n",
                    *ours * 1e3, *baseline * 1e3, kOperations, r.median, r.min, r.max);
    }
    return 0;
}
