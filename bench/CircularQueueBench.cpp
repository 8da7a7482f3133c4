// One producer thread hands integers to one consumer thread: the framework's CQueue against a
// mutex-guarded std::deque, one element per call on both sides. Prints the ratio of the best times
// (ours / baseline; below 1 means ours moves the elements faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "framework/core/collections/CQueue.h"

namespace {

constexpr int kValues = 2'000'000;
constexpr int kIterations = 5;

class MutexDeque {
public:
    void Enqueue(int value) {
        std::lock_guard lock(m_mutex);
        m_items.push_back(value);
    }
    bool TryDequeue(int& value) {
        std::lock_guard lock(m_mutex);
        if (m_items.empty())
            return false;
        value = m_items.front();
        m_items.pop_front();
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<int> m_items;
};

// Returns the seconds from the producer's start until the consumer holds the last value; false in
// `inOrder` when a value came out of order.
template <class Enqueue, class TryDequeue> double Transfer(Enqueue enqueue, TryDequeue tryDequeue, bool& inOrder) {
    std::atomic<bool> go{false};
    std::thread producer([&] {
        while (!go.load(std::memory_order_acquire)) {
        }
        for (int i = 0; i < kValues; ++i)
            enqueue(i);
    });
    auto start = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    int expected = 0, value = 0;
    inOrder = true;
    while (expected < kValues) {
        if (!tryDequeue(value))
            continue;
        inOrder &= value == expected;
        ++expected;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    producer.join();
    return seconds;
}

double g_oursSeconds = 0, g_baselineSeconds = 0;
bool g_oursInOrder = true, g_baselineInOrder = true;

void BM_CQueue(benchmark::State& state) {
    double best = 1e9;
    for (auto _ : state) {
        Vorex::Core::Collections::CQueue<int> queue;
        bool inOrder = true;
        double s = Transfer([&](int v) { queue.Enqueue(v); },
                            [&](int& v) {
                                if (queue.Count() == 0)
                                    return false;
                                v = queue.Dequeue();
                                return true;
                            },
                            inOrder);
        g_oursInOrder &= inOrder;
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    g_oursSeconds = best;
    state.counters["values/s"] = kValues / best;
}

void BM_MutexDeque(benchmark::State& state) {
    double best = 1e9;
    for (auto _ : state) {
        MutexDeque queue;
        bool inOrder = true;
        double s = Transfer([&](int v) { queue.Enqueue(v); }, [&](int& v) { return queue.TryDequeue(v); }, inOrder);
        g_baselineInOrder &= inOrder;
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    g_baselineSeconds = best;
    state.counters["values/s"] = kValues / best;
}

BENCHMARK(BM_CQueue)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexDeque)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_oursSeconds > 0 && g_baselineSeconds > 0) {
        if (!g_oursInOrder || !g_baselineInOrder)
            std::printf("ORDER BROKEN: CQueue %s, mutex+deque %s\n", g_oursInOrder ? "ok" : "broken",
                        g_baselineInOrder ? "ok" : "broken");
        std::printf("CQueue: %.0f values/s, mutex+deque: %.0f values/s, ratio (ours/baseline time): %.2f\n",
                    kValues / g_oursSeconds, kValues / g_baselineSeconds, g_oursSeconds / g_baselineSeconds);
    }
    return 0;
}
