// The native hash containers, the fast dictionary and the list against the standard library and the flat hash
// tables of absl, every peer in the same process on the same keys, rounds paired and alternating (A B C, C B A,
// ...), each ratio taken inside a round and printed as the median of the rounds with its min-max and p90
// (bench/PairedRuns.h):
// - NativeHashMap against std::unordered_map and absl::flat_hash_map, 32-bit keys, insert (from empty, growth
//   included), find hit (the keys probed in a random order, not the order of insertion), find miss and erase at
//   1e3, 1e5 and 1e6 keys; the same for NativeHashSet against std::unordered_set and absl::flat_hash_set, and for
//   maps keyed by feature bitmaps;
// - NativeList append and iterate against std::vector, from a capacity of 1 (18 chained blocks at 1e5) and in one
//   block;
// - FastDictionary access by key and slot (TryGetValueRef, SetRef of a present key) against
//   std::unordered_map<int, T> lookups;
// - the bucket chains of a map keyed by 100,000 feature bitmaps with the bitmap's own XOR hash, against the same
//   keys under a 64-bit mixing finaliser.
// Every peer sums what it found, and the sums are compared. Set-up and clean-up stay outside the timed regions
// except where they are the work (insert includes the growth and the release of the table, for every peer).
// What the peers do differently: the native map keeps its entries in an entry store that never moves them (a
// value reference survives growth), so growth chains a block and a slot is found through the store's table of
// blocks; std::unordered_map allocates one node per key; the flat tables move their slots on growth and probe
// with SIMD groups. The native map also grows to the next table prime and takes key % prime per lookup (by a
// multiplicative inverse), and chains its buckets. Keyed by bitmaps, the native map and std::unordered_map use
// the bitmap's own XOR hash (prime buckets spread it); absl::flat_hash_map, whose power-of-two groups need a
// mixing hash, gets absl::Hash of the bitmap's words, its ordinary configuration.
// Arguments: the groups of rows to run (integer, bitmap, list, dictionary, chains); every group without any.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>
#include <absl/types/span.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "native/core/containers/FastDictionary.h"
#include "native/core/containers/NativeBitMap.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"
#include "native/core/containers/NativeList.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/QmDebug.h"

#include "bench/PairedRuns.h"

