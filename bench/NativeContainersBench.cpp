// The native containers against the standard library, every peer in the same process on the same data, rounds
// paired A B A B and compared by their medians:
// - NativeArrayFix append (Add from a capacity of 1, growth through AllocatorManager's persistent heaps) and
//   iterate (indexed reads and a pointer walk) against std::vector, elements of 4, 16 and 32 bytes; then
//   InsertAt(0), RemoveAtSwapBack and IndexOf against insert(begin()), swap-and-pop and std::find;
// - NativeBitMap Contains, Equals and hash for 1 to 8 words against std::bitset and a plain word loop;
// - entry-store GetEntry in the first and in the fifth block against std::deque indexing.
// Every peer's output is summed and the sums compared, so a peer that skipped work would show. Set-up and
// clean-up stay outside the timed regions, except where they are the work (append includes the growth and the
// final release of the storage, for both peers).
// What the peers do differently: the vector grows by its own factor and never zeroes its capacity; the native
// array doubles, its first data block is zero-filled and each grown block is zeroed beyond the copied elements
// (a never-used position reads zero), and it stores its count in the header that every handle copy reads.
// glibc returns large freed blocks to the kernel, so the vector's growth also meets fresh pages where the
// persistent heaps keep theirs: the append is run once more with glibc keeping its pages, and the "no growth"
// rows (a preset capacity, a reserved vector) split the per-element cost from the growth. The bitmap's hash is
// cached (kept current by Set), so its "hash" is a read where std::hash<bitset> and the word loop compute one;
// a bitmap handle reaches its words through its header record, where bitset and the word loop hold them inline;
// bitset compares whole bitsets of one fixed size, the bitmap checks word counts and cached hashes first.
// GetEntry also checks the slot's liveness, which deque indexing does not.
#include <malloc.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "native/core/containers/EntryBuffer.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeBitMap.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/QmDebug.h"

#include "bench/PairedRuns.h"

