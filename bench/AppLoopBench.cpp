// The application core's per-frame machinery against its plain peers, in paired alternating rounds
// (bench/PairedRuns.h), each peer's output sum checked against the others:
//   - TimerManager.Update with 10,000 and 100,000 clocks of mixed intervals, frame after frame, against a
//     std::priority_queue min-heap of due times delivering the same ticks to the same callbacks.
//   - The game loop's three phases with 1,000 items each against calling the same items in one loop.
// Both also count the allocations of steady frames (none expected).
//   AppLoopBench                     15 rounds
//   VOREX_BENCH_PAIRS=31 AppLoopBench
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <queue>
#include <string>
#include <vector>

#include "app-core/app/GameLoop.h"
#include "app-core/timers/TimerManager.h"
#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"

using namespace Vorex::Bench;

namespace {

constexpr const char* kRoundsDefault = "15";
// Simulated milliseconds per frame. Both sides compute the time as f * 16, so they see the same
// instants whatever the machine's speed.
constexpr int kFrameMs = 16;
// Only 16 falls due on every frame. The others mostly fall between frames: 33 is first delivered
// on frame 3, at 48 ms.
constexpr int kIntervals[] = {16, 33, 50, 100, 250, 500, 1000};
constexpr int kLongTotal = 1 << 30; // never completes within the run

// ---- TimerManager.Update against a min-heap ----

struct ManualTime : OrbCore::ILocalTime {
    // Moved only by the frame loop. It is still 0 while clocks are added, which matches the heap's
    // first due time of one whole interval.
    std::int64_t now = 0;
    std::int64_t NowTime() const override { return now; }
    std::int32_t NowFrame() const override { return 0; }
};

// Both sides take clock i's interval from here, so their sums can agree; i = 8 gives 8 % 7 = 1,
// which is 33 ms.
int IntervalOf(int i) {
    return kIntervals[i % std::size(kIntervals)];
}

struct TimerRun {
    int timers;
    int frames;
};

// The largest count from any single timer or phase run, not a total. The two baselines don't add
// to it.
long g_steadyAllocations = 0;

// The callbacks hold a reference to the local sum, so no Update may follow the return. Adding the
// clocks stays outside both the timing and the allocation count.
std::uint64_t RunTimerManager(TimerRun run) {
    auto clock = std::make_shared<ManualTime>();
    OrbCore::TimerManager::Dispose();
    OrbCore::TimerManager::Init(clock);
    std::uint64_t sum = 0;
    for (int i = 0; i < run.timers; ++i)
        OrbCore::TimerManager::AddClock(
            kLongTotal, false, [&sum](int t) { sum += static_cast<std::uint64_t>(t); }, nullptr, IntervalOf(i), true);
    double seconds = 0;
    const long allocations = AllocationsOf([&] {
        seconds = SecondsOf([&] {
            for (int f = 1; f <= run.frames; ++f) {
                // Time moves before the update, so the first one sees 16 ms rather than 0, as in
                // RunHeap.
                clock->now = static_cast<std::int64_t>(f) * kFrameMs;
                OrbCore::TimerManager::Update();
            }
        });
    });
    g_steadyAllocations = std::max(g_steadyAllocations, allocations);
    g_lastSeconds = seconds;
    OrbCore::TimerManager::Dispose();
    return sum;
}

// Each tick passes the clock's elapsed time, interval * k: a 33 ms clock delivers 33 on frame 3
// (48 ms) and 66 on frame 5 (80 ms). These values have to match what TimerManager passes for the
// sums to agree.
std::uint64_t RunHeap(TimerRun run) {
    struct Due {
        std::int64_t at;
        int id;
        // With std::greater this puts the earliest due time on top. Ties come out in no set order,
        // which is harmless because the callbacks only add.
        bool operator>(const Due& other) const { return at > other.at; }
    };
    std::uint64_t sum = 0;
    std::vector<OrbCore::TimerTick> ticks;
    std::vector<int> intervals, delivered;
    ticks.reserve(static_cast<std::size_t>(run.timers));
    // Moved into the heap with its capacity, so pushes don't reallocate: the heap never holds more
    // than one entry per timer.
    std::vector<Due> storage;
    storage.reserve(static_cast<std::size_t>(run.timers));
    std::priority_queue<Due, std::vector<Due>, std::greater<>> heap(std::greater<>{}, std::move(storage));
    for (int i = 0; i < run.timers; ++i) {
        ticks.emplace_back([&sum](int t) { sum += static_cast<std::uint64_t>(t); });
        intervals.push_back(IntervalOf(i));
        delivered.push_back(0);
        heap.push({IntervalOf(i), i});
    }
    g_lastSeconds = SecondsOf([&] {
        for (int f = 1; f <= run.frames; ++f) {
            const std::int64_t now = static_cast<std::int64_t>(f) * kFrameMs;
            // Many clocks can be due in one frame, but each fires at most once because no interval
            // is shorter than the 16 ms frame. A shorter one would fire repeatedly here.
            while (!heap.empty() && heap.top().at <= now) {
                // Copied because pop() ends the life of the element that top() refers to.
                const Due due = heap.top();
                heap.pop();
                const int k = ++delivered[static_cast<std::size_t>(due.id)];
                const int interval = intervals[static_cast<std::size_t>(due.id)];
                ticks[static_cast<std::size_t>(due.id)](interval * k);
                // Counted from the due time, not from now, so lateness doesn't build up: 33 is
                // followed by 66, not 48 + 33 = 81.
                heap.push({due.at + interval, due.id});
            }
        }
    });
    return sum;
}

// ---- The three phases against one loop ----

constexpr int kItemsPerPhase = 1000;
constexpr int kPhaseFrames = 2000;

// Does almost nothing per call, so the cost of reaching the item dominates. The sum it points to
// is not owned and must outlive every Execute.
class CountingItem : public OrbCore::IUpdate {
public:
    explicit CountingItem(std::uint64_t* sum, int value) : m_sum(sum), m_value(value) {}
    const std::string& profileName() const override { return m_name; }
    bool CheckCondition() override { return true; }
    void Execute() override { *m_sum += static_cast<std::uint64_t>(m_value); }
    void Destroy() override {}

private:
    std::uint64_t* m_sum;
    int m_value;
    std::string m_name = "item";
};

struct PhaseItems {
    OrbCore::GameLoop::Items update, preLate, late;
};

// The weights 1, 2 and 3 make a skipped phase show in the sum: a frame adds 6 * 499,500 =
// 2,997,000, and losing the late phase would drop half of it. Phases run in the wrong order would
// not show.
PhaseItems MakeItems(std::uint64_t* sum) {
    PhaseItems items;
    for (int i = 0; i < kItemsPerPhase; ++i) {
        items.update.push_back(std::make_shared<CountingItem>(sum, i));
        items.preLate.push_back(std::make_shared<CountingItem>(sum, 2 * i));
        items.late.push_back(std::make_shared<CountingItem>(sum, 3 * i));
    }
    return items;
}

// GameLoop is driven through static calls, so each run sets it up and disposes of it before
// returning; the items point at this run's local sum.
std::uint64_t RunPhases() {
    std::uint64_t sum = 0;
    const PhaseItems items = MakeItems(&sum);
    OrbCore::GameLoop::SetupLoop(nullptr);
    OrbCore::GameLoop::SetUpdateLoopItems(items.update);
    OrbCore::GameLoop::SetPreLateUpdateLoopItems(items.preLate);
    OrbCore::GameLoop::SetLateUpdateLoopItems(items.late);
    const long allocations = AllocationsOf([] {
        g_lastSeconds = SecondsOf([] {
            for (int f = 0; f < kPhaseFrames; ++f) {
                OrbCore::GameLoop::Update();
                OrbCore::GameLoop::PreLateUpdate();
                OrbCore::GameLoop::LateUpdate();
            }
        });
    });
    g_steadyAllocations = std::max(g_steadyAllocations, allocations);
    OrbCore::GameLoop::Dispose();
    return sum;
}

// Makes the same virtual calls on the same items in the same order as the phases, so the
// difference is the loop's own overhead. Flattening the lists is not timed.
std::uint64_t RunOneLoop() {
    std::uint64_t sum = 0;
    const PhaseItems items = MakeItems(&sum);
    std::vector<std::shared_ptr<OrbCore::IUpdate>> all;
    for (const auto* phase : {&items.update, &items.preLate, &items.late})
        all.insert(all.end(), phase->begin(), phase->end());
    g_lastSeconds = SecondsOf([&] {
        for (int f = 0; f < kPhaseFrames; ++f)
            for (const auto& item : all)
                if (item->CheckCondition())
                    item->Execute();
    });
    return sum;
}

} // namespace

