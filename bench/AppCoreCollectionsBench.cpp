// The application core's containers and pools against their standard peers, in paired alternating rounds
// (bench/PairedRuns.h), each peer's output sum checked against the others:
//   - RyQueue against std::deque: a steady queue of 64 items, one enqueue and one dequeue per step; local to
//     the run, and again with its address published.
//   - SwapQueue, 4 producers and one consumer, against a mutex-guarded std::deque.
//   - BetterList.Sort (a bubble sort, as the list promises) against std::stable_sort, 1,000 and 10,000 items.
//   - ObjectPool Get/Release against make_shared per use; UnsafeArrayPool Rent/Return against a fresh
//     std::vector per use.
//   AppCoreCollectionsBench                     15 rounds
//   VOREX_BENCH_PAIRS=31 AppCoreCollectionsBench
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app-core/collections/BetterList.h"
#include "app-core/collections/RyQueue.h"
#include "app-core/collections/SwapQueue.h"
#include "app-core/pools/ObjectPool.h"
#include "app-core/pools/UnsafeArrayPool.h"
#include "bench/PairedRuns.h"

using namespace Vorex::Bench;

namespace {

constexpr const char* kRoundsDefault = "15";

// ---- RyQueue against std::deque ----

constexpr int kQueueSteps = 4'000'000;
constexpr int kQueueDepth = 64;

template <class Push, class Pop> std::uint64_t SteadyQueue(Push push, Pop pop) {
    std::uint64_t sum = 0;
    for (int i = 0; i < kQueueDepth; ++i)
        push(i);
    for (int i = kQueueDepth; i < kQueueSteps + kQueueDepth; ++i) {
        push(i);
        sum += static_cast<std::uint64_t>(pop());
    }
    return sum;
}

// Published: the same steps on queues whose address the optimiser must assume is known elsewhere (a queue held by
// a longer-lived object, as the game's are), so their counters live in memory on both sides.
template <bool Published> std::uint64_t RunRyQueue() {
    OrbCore::RyQueue<int> queue;
    if constexpr (Published)
        benchmark::DoNotOptimize(&queue);
    return SteadyQueue([&](int v) { queue.Enqueue(v); }, [&] { return queue.Dequeue(); });
}

template <bool Published> std::uint64_t RunDeque() {
    std::deque<int> queue;
    if constexpr (Published)
        benchmark::DoNotOptimize(&queue);
    return SteadyQueue([&](int v) { queue.push_back(v); },
                       [&] {
                           const int v = queue.front();
                           queue.pop_front();
                           return v;
                       });
}

// ---- SwapQueue against a locked std::deque, 4 producers ----

constexpr int kProducers = 4;
constexpr int kPerProducer = 500'000;

template <class Enqueue, class Drain> std::uint64_t ManyProducers(Enqueue enqueue, Drain drain) {
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            while (!go.load(std::memory_order_acquire)) {
            }
            for (int i = 1; i <= kPerProducer; ++i)
                enqueue(p * kPerProducer + i);
        });
    go.store(true, std::memory_order_release);
    std::uint64_t sum = 0;
    int received = 0;
    while (received < kProducers * kPerProducer)
        received += drain(sum);
    for (auto& t : producers)
        t.join();
    return sum;
}

std::uint64_t RunSwapQueue() {
    OrbCore::SwapQueue<int> queue(1024);
    return ManyProducers([&](int v) { queue.Enqueue(v); },
                         [&](std::uint64_t& sum) {
                             queue.Swap();
                             int n = 0, v = 0;
                             while (queue.TryDequeue(v)) {
                                 sum += static_cast<std::uint64_t>(v);
                                 ++n;
                             }
                             return n;
                         });
}

std::uint64_t RunLockedDeque() {
    std::mutex mutex;
    std::deque<int> queue;
    return ManyProducers(
        [&](int v) {
            std::lock_guard lock(mutex);
            queue.push_back(v);
        },
        [&](std::uint64_t& sum) {
            std::lock_guard lock(mutex);
            if (queue.empty())
                return 0;
            sum += static_cast<std::uint64_t>(queue.front());
            queue.pop_front();
            return 1;
        });
}

// ---- BetterList.Sort against std::stable_sort ----

std::vector<int> Shuffled(int n) {
    std::vector<int> values(static_cast<size_t>(n));
    std::mt19937 rng(42);
    for (auto& v : values)
        v = static_cast<int>(rng() % 1000);
    return values;
}

// An order-sensitive sum, so a peer that sorted wrongly shows.
std::uint64_t OrderSum(const int* values, int n) {
    std::uint64_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum = sum * 31 + static_cast<std::uint64_t>(values[i]);
    return sum;
}

std::uint64_t RunBetterListSort(int n) {
    const auto input = Shuffled(n);
    OrbCore::BetterList<int> list;
    for (int v : input)
        list.Add(v);
    const auto start = Clock::now();
    list.Sort([](const int& l, const int& r) { return l - r; });
    g_lastSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return OrderSum(list.begin(), list.GetCount());
}

std::uint64_t RunStableSort(int n) {
    auto values = Shuffled(n);
    const auto start = Clock::now();
    std::stable_sort(values.begin(), values.end());
    g_lastSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return OrderSum(values.data(), n);
}