namespace {

using framework::Native::core::AllocatorManager;
using framework::Native::core::AllocatorType;
using framework::Native::core::EntryBuffer;
using framework::Native::core::ListEntry;
using framework::Native::core::NativeArrayFix;
using framework::Native::core::NativeBitMap;
using Vorex::Bench::Clock;
using Vorex::Bench::g_lastSeconds;
using Vorex::Bench::g_order;
using Vorex::Bench::g_otherOutput;
using Vorex::Bench::g_scenarios;
using Vorex::Bench::kRounds;
using Vorex::Bench::PrintRatio;
using Vorex::Bench::PrintScenario;
using Vorex::Bench::RunPaired;
using Vorex::Bench::Scenario;
using Vorex::Bench::TimeInner;
using Vorex::Bench::TimeWhole;

// ---- element types ----------------------------------------------------------------------------------------

struct E16 {
    std::int64_t key;
    std::int64_t value;
    bool operator==(const E16&) const = default;
};
struct E32 {
    std::int64_t key;
    std::int64_t a, b, c;
    bool operator==(const E32&) const = default;
};

template <class T> T MakeElement(std::int64_t i) {
    if constexpr (std::is_same_v<T, std::int32_t>)
        return static_cast<std::int32_t>(i);
    else if constexpr (std::is_same_v<T, E16>)
        return E16{i, i ^ 0x55};
    else
        return E32{i, i + 1, i + 2, i + 3};
}
template <class T> std::uint64_t KeyOf(const T& t) {
    if constexpr (std::is_same_v<T, std::int32_t>)
        return static_cast<std::uint64_t>(t);
    else
        return static_cast<std::uint64_t>(t.key);
}

// ---- growable array against std::vector -------------------------------------------------------------------

constexpr int kAppend = 200000;
constexpr const char* kWarm = ", glibc keeping its pages";
constexpr int kIterate = 200000;
constexpr int kIteratePasses = 20;
constexpr int kInserts = 3000;
constexpr int kSwapBacks = 200000;
constexpr int kSearchLength = 2000;
constexpr int kSearches = 2000;

template <class T> std::string Sized(const char* what) {
    return std::string(what) + " " + std::to_string(sizeof(T)) + " B";
}

// Append: from empty, the storage released at the end, both peers.
template <class T> void AppendScenario(const std::string& suffix) {
    RunPaired(Sized<T>("append") + suffix, kAppend, "ns/element",
              {{"NativeArrayFix",
                [] {
                    NativeArrayFix<T> array(1, AllocatorType::Persistent);
                    for (int i = 0; i < kAppend; ++i)
                        array.Add(MakeElement<T>(i));
                    const std::uint64_t sum = KeyOf(array[kAppend / 2]) + static_cast<std::uint64_t>(array.Count());
                    array.Dispose();
                    return sum;
                }},
               {"std::vector",
                [] {
                    std::vector<T> vector;
                    for (int i = 0; i < kAppend; ++i)
                        vector.push_back(MakeElement<T>(i));
                    return KeyOf(vector[kAppend / 2]) + static_cast<std::uint64_t>(vector.size());
                }},
               // Where the time goes: the same appends without growth.
               {"NativeArrayFix, no growth",
                [] {
                    NativeArrayFix<T> array(kAppend, AllocatorType::Persistent);
                    for (int i = 0; i < kAppend; ++i)
                        array.Add(MakeElement<T>(i));
                    const std::uint64_t sum = KeyOf(array[kAppend / 2]) + static_cast<std::uint64_t>(array.Count());
                    array.Dispose();
                    return sum;
                }},
               {"std::vector, reserved",
                [] {
                    std::vector<T> vector;
                    vector.reserve(kAppend);
                    for (int i = 0; i < kAppend; ++i)
                        vector.push_back(MakeElement<T>(i));
                    return KeyOf(vector[kAppend / 2]) + static_cast<std::uint64_t>(vector.size());
                }}},
              TimeWhole);
}

template <class T> void ArrayScenarios() {
    AppendScenario<T>("");

    // Iterate: the same elements in both, the containers built outside the timed region.
    NativeArrayFix<T> array(kIterate, AllocatorType::Persistent);
    std::vector<T> vector;
    for (int i = 0; i < kIterate; ++i) {
        array.Add(MakeElement<T>(i));
        vector.push_back(MakeElement<T>(i));
    }
    RunPaired(Sized<T>("iterate"), static_cast<double>(kIterate) * kIteratePasses, "ns/element",
              {{"NativeArrayFix indexed",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kIteratePasses; ++pass) {
                        benchmark::DoNotOptimize(array);
                        for (int i = 0; i < array.Count(); ++i)
                            sum += KeyOf(array[i]);
                    }
                    return sum;
                }},
               {"NativeArrayFix pointer",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kIteratePasses; ++pass) {
                        benchmark::DoNotOptimize(array);
                        const T* p = array.GetArrayPtr();
                        for (const T* end = p + array.Count(); p != end; ++p)
                            sum += KeyOf(*p);
                    }
                    return sum;
                }},
               {"std::vector indexed",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kIteratePasses; ++pass) {
                        benchmark::DoNotOptimize(vector);
                        for (std::size_t i = 0; i < vector.size(); ++i)
                            sum += KeyOf(vector[i]);
                    }
                    return sum;
                }},
               {"std::vector range-for",
                [&] {
                    std::uint64_t sum = 0;
                    for (int pass = 0; pass < kIteratePasses; ++pass) {
                        benchmark::DoNotOptimize(vector);
                        for (const T& t : vector)
                            sum += KeyOf(t);
                    }
                    return sum;
                }}},
              TimeWhole);

    // IndexOf: searches for keys spread over a short array, a fifth of them absent.
    NativeArrayFix<T> small(kSearchLength, AllocatorType::Persistent);
    std::vector<T> smallVector;
    for (int i = 0; i < kSearchLength; ++i) {
        small.Add(MakeElement<T>(i));
        smallVector.push_back(MakeElement<T>(i));
    }
    std::vector<T> wanted;
    std::mt19937 random(3);
    for (int i = 0; i < kSearches; ++i)
        wanted.push_back(MakeElement<T>(static_cast<std::int64_t>(random() % (kSearchLength * 5 / 4))));
    RunPaired(Sized<T>("IndexOf"), kSearches, "ns/search",
              {{"NativeArrayFix",
                [&] {
                    std::uint64_t sum = 0;
                    for (const T& t : wanted)
                        sum += static_cast<std::uint64_t>(small.IndexOf(t) + 1);
                    return sum;
                }},
               {"std::vector",
                [&] {
                    std::uint64_t sum = 0;
                    for (const T& t : wanted) {
                        const auto it = std::find(smallVector.begin(), smallVector.end(), t);
                        sum += it == smallVector.end() ? 0 : static_cast<std::uint64_t>(it - smallVector.begin() + 1);
                    }
                    return sum;
                }}},
              TimeWhole);
    array.Dispose();
    small.Dispose();

    // InsertAt(0) from empty: every insert moves the whole array up.
    RunPaired(Sized<T>("InsertAt(0)"), kInserts, "ns/insert",
              {{"NativeArrayFix",
                [] {
                    NativeArrayFix<T> a(1, AllocatorType::Persistent);
                    for (int i = 0; i < kInserts; ++i)
                        a.InsertAt(0, MakeElement<T>(i));
                    const std::uint64_t sum = KeyOf(a[0]) + KeyOf(a[kInserts - 1]);
                    a.Dispose();
                    return sum;
                }},
               {"std::vector",
                [] {
                    std::vector<T> v;
                    for (int i = 0; i < kInserts; ++i)
                        v.insert(v.begin(), MakeElement<T>(i));
                    return KeyOf(v[0]) + KeyOf(v[kInserts - 1]);
                }}},
              TimeWhole);

    // RemoveAtSwapBack at random positions until empty; the fill is outside the timed region.
    std::vector<int> positions;
    for (int n = kSwapBacks; n > 0; --n)
        positions.push_back(static_cast<int>(random() % static_cast<unsigned>(n)));
    RunPaired(Sized<T>("RemoveAtSwapBack"), kSwapBacks, "ns/remove",
              {{"NativeArrayFix",
                [&] {
                    NativeArrayFix<T> a(kSwapBacks, AllocatorType::Persistent);
                    for (int i = 0; i < kSwapBacks; ++i)
                        a.Add(MakeElement<T>(i));
                    std::uint64_t sum = 0;
                    const auto start = Clock::now();
                    for (int at : positions)
                        sum += static_cast<std::uint64_t>(a.RemoveAtSwapBack(at) + 1);
                    g_lastSeconds = std::chrono::duration<double>(Clock::now() - start).count();
                    a.Dispose();
                    return sum;
                }},
               {"std::vector swap-and-pop",
                [&] {
                    std::vector<T> v;
                    v.reserve(kSwapBacks);
                    for (int i = 0; i < kSwapBacks; ++i)
                        v.push_back(MakeElement<T>(i));
                    std::uint64_t sum = 0;
                    const auto start = Clock::now();
                    for (int at : positions) {
                        const auto last = static_cast<int>(v.size()) - 1;
                        if (at != last)
                            v[static_cast<std::size_t>(at)] = v.back();
                        v.pop_back();
                        sum += static_cast<std::uint64_t>((at == last ? -1 : last) + 1);
                    }
                    g_lastSeconds = std::chrono::duration<double>(Clock::now() - start).count();
                    return sum;
                }}},
              TimeInner);
}

