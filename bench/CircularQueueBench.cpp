// One producer thread hands integers to one consumer thread: the framework's CQueue against a
// mutex-guarded std::deque, one element per call on both sides. Rounds are paired (CQueue, then the
// baseline; bench/PairedRuns.h) and the consumer checks that every value arrives once and in order.
// Prints the medians with min-max and the ratio of the times per round (ours / baseline; below 1 means ours
// moves the elements faster), with the load average.
//   CircularQueueBench                      default run (9 pairs)
//   VOREX_BENCH_PAIRS=21 CircularQueueBench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "bench/PairedRuns.h"
#include "framework/core/collections/CQueue.h"

namespace {

constexpr int kValues = 2'000'000;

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
// `inOrder` when a value came out of order (so also when one came twice or went missing).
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

double RunCQueue(bool& inOrder) {
    Vorex::Core::Collections::CQueue<int> queue;
    return Transfer([&](int v) { queue.Enqueue(v); },
                    [&](int& v) {
                        if (queue.Count() == 0)
                            return false;
                        v = queue.Dequeue();
                        return true;
                    },
                    inOrder);
}

double RunMutexDeque(bool& inOrder) {
    MutexDeque queue;
    return Transfer([&](int v) { queue.Enqueue(v); }, [&](int& v) { return queue.TryDequeue(v); }, inOrder);
}

void BM_CQueueVsMutexDeque(benchmark::State& state) {
    auto& pairs = Vorex::Bench::AllPairs()["queue"];
    for (auto _ : state) {
        bool oursInOrder = true, peerInOrder = true;
        const double ours = RunCQueue(oursInOrder);
        const double peer = RunMutexDeque(peerInOrder);
        if (!oursInOrder || !peerInOrder) {
            std::printf("ORDER BROKEN: CQueue %s, mutex+deque %s\n", oursInOrder ? "ok" : "broken",
                        peerInOrder ? "ok" : "broken");
            state.SkipWithError("a value arrived out of order");
            break;
        }
        pairs.AddOurs(ours);
        pairs.AddPeer(peer);
        state.SetIterationTime(ours);
    }
    state.counters["ratio"] = pairs.Ratio(Vorex::Bench::Pairs::Figure::Time).median;
}

BENCHMARK(BM_CQueueVsMutexDeque)
    ->UseManualTime()
    ->Iterations(Vorex::Bench::PairCount(9))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& all = Vorex::Bench::AllPairs();
    if (all.count("queue"))
        all["queue"].Print("one producer, one consumer, 2,000,000 ints", "CQueue", "mutex+deque",
                           Vorex::Bench::Pairs::Figure::Time, kValues, "values");
    return 0;
}
