// Tasks handed to the main thread from 8 producer threads while the main thread drains them:
// the hub's lock-free queue against a plain mutex-and-vector queue. Prints tasks per second for both
// and the ratio.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

template <class Add, class Drain> double RunOnce(Add add, Drain drain) {
    std::atomic<long> done{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&] {
            while (!go.load()) {
            }
            for (int i = 0; i < kPerProducer; ++i)
                add([&done] { done.fetch_add(1, std::memory_order_relaxed); });
        });
    auto start = std::chrono::steady_clock::now();
    go.store(true);
    while (done.load(std::memory_order_relaxed) < kTotal)
        drain();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& t : producers)
        t.join();
    return seconds;
}

double g_hubSeconds = 0, g_baselineSeconds = 0;

void BM_HubAddMainThreadTask(benchmark::State& state) {
    Vorex::Core::VorexCore::ResetForTests();
    Platform::Engine engine(Platform::EngineOptions{});
    auto& hub = Vorex::Core::VorexCore::Instance();
    double best = 1e9;
    for (auto _ : state) {
        double s = RunOnce([&](std::function<void()> t) { hub.AddMainThreadTask(std::move(t)); },
                           [&] { engine.Step(0.016f); });
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    g_hubSeconds = best;
    state.counters["tasks/s"] = kTotal / best;
    Vorex::Core::VorexCore::ResetForTests();
}

void BM_MutexVectorQueue(benchmark::State& state) {
    MutexVectorQueue queue;
    double best = 1e9;
    for (auto _ : state) {
        double s = RunOnce([&](std::function<void()> t) { queue.Add(std::move(t)); }, [&] { queue.Drain(); });
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    g_baselineSeconds = best;
    state.counters["tasks/s"] = kTotal / best;
}

BENCHMARK(BM_HubAddMainThreadTask)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexVectorQueue)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_hubSeconds > 0 && g_baselineSeconds > 0) {
        std::printf("hub: %.0f tasks/s, mutex+vector: %.0f tasks/s, ratio (hub/baseline throughput): %.2f\n",
                    kTotal / g_hubSeconds, kTotal / g_baselineSeconds, g_baselineSeconds / g_hubSeconds);
    }
    return 0;
}