// ---- bitmap against std::bitset and a word loop -----------------------------------------------------------

constexpr int kPairs = 4096;
constexpr int kBitPasses = 50;

template <int W> void BitmapScenarios() {
    std::mt19937_64 random(W);
    std::vector<NativeBitMap> a, b;
    std::vector<std::bitset<64 * W>> sa, sb;
    std::vector<std::uint64_t> wa(kPairs * W), wb(kPairs * W);
    auto toBitset = [](const std::uint64_t* words) {
        std::bitset<64 * W> bits;
        for (int i = W - 1; i >= 0; --i)
            bits = (bits << 64) | std::bitset<64 * W>(words[i]);
        return bits;
    };
    for (int p = 0; p < kPairs; ++p) {
        std::uint64_t* x = &wa[static_cast<std::size_t>(p * W)];
        std::uint64_t* y = &wb[static_cast<std::size_t>(p * W)];
        for (int i = 0; i < W; ++i) {
            x[i] = random();
            // Half the pairs: y a subset of x (equal in half of those); the other half one extra bit, in the
            // last word, so that every word is looked at.
            y[i] = p % 4 == 0 ? x[i] : (x[i] & random());
        }
        if (p % 2 == 1) {
            const std::uint64_t clear = ~x[W - 1];
            y[W - 1] |= clear & (0 - clear); // the lowest bit that x lacks
        }
        NativeBitMap ba(W, AllocatorType::Persistent), bb(W, AllocatorType::Persistent);
        for (int bit = 0; bit < 64 * W; ++bit) {
            ba.Set(bit, (x[bit / 64] >> (bit % 64)) & 1);
            bb.Set(bit, (y[bit / 64] >> (bit % 64)) & 1);
        }
        a.push_back(ba);
        b.push_back(bb);
        sa.push_back(toBitset(x));
        sb.push_back(toBitset(y));
    }
    const std::string words = " " + std::to_string(W) + (W == 1 ? " word" : " words");
    const double items = static_cast<double>(kPairs) * kBitPasses;
    auto passes = [](auto body) {
        std::uint64_t sum = 0;
        for (int pass = 0; pass < kBitPasses; ++pass)
            for (int p = 0; p < kPairs; ++p)
                sum += body(p);
        return sum;
    };
    RunPaired("bitmap Contains" + words, items, "ns/test",
              {{"NativeBitMap", [&] { return passes([&](int p) { return a[p].Contains(b[p]) ? 1u : 0u; }); }},
               {"std::bitset", [&] { return passes([&](int p) { return (sa[p] & sb[p]) == sb[p] ? 1u : 0u; }); }},
               {"word loop",
                [&] {
                    return passes([&](int p) {
                        const std::uint64_t* x = &wa[static_cast<std::size_t>(p * W)];
                        const std::uint64_t* y = &wb[static_cast<std::size_t>(p * W)];
                        for (int i = 0; i < W; ++i)
                            if (y[i] & ~x[i])
                                return 0u;
                        return 1u;
                    });
                }}},
              TimeWhole);
    RunPaired("bitmap Equals" + words, items, "ns/test",
              {{"NativeBitMap", [&] { return passes([&](int p) { return a[p] == b[p] ? 1u : 0u; }); }},
               {"std::bitset", [&] { return passes([&](int p) { return sa[p] == sb[p] ? 1u : 0u; }); }},
               {"word loop",
                [&] {
                    return passes([&](int p) {
                        const std::uint64_t* x = &wa[static_cast<std::size_t>(p * W)];
                        const std::uint64_t* y = &wb[static_cast<std::size_t>(p * W)];
                        for (int i = 0; i < W; ++i)
                            if (x[i] != y[i])
                                return 0u;
                        return 1u;
                    });
                }}},
              TimeWhole);
    RunPaired("bitmap hash" + words, items, "ns/hash",
              {{"NativeBitMap (cached)",
                [&] { return passes([&](int p) { return static_cast<std::uint32_t>(a[p].GetHashCode()); }); }},
               {"std::hash<bitset>",
                [&] {
                    return passes(
                        [&](int p) { return static_cast<std::uint64_t>(std::hash<std::bitset<64 * W>>{}(sa[p])); });
                }},
               {"word loop",
                [&] {
                    return passes([&](int p) {
                        const std::uint64_t* x = &wa[static_cast<std::size_t>(p * W)];
                        std::uint32_t h = 0;
                        for (int i = 0; i < W; ++i)
                            h ^= static_cast<std::uint32_t>(x[i]) ^ static_cast<std::uint32_t>(x[i] >> 32);
                        return h;
                    });
                }}},
              TimeWhole);
    g_otherOutput.insert("bitmap hash" + words + "/std::hash<bitset>");
    for (NativeBitMap& m : a)
        m.Dispose();
    for (NativeBitMap& m : b)
        m.Dispose();
}