namespace {

using framework::Native::core::AllocatorManager;
using framework::Native::core::AllocatorType;
using framework::Native::core::HashMapBuffer;
using framework::Native::core::NativeBitMap;
using framework::Native::core::NativeHashMap;
using framework::Native::core::NativeHashSet;
using framework::Native::core::NativeList;
using Vorex::Bench::Clock;
using Vorex::Bench::g_lastSeconds;
using Vorex::Bench::g_order;
using Vorex::Bench::PrintGoal;
using Vorex::Bench::PrintRatio;
using Vorex::Bench::PrintScenario;
using Vorex::Bench::RunPaired;
using Vorex::Bench::TimeInner;
using Vorex::Bench::TimeWhole;

constexpr AllocatorType kKind = AllocatorType::Persistent;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string CountText(std::size_t n) {
    return n >= 1000000 ? "1e6" : n >= 100000 ? "1e5" : n >= 10000 ? "1e4" : "1e3";
}

// Distinct keys, and as many others that are none of them.
struct IntKeys {
    std::vector<std::int32_t> hits;
    std::vector<std::int32_t> misses;
};
IntKeys MakeIntKeys(int n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::unordered_set<std::int32_t> seen;
    IntKeys keys;
    for (auto* list : {&keys.hits, &keys.misses}) {
        while (static_cast<int>(list->size()) < n) {
            const auto k = static_cast<std::int32_t>(random());
            if (seen.insert(k).second)
                list->push_back(k);
        }
    }
    return keys;
}

// A feature key: the bitmap of an archetype's component types, equal and hashed by its bits (the bitmap's own
// cached XOR hash, as the ECS core's feature key).
struct Feature {
    NativeBitMap bits;
    bool Equals(const Feature& other) const { return bits.Equals(other.bits); }
    bool operator==(const Feature& other) const { return bits.Equals(other.bits); }
    std::int32_t GetHashCode() const { return bits.GetHashCode(); }
};
struct FeatureHash {
    std::size_t operator()(const Feature& f) const { return static_cast<std::uint32_t>(f.GetHashCode()); }
};
// absl's own hash of the bitmap's words, for the flat table.
struct FeatureAbslHash {
    std::size_t operator()(const Feature& f) const {
        return absl::HashOf(absl::MakeConstSpan(f.bits.GetDataPtr(), static_cast<std::size_t>(f.bits.Length())));
    }
};

// The same key under a 64-bit mixing finaliser of its words.
struct MixedFeature {
    NativeBitMap bits;
    bool Equals(const MixedFeature& other) const { return bits.Equals(other.bits); }
    std::int32_t GetHashCode() const {
        std::uint64_t h = 0;
        const std::int64_t* words = bits.GetDataPtr();
        for (int i = 0; i < bits.Length(); ++i) {
            h ^= static_cast<std::uint64_t>(words[i]) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h ^= h >> 33;
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 33;
            h *= 0xC4CEB9FE1A85EC53ull;
            h ^= h >> 33;
        }
        return static_cast<std::int32_t>(h);
    }
};

// Feature bitmaps as an ECS world has them: 2 words (128 component types), 3 to 10 types set, the first eight
// types (transform and the like) in most archetypes. Distinct by content; the first `hits` are keys, the rest
// lookups that miss.
std::vector<Feature> MakeFeatures(int count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::unordered_set<Feature, FeatureHash> seen;
    std::vector<Feature> features;
    while (static_cast<int>(features.size()) < count) {
        Feature f{NativeBitMap(2, kKind)};
        const int types = 3 + static_cast<int>(random() % 8);
        for (int t = 0; t < types; ++t)
            f.bits.Set(random() % 3 == 0 ? static_cast<int>(random() % 8) : static_cast<int>(random() % 128), true);
        if (seen.insert(f).second)
            features.push_back(f);
        else
            f.bits.Dispose();
    }
    return features;
}

// ---- the peers of the keyed scenarios: one Ops type each, called directly in the timed loops -----------------

template <class K> struct NativeMapOps {
    using Table = NativeHashMap<K, std::int32_t>;
    static constexpr const char* kName = "NativeHashMap";
    static Table Make() { return Table(1, kKind); }
    static void Add(Table& t, const K& k, std::int32_t v) { t.AddCopy(k, v); }
    static bool Find(Table& t, const K& k, std::int32_t& v) { return t.TryGetValueCopy(k, v); }
    static bool Erase(Table& t, const K& k) { return t.Remove(k); }
    static void Release(Table& t) { t.Dispose(); }
};
// Where the time goes: the same map created with room for every key, so that its store is one block and no
// lookup walks the chain of blocks (and no insert grows).
inline int g_presetCapacity = 1;
template <class K> struct NativeMapPresetOps : NativeMapOps<K> {
    using Table = typename NativeMapOps<K>::Table;
    static constexpr const char* kName = "NativeHashMap, one block";
    static Table Make() { return Table(g_presetCapacity, kKind); }
};

template <class K> struct NativeSetOps {
    using Table = NativeHashSet<K>;
    static constexpr const char* kName = "NativeHashSet";
    static Table Make() { return Table(1, kKind); }
    static void Add(Table& t, const K& k, std::int32_t) { t.Add(k); }
    static bool Find(Table& t, const K& k, std::int32_t&) { return t.Contains(k); }
    static bool Erase(Table& t, const K& k) { return t.Remove(k); }
    static void Release(Table& t) { t.Dispose(); }
};
// A standard-form map (std::unordered_map, absl::flat_hash_map).
template <class K> struct NativeSetPresetOps : NativeSetOps<K> {
    using Table = typename NativeSetOps<K>::Table;
    static constexpr const char* kName = "NativeHashSet, one block";
    static Table Make() { return Table(g_presetCapacity, kKind); }
};

template <class TableType, const char* Name> struct StdMapOps {
    using Table = TableType;
    static constexpr const char* kName = Name;
    static Table Make() { return Table(); }
    template <class K> static void Add(Table& t, const K& k, std::int32_t v) { t.emplace(k, v); }
    template <class K> static bool Find(Table& t, const K& k, std::int32_t& v) {
        const auto it = t.find(k);
        if (it == t.end())
            return false;
        v = it->second;
        return true;
    }
    template <class K> static bool Erase(Table& t, const K& k) { return t.erase(k) != 0; }
    static void Release(Table& t) { Table().swap(t); }
};
template <class TableType, const char* Name> struct StdSetOps {
    using Table = TableType;
    static constexpr const char* kName = Name;
    static Table Make() { return Table(); }
    template <class K> static void Add(Table& t, const K& k, std::int32_t) { t.insert(k); }
    template <class K> static bool Find(Table& t, const K& k, std::int32_t&) { return t.contains(k); }
    template <class K> static bool Erase(Table& t, const K& k) { return t.erase(k) != 0; }
    static void Release(Table& t) { Table().swap(t); }
};

constexpr char kStdMap[] = "std::unordered_map";
constexpr char kAbslMap[] = "absl::flat_hash_map";
constexpr char kStdSet[] = "std::unordered_set";
constexpr char kAbslSet[] = "absl::flat_hash_set";

template <class Ops, class K> typename Ops::Table Build(const std::vector<K>& keys) {
    typename Ops::Table table = Ops::Make();
    for (std::size_t i = 0; i < keys.size(); ++i)
        Ops::Add(table, keys[i], static_cast<std::int32_t>(i));
    return table;
}
template <class Ops, class K> std::uint64_t FindAll(typename Ops::Table& table, const std::vector<K>& keys) {
    std::uint64_t sum = 0;
    for (const K& k : keys) {
        std::int32_t value = 0;
        if (Ops::Find(table, k, value))
            sum += static_cast<std::uint64_t>(value) + 1;
    }
    return sum;
}

// Insert from empty, growth and release included.
template <class Ops, class K> Vorex::Bench::Peer InsertPeer(const std::vector<K>& keys) {
    return {Ops::kName, [&keys] {
                auto table = Build<Ops>(keys);
                std::int32_t value = 0;
                const bool found = Ops::Find(table, keys[keys.size() / 2], value);
                Ops::Release(table);
                return static_cast<std::uint64_t>(found) + static_cast<std::uint64_t>(value);
            }};
}
// Lookups of `probes` in a table of `keys`, the lookups alone timed.
template <class Ops, class K> Vorex::Bench::Peer FindPeer(const std::vector<K>& keys, const std::vector<K>& probes) {
    return {Ops::kName, [&keys, &probes] {
                auto table = Build<Ops>(keys);
                const auto start = Clock::now();
                const std::uint64_t sum = FindAll<Ops>(table, probes);
                g_lastSeconds = Since(start);
                Ops::Release(table);
                return sum;
            }};
}
// Erasing every key, the erasures alone timed.
template <class Ops, class K> Vorex::Bench::Peer ErasePeer(const std::vector<K>& keys) {
    return {Ops::kName, [&keys] {
                auto table = Build<Ops>(keys);
                const auto start = Clock::now();
                std::uint64_t removed = 0;
                for (const K& k : keys)
                    removed += Ops::Erase(table, k);
                g_lastSeconds = Since(start);
                Ops::Release(table);
                return removed;
            }};
}

struct KeyedScenario {
    std::string name;
    std::string ours;
    std::vector<std::string> peers;
};
std::vector<KeyedScenario> g_keyed;

template <class K, class Ours, class... Peers>
void KeyedScenarios(const std::string& what, const std::vector<K>& hits, const std::vector<K>& misses) {
    const std::string suffix = " " + what + " " + CountText(hits.size());
    const double n = static_cast<double>(hits.size());
    // Hits probed in insertion order would walk the slots (and the nodes) in the order they were allocated.
    std::vector<K> shuffled = hits;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(13));
    RunPaired("insert" + suffix, n, "ns/key", {InsertPeer<Ours>(hits), InsertPeer<Peers>(hits)...}, TimeWhole);
    RunPaired("find hit" + suffix, n, "ns/key", {FindPeer<Ours>(hits, shuffled), FindPeer<Peers>(hits, shuffled)...},
              TimeInner);
    RunPaired("find miss" + suffix, n, "ns/key", {FindPeer<Ours>(hits, misses), FindPeer<Peers>(hits, misses)...},
              TimeInner);
    RunPaired("erase" + suffix, n, "ns/key", {ErasePeer<Ours>(hits), ErasePeer<Peers>(hits)...}, TimeInner);
    for (const char* op : {"insert", "find hit", "find miss", "erase"})
        g_keyed.push_back({op + suffix, Ours::kName, {Peers::kName...}});
}