int main() {
    // Process-level comparisons take at least 15 pairs; VOREX_BENCH_PAIRS, when set, wins.
    setenv("VOREX_BENCH_PAIRS", kRoundsDefault, 0);
    Platform::Engine engine{Platform::EngineOptions{}}; // the game loop installs into its player loop

    // Fewer frames for the larger set keep the work comparable: 6,000,000 and 12,000,000
    // timer-frames.
    const TimerRun runs[] = {{10'000, 600}, {100'000, 120}};
    for (const TimerRun run : runs) {
        const std::string name = "TimerManager.Update vs std::priority_queue, " + std::to_string(run.timers) +
                                 " clocks x " + std::to_string(run.frames) + " frames";
        // The count includes frames in which a clock isn't due, so the figure is a cost per clock
        // per frame, not per tick.
        RunPaired(name, static_cast<double>(run.timers) * run.frames, "ns/timer-frame",
                  {{"TimerManager", [run] { return RunTimerManager(run); }},
                   {"priority_queue", [run] { return RunHeap(run); }}},
                  TimeInner);
    }
    RunPaired("Three game-loop phases x 1,000 items vs one loop over the 3,000", 3.0 * kItemsPerPhase * kPhaseFrames,
              "ns/item", {{"GameLoop phases", RunPhases}, {"one loop", RunOneLoop}}, TimeInner);

    // Goals are matched by position: the first std::size(runs) scenarios are the timer ones, so
    // the phases must run after them.
    for (std::size_t i = 0; i < g_order.size(); ++i) {
        PrintScenario(g_order[i]);
        if (i < std::size(runs))
            PrintGoal(g_order[i], "TimerManager", "priority_queue", 1.0,
                      "at or below 1.0 (ours at or ahead of the peer)");
        else
            PrintGoal(g_order[i], "GameLoop phases", "one loop", 1.5, "at most 1.5 (the plain loop is the limit)");
    }
    // A missed goal is only printed; the exit code stays 0.
    std::printf("\nallocations in steady frames (timer updates, phases): %llu  goal 0: %s\n",
                static_cast<unsigned long long>(g_steadyAllocations), g_steadyAllocations == 0 ? "met" : "MISSED");
    return 0;
}
