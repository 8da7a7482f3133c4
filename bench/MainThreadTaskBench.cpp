// Tasks handed to the main thread from 8 producer threads while the main thread drains them: the hub's
// task queue (AddMainThreadTask, drained by the hub's frame update, as the engine calls it, without the rest of the
// engine's frame) against a plain mutex-and-vector queue
// drained by swapping the vector. Rounds are paired, the side that goes first alternating (bench/PairedRuns.h), and
// every round checks that each task ran exactly once and each producer's tasks ran in its order. Prints
// tasks per second of both (medians with min-max) and the throughput ratio per round (hub / baseline; above
// 1 means the hub is faster), with the load average.
//   MainThreadTaskBench                      default run (9 pairs)
//   VOREX_BENCH_PAIRS=21 MainThreadTaskBench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Engine.h"

namespace {

constexpr int kProducers = 8;
constexpr int kPerProducer = 50000;
constexpr long kTotal = long(kProducers) * kPerProducer;

class MutexVectorQueue {
public:
    void Add(std::function<void()> task) {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    void Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_tasks);
        }
        for (auto& t : batch)
            t();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

// What the tasks of one round record on the main thread: how many ran, and the next index expected from
// each producer (so a task that runs twice, late or out of its producer's order is counted as broken).
struct Ledger {
    std::atomic<long> done{0};
    long broken = 0;
    int next[kProducers] = {};
};

// A task small enough for std::function's inline storage on both sides: no allocation per task.
struct Task {
    Ledger* ledger;
    int producer;
    int index;
    void operator()() const {
        int& expected = ledger->next[producer];
        ledger->broken += index != expected;
        expected = index + 1;
        ledger->done.fetch_add(1, std::memory_order_relaxed);
    }
};

template <class Add, class Drain> double RunOnce(Add add, Drain drain, bool& delivered) {
    Ledger ledger;
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            while (!go.load()) {
            }
            for (int i = 0; i < kPerProducer; ++i)
                add(std::function<void()>(Task{&ledger, p, i}));
        });
    auto start = std::chrono::steady_clock::now();
    go.store(true);
    while (ledger.done.load(std::memory_order_relaxed) < kTotal)
        drain();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& t : producers)
        t.join();
    drain(); // nothing may be left over
    delivered = ledger.broken == 0 && ledger.done.load() == kTotal;
    for (int next : ledger.next)
        delivered &= next == kPerProducer;
    return seconds;
}

void BM_HubVsMutexVector(benchmark::State& state) {
    Vorex::Core::VorexCore::ResetForTests();
    Platform::Engine engine(Platform::EngineOptions{});
    auto& hub = Vorex::Core::VorexCore::Instance();
    auto& pairs = Vorex::Bench::AllPairs()["tasks"];
    int round = 0;
    for (auto _ : state) {
        bool hubDelivered = false, peerDelivered = false;
        auto runOurs = [&] {
            return RunOnce([&](std::function<void()> t) { hub.AddMainThreadTask(std::move(t)); }, [&] { hub.Update(); },
                           hubDelivered);
        };
        auto runPeer = [&] {
            MutexVectorQueue queue;
            return RunOnce([&](std::function<void()> t) { queue.Add(std::move(t)); }, [&] { queue.Drain(); },
                           peerDelivered);
        };
        // The side that goes first alternates between rounds, so neither always runs on a cold start.
        double ours = 0, peer = 0;
        if (round++ % 2 == 0) {
            ours = runOurs();
            peer = runPeer();
        } else {
            peer = runPeer();
            ours = runOurs();
        }
        if (!hubDelivered || !peerDelivered) {
            std::printf("DELIVERY BROKEN: hub %s, mutex+vector %s\n", hubDelivered ? "ok" : "broken",
                        peerDelivered ? "ok" : "broken");
            state.SkipWithError("a task ran twice, never or out of its producer's order");
            break;
        }
        pairs.AddOurs(ours);
        pairs.AddPeer(peer);
        state.SetIterationTime(ours);
    }
    state.counters["ratio"] = pairs.Ratio(Vorex::Bench::Pairs::Figure::Throughput).median;
    Vorex::Core::VorexCore::ResetForTests();
}

BENCHMARK(BM_HubVsMutexVector)->UseManualTime()->Iterations(Vorex::Bench::PairCount(9))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& all = Vorex::Bench::AllPairs();
    if (all.count("tasks"))
        all["tasks"].Print("8 producers, main-thread drain, 400,000 tasks", "hub AddMainThreadTask", "mutex+vector",
                           Vorex::Bench::Pairs::Figure::Throughput, kTotal, "tasks");
    return 0;
}