void IntegerScenarios() {
    for (const int n : {1000, 100000, 1000000}) {
        const IntKeys keys = MakeIntKeys(n, 7);
        g_presetCapacity = n * 2; // below the 0.75 load, so that no add grows
        KeyedScenarios<std::int32_t, NativeMapOps<std::int32_t>,
                       StdMapOps<std::unordered_map<std::int32_t, std::int32_t>, kStdMap>,
                       StdMapOps<absl::flat_hash_map<std::int32_t, std::int32_t>, kAbslMap>,
                       NativeMapPresetOps<std::int32_t>>("map 32-bit keys", keys.hits, keys.misses);
        KeyedScenarios<std::int32_t, NativeSetOps<std::int32_t>, StdSetOps<std::unordered_set<std::int32_t>, kStdSet>,
                       StdSetOps<absl::flat_hash_set<std::int32_t>, kAbslSet>, NativeSetPresetOps<std::int32_t>>(
            "set 32-bit keys", keys.hits, keys.misses);
    }
}

void FeatureScenarios() {
    for (const int n : {1000, 100000}) {
        std::vector<Feature> all = MakeFeatures(2 * n, 11);
        const std::vector<Feature> hits(all.begin(), all.begin() + n);
        const std::vector<Feature> misses(all.begin() + n, all.end());
        KeyedScenarios<Feature, NativeMapOps<Feature>,
                       StdMapOps<std::unordered_map<Feature, std::int32_t, FeatureHash>, kStdMap>,
                       StdMapOps<absl::flat_hash_map<Feature, std::int32_t, FeatureAbslHash>, kAbslMap>>(
            "map bitmap keys", hits, misses);
        for (Feature& f : all)
            f.bits.Dispose();
    }
}