template <int... W> void AllBitmapScenarios(std::integer_sequence<int, W...>) {
    (BitmapScenarios<W + 1>(), ...);
}

// ---- entry store against std::deque -----------------------------------------------------------------------

struct Entry {
    ListEntry header;
    std::int32_t payload;
};

constexpr int kFirstBlock = 1024;
constexpr int kLookups = 1 << 20;

void EntryStoreScenarios() {
    // Blocks of 1024, 1024, 2048, 4096 and 8192 slots: the fifth block holds slots 8192 to 16383.
    auto* store = AllocatorManager::Alloc<EntryBuffer>(AllocatorType::Persistent, true);
    store->Init(AllocatorType::Persistent, sizeof(Entry), kFirstBlock);
    std::deque<Entry> deque;
    const int total = kFirstBlock * 16;
    for (int slot = 0; slot < total; ++slot) {
        if (store->isFull())
            store->AllocMore(store->capacity * 2, AllocatorType::Persistent);
        int offset = -1;
        reinterpret_cast<Entry*>(store->AddNewEntry<ListEntry>(offset, 0))->payload = slot;
        deque.push_back(Entry{{}, slot});
    }
    std::mt19937 random(5);
    for (const auto& [name, from, to] : {std::tuple{"first", 0, kFirstBlock}, {"fifth", total / 2, total}}) {
        std::vector<int> offsets(kLookups);
        for (int& o : offsets)
            o = from + static_cast<int>(random() % static_cast<unsigned>(to - from));
        RunPaired(std::string("GetEntry in the ") + name + " block", kLookups, "ns/lookup",
                  {{"EntryBuffer",
                    [&] {
                        std::uint64_t sum = 0;
                        for (int o : offsets)
                            sum += static_cast<std::uint64_t>(
                                reinterpret_cast<const Entry*>(store->GetEntry<ListEntry>(o))->payload);
                        return sum;
                    }},
                   {"std::deque",
                    [&] {
                        std::uint64_t sum = 0;
                        for (int o : offsets)
                            sum += static_cast<std::uint64_t>(deque[static_cast<std::size_t>(o)].payload);
                        return sum;
                    }}},
                  TimeWhole);
    }
    store->Dispose();
    AllocatorManager::Free(store);
}