// ---- pools ----

struct Record {
    int id = 0;
    double payload[6] = {};
};

constexpr int kPoolSteps = 2'000'000;

std::uint64_t RunObjectPool() {
    OrbCore::ObjectPool<Record> pool(OrbCore::Action<Record>(), OrbCore::Action<Record>(), {}, 4);
    std::uint64_t sum = 0;
    for (int i = 0; i < kPoolSteps; ++i) {
        auto r = pool.Get();
        r->id = i;
        sum += static_cast<std::uint64_t>(r->id);
        pool.Release(r);
    }
    return sum;
}

std::uint64_t RunMakeShared() {
    std::uint64_t sum = 0;
    for (int i = 0; i < kPoolSteps; ++i) {
        auto r = std::make_shared<Record>();
        r->id = i;
        sum += static_cast<std::uint64_t>(r->id);
    }
    return sum;
}

constexpr int kArraySteps = 1'000'000;

// Sizes 16 to 31 stay within the first array's real length (32 ints from 128 / 4), the ECS's pattern of
// sorting arrays of similar sizes; sizes 16 to 47 make the pool replace its array on each larger size of the
// first cycle (the growth rule takes the size itself), and reuse the last one (47) afterwards.
constexpr int kCycleSizes = 32;
constexpr int kSteadySizes = 16;

std::uint64_t RunArrayPool(int sizes) {
    OrbCore::UnsafeArrayPool<int> pool;
    std::uint64_t sum = 0;
    for (int i = 0; i < kArraySteps; ++i) {
        auto array = pool.Rent(16 + i % sizes);
        array.data[0] = i;
        sum += static_cast<std::uint64_t>(array.data[0]) + static_cast<std::uint64_t>(array.Length);
        pool.Return(array);
    }
    return sum;
}

std::uint64_t RunFreshVector(int sizes) {
    std::uint64_t sum = 0;
    for (int i = 0; i < kArraySteps; ++i) {
        std::vector<int> array(static_cast<size_t>(16 + i % sizes));
        array[0] = i;
        benchmark::DoNotOptimize(array.data());
        sum += static_cast<std::uint64_t>(array[0]) + array.size();
    }
    return sum;
}

} // namespace

int main() {
    const char* peerGoal = "at or below 1.0 (ours at or ahead of the peer)";
    // Process-level comparisons take at least 15 pairs; VOREX_BENCH_PAIRS, when set, wins.
    setenv("VOREX_BENCH_PAIRS", kRoundsDefault, 0);

    RunPaired("RyQueue vs std::deque, 4,000,000 steps at depth 64", kQueueSteps, "ns/step",
              {{"RyQueue", RunRyQueue<false>}, {"std::deque", RunDeque<false>}}, TimeWhole);
    RunPaired("RyQueue vs std::deque, published address, 4,000,000 steps at depth 64", kQueueSteps, "ns/step",
              {{"RyQueue", RunRyQueue<true>}, {"std::deque", RunDeque<true>}}, TimeWhole);
    RunPaired("SwapQueue, 4 producers x 500,000 ints", kProducers * kPerProducer, "ns/item",
              {{"SwapQueue", RunSwapQueue}, {"mutex+deque", RunLockedDeque}}, TimeWhole);
    for (int n : {1000, 10000}) {
        const std::string name = "BetterList.Sort vs std::stable_sort, " + std::to_string(n) + " ints";
        RunPaired(name, n, "ns/item",
                  {{"BetterList.Sort", [n] { return RunBetterListSort(n); }},
                   {"std::stable_sort", [n] { return RunStableSort(n); }}},
                  TimeInner);
    }
    RunPaired("ObjectPool Get/Release vs make_shared, 2,000,000", kPoolSteps, "ns/use",
              {{"ObjectPool", RunObjectPool}, {"make_shared", RunMakeShared}}, TimeWhole);
    for (int sizes : {kSteadySizes, kCycleSizes}) {
        const std::string name =
            "UnsafeArrayPool Rent/Return vs fresh std::vector, 1,000,000, sizes 16 to " + std::to_string(15 + sizes);
        RunPaired(name, kArraySteps, "ns/use",
                  {{"UnsafeArrayPool", [sizes] { return RunArrayPool(sizes); }},
                   {"std::vector", [sizes] { return RunFreshVector(sizes); }}},
                  TimeWhole);
    }

    const std::pair<const char*, const char*> pairs[] = {{"RyQueue", "std::deque"},
                                                         {"RyQueue", "std::deque"},
                                                         {"SwapQueue", "mutex+deque"},
                                                         {"BetterList.Sort", "std::stable_sort"},
                                                         {"BetterList.Sort", "std::stable_sort"},
                                                         {"ObjectPool", "make_shared"},
                                                         {"UnsafeArrayPool", "std::vector"},
                                                         {"UnsafeArrayPool", "std::vector"}};
    static_assert(std::size(pairs) == 8, "one row per scenario, in the order they ran");
    for (size_t i = 0; i < g_order.size(); ++i) {
        PrintScenario(g_order[i]);
        PrintGoal(g_order[i], pairs[i].first, pairs[i].second, 1.0, peerGoal);
    }
    return 0;
}