// ---- list, fast dictionary, chains ---------------------------------------------------------------------------

constexpr int kListItems = 100000;
constexpr int kListPasses = 10;

void ListScenarios() {
    // glibc returns large freed blocks to the kernel, so each growth of the vector would meet fresh pages where the
    // persistent heaps keep theirs (and where it keeps them anyway after the earlier rows have grown its heap):
    // glibc keeps its pages here too, whichever rows ran before.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    RunPaired("list append 1e5", kListItems, "ns/element",
              {{"NativeList",
                [] {
                    NativeList<std::int32_t> list(1, kKind);
                    for (int i = 0; i < kListItems; ++i)
                        list.Add(i);
                    const auto sum = static_cast<std::uint64_t>(list[kListItems / 2]) + list.Count();
                    list.Dispose();
                    return sum;
                }},
               // Where the time goes: the same appends into one block, so that no add walks the chain of blocks.
               {"NativeList, capacity preset",
                [] {
                    NativeList<std::int32_t> list(kListItems, kKind);
                    for (int i = 0; i < kListItems; ++i)
                        list.Add(i);
                    const auto sum = static_cast<std::uint64_t>(list[kListItems / 2]) + list.Count();
                    list.Dispose();
                    return sum;
                }},
               {"std::vector",
                [] {
                    std::vector<std::int32_t> vector;
                    for (int i = 0; i < kListItems; ++i)
                        vector.push_back(i);
                    return static_cast<std::uint64_t>(vector[kListItems / 2]) + vector.size();
                }}},
              TimeWhole);
    NativeList<std::int32_t> oneBlock(kListItems, kKind);
    for (int i = 0; i < kListItems; ++i)
        oneBlock.Add(i);
    NativeList<std::int32_t> list(1, kKind);
    std::vector<std::int32_t> vector;
    for (int i = 0; i < kListItems; ++i) {
        list.Add(i);
        vector.push_back(i);
    }
    RunPaired("list iterate 1e5", static_cast<double>(kListItems) * kListPasses, "ns/element",
              {{"NativeList indexed",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kListPasses; ++pass) {
                        benchmark::DoNotOptimize(list);
                        const int count = list.Count();
                        for (int i = 0; i < count; ++i)
                            sum += static_cast<std::uint64_t>(list[i]);
                    }
                    return sum;
                }},
               {"NativeList range-for",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kListPasses; ++pass) {
                        benchmark::DoNotOptimize(list);
                        for (const std::int32_t v : list)
                            sum += static_cast<std::uint64_t>(v);
                    }
                    return sum;
                }},
               {"NativeList one block indexed",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kListPasses; ++pass) {
                        benchmark::DoNotOptimize(oneBlock);
                        const int count = oneBlock.Count();
                        for (int i = 0; i < count; ++i)
                            sum += static_cast<std::uint64_t>(oneBlock[i]);
                    }
                    return sum;
                }},
               {"std::vector indexed",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kListPasses; ++pass) {
                        benchmark::DoNotOptimize(vector);
                        const int count = static_cast<int>(vector.size());
                        for (int i = 0; i < count; ++i)
                            sum += static_cast<std::uint64_t>(vector[i]);
                    }
                    return sum;
                }}},
              TimeWhole);
    list.Dispose();
    oneBlock.Dispose();
}