void BM_Containers(benchmark::State& state) {
    // Heaps large enough that the largest grown array stays within one heap.
    AllocatorManager::Init(64 << 20, 32 << 20);
    for (auto _ : state) {
        ArrayScenarios<std::int32_t>();
        ArrayScenarios<E16>();
        ArrayScenarios<E32>();
        // glibc returns large freed blocks to the kernel, so each growth of the vector meets fresh pages, where
        // the persistent heaps keep theirs. Once more with glibc keeping its pages too.
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        AppendScenario<std::int32_t>(kWarm);
        AppendScenario<E16>(kWarm);
        AppendScenario<E32>(kWarm);
        AllBitmapScenarios(std::make_integer_sequence<int, 8>{});
        EntryStoreScenarios();
        state.SetIterationTime(1);
    }
    AllocatorManager::Dispose();
}

BENCHMARK(BM_Containers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintGoal(const std::string& scenario, const std::string& ours, const std::string& peer) {
    Vorex::Bench::PrintGoal(scenario, ours, peer, 1.1, "within 1.1x");
}

} // namespace

int main(int argc, char** argv) {
    VeRaze::QmDebug::SetLevel(VeRaze::QmDebug::LogLevel::Error); // heap creation warnings are expected here
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nmachine: %u hardware threads; medians of paired rounds, so load elsewhere mostly cancels out of "
                "the ratios\n",
                std::thread::hardware_concurrency());
    for (const std::string& name : g_order) {
        PrintScenario(name);
        const Scenario& s = g_scenarios.at(name);
        if (name.starts_with("append")) {
            PrintGoal(name, "NativeArrayFix", "std::vector");
            PrintRatio(name, "NativeArrayFix, no growth", "std::vector, reserved");
        } else if (name.starts_with("iterate")) {
            PrintGoal(name, "NativeArrayFix indexed", "std::vector indexed");
            PrintGoal(name, "NativeArrayFix pointer", "std::vector range-for");
            const double bytes = s.items * static_cast<double>(std::stoi(name.substr(8)));
            std::printf("  the fastest peer reads %.1f GB/s (%s of elements, cache-resident)\n",
                        bytes /
                            std::min_element(s.medians.begin(), s.medians.end(),
                                             [](auto& x, auto& y) { return x.second < y.second; })
                                ->second /
                            1e9,
                        (std::to_string(static_cast<int>(bytes / kIteratePasses / 1024)) + " KiB").c_str());
        } else if (name.starts_with("GetEntry")) {
            PrintRatio(name, "EntryBuffer", "std::deque");
        } else if (name.starts_with("bitmap")) {
            const std::string ours = name.starts_with("bitmap hash") ? "NativeBitMap (cached)" : "NativeBitMap";
            PrintRatio(name, ours, name.starts_with("bitmap hash") ? "std::hash<bitset>" : "std::bitset");
            PrintRatio(name, ours, "word loop");
        } else {
            const std::string peer = s.medians.contains("std::vector") ? "std::vector" : "std::vector swap-and-pop";
            PrintRatio(name, "NativeArrayFix", peer);
        }
    }
    return 0;
}