struct Timer {
    std::int64_t due;
    std::int32_t repeat;
};

constexpr int kTimers = 1000;
constexpr int kTimerPasses = 200;

void DictionaryScenarios() {
    Game::structs::FastDictionary<std::int32_t, Timer> dictionary(kTimers);
    std::unordered_map<std::int32_t, Timer> map;
    std::vector<std::pair<std::int32_t, int>> handles; // key and slot, as the timer handles keep them
    std::mt19937 random(5);
    while (static_cast<int>(handles.size()) < kTimers) {
        const auto key = static_cast<std::int32_t>(random() & 0x7FFFFFFF);
        if (map.contains(key))
            continue;
        int slot = -1;
        bool exsit = false;
        dictionary.SetRef(key, slot, exsit) = {key * 3LL, 1};
        map[key] = {key * 3LL, 1};
        handles.emplace_back(key, slot);
    }
    const double items = static_cast<double>(kTimers) * kTimerPasses;
    RunPaired("timer lookup 1e3", items, "ns/lookup",
              {{"FastDictionary TryGetValueRef",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kTimerPasses; ++pass) {
                        for (const auto& [key, slot] : handles) {
                            Game::structs::FastDictionary<std::int32_t, Timer>::DictionaryHelper helper;
                            if (dictionary.TryGetValueRef(key, slot, helper))
                                sum += static_cast<std::uint64_t>(helper.value().due);
                        }
                    }
                    return sum;
                }},
               {"FastDictionary by key alone",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kTimerPasses; ++pass) {
                        for (const auto& [key, slot] : handles) {
                            Game::structs::FastDictionary<std::int32_t, Timer>::DictionaryHelper helper;
                            if (dictionary.TryGetValueRefSlow(key, helper))
                                sum += static_cast<std::uint64_t>(helper.value().due);
                        }
                    }
                    return sum;
                }},
               {"std::unordered_map find",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kTimerPasses; ++pass) {
                        for (const auto& [key, slot] : handles) {
                            const auto it = map.find(key);
                            if (it != map.end())
                                sum += static_cast<std::uint64_t>(it->second.due);
                        }
                    }
                    return sum;
                }}},
              TimeWhole);
    RunPaired("timer update 1e3", items, "ns/update",
              {{"FastDictionary SetRef",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kTimerPasses; ++pass) {
                        for (const auto& [key, slot] : handles) {
                            int index = -1;
                            bool exsit = false;
                            Timer& t = dictionary.SetRef(key, index, exsit);
                            t.repeat += 1;
                            sum += static_cast<std::uint64_t>(index == slot);
                        }
                    }
                    return sum;
                }},
               {"std::unordered_map operator[]",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kTimerPasses; ++pass) {
                        for (const auto& [key, slot] : handles) {
                            map[key].repeat += 1;
                            sum += 1;
                        }
                    }
                    return sum;
                }}},
              TimeWhole);
}

// Chain lengths of the buckets of a map of `keys`: used buckets, the longest chain, and the mean number of
// entries a successful lookup compares (each chain of length L costs 1 + 2 + ... + L over its keys).
template <class K> void PrintChains(const char* label, const std::vector<K>& keys) {
    NativeHashMap<K, std::int32_t> map(1, kKind);
    for (std::size_t i = 0; i < keys.size(); ++i)
        map.AddCopy(keys[i], static_cast<std::int32_t>(i));
    auto* buffer = map.ToPtr().template ToPointer<HashMapBuffer>();
    int used = 0;
    int longest = 0;
    double compares = 0;
    for (int b = 0; b < buffer->capacity(); ++b) {
        int length = 0;
        for (int slot = buffer->_buckets[b]; slot >= 0; slot = buffer->GetEntry(slot)->next())
            ++length;
        used += length > 0;
        longest = std::max(longest, length);
        compares += length * (length + 1) / 2.0;
    }
    std::printf("  %-32s buckets %d, used %d, longest chain %d, mean compares per hit %.2f\n", label,
                buffer->capacity(), used, longest, compares / static_cast<double>(keys.size()));
    map.Dispose();
}

void ChainScenario() {
    const int n = 100000;
    std::vector<Feature> features = MakeFeatures(n, 23);
    std::vector<MixedFeature> mixed;
    for (const Feature& f : features)
        mixed.push_back({f.bits});
    std::vector<Feature> probes = features;
    std::shuffle(probes.begin(), probes.end(), std::mt19937(17));
    std::vector<MixedFeature> mixedProbes;
    for (const Feature& f : probes)
        mixedProbes.push_back({f.bits});
    RunPaired("bitmap keys, stated hash against a mixing hash, find hit 1e5", n, "ns/key",
              {FindPeer<NativeMapOps<Feature>>(features, probes),
               {"NativeHashMap, mixing hash",
                [&] {
                    auto table = Build<NativeMapOps<MixedFeature>>(mixed);
                    const auto start = Clock::now();
                    const std::uint64_t sum = FindAll<NativeMapOps<MixedFeature>>(table, mixedProbes);
                    g_lastSeconds = Since(start);
                    table.Dispose();
                    return sum;
                }}},
              TimeInner);
    std::printf("\nbucket chains of 100,000 feature bitmaps (2 words, 3 to 10 types each):\n");
    PrintChains("stated XOR hash", features);
    PrintChains("64-bit mixing finaliser", mixed);
    for (Feature& f : features)
        f.bits.Dispose();
}

// The rows named on the command line (integer, bitmap, list, dictionary, chains), every row without names.
int g_argc = 0;
char** g_argv = nullptr;
bool Wanted(std::string_view row) {
    return Vorex::Bench::RowWanted(g_argc, g_argv, row);
}

void BM_HashContainers(benchmark::State& state) {
    AllocatorManager::Init(128 << 20, 64 << 20);
    for (auto _ : state) {
        if (Wanted("integer"))
            IntegerScenarios();
        if (Wanted("bitmap"))
            FeatureScenarios();
        if (Wanted("list"))
            ListScenarios();
        if (Wanted("dictionary"))
            DictionaryScenarios();
        if (Wanted("chains"))
            ChainScenario();
        state.SetIterationTime(1);
    }
    AllocatorManager::Dispose();
}

BENCHMARK(BM_HashContainers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    VeRaze::QmDebug::SetLevel(VeRaze::QmDebug::LogLevel::Error); // heap creation warnings are expected here
    benchmark::Initialize(&argc, argv);
    g_argc = argc;
    g_argv = argv;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nmachine: %u hardware threads; medians of paired rounds, so load elsewhere mostly cancels out of "
                "the ratios\n",
                std::thread::hardware_concurrency());
    for (const KeyedScenario& s : g_keyed) {
        PrintScenario(s.name);
        PrintGoal(s.name, s.ours, s.peers[0], 0.5, "at least 2x faster");
        PrintGoal(s.name, s.ours, s.peers[1], 1.2, "within 1.2x");
        if (s.peers.size() > 2) {
            PrintRatio(s.name, s.peers[2], s.peers[0]);
            PrintRatio(s.name, s.peers[2], s.peers[1]);
        }
    }
    if (Wanted("list")) {
        PrintScenario("list append 1e5");
        PrintGoal("list append 1e5", "NativeList", "std::vector", 1.1, "within 1.1x");
        PrintRatio("list append 1e5", "NativeList, capacity preset", "std::vector");
        PrintScenario("list iterate 1e5");
        PrintGoal("list iterate 1e5", "NativeList indexed", "std::vector indexed", 1.1, "within 1.1x");
        PrintGoal("list iterate 1e5", "NativeList range-for", "std::vector indexed", 1.1, "within 1.1x");
        PrintRatio("list iterate 1e5", "NativeList one block indexed", "std::vector indexed");
    }
    if (Wanted("dictionary")) {
        PrintScenario("timer lookup 1e3");
        PrintRatio("timer lookup 1e3", "FastDictionary TryGetValueRef", "std::unordered_map find");
        PrintRatio("timer lookup 1e3", "FastDictionary by key alone", "std::unordered_map find");
        PrintScenario("timer update 1e3");
        PrintRatio("timer update 1e3", "FastDictionary SetRef", "std::unordered_map operator[]");
    }
    const std::string chains = "bitmap keys, stated hash against a mixing hash, find hit 1e5";
    if (Wanted("chains")) {
        PrintScenario(chains);
        PrintRatio(chains, "NativeHashMap", "NativeHashMap, mixing hash");
    }
    return 0;
}
