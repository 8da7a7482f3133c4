// ECS systems against hand-written baselines: a system's flag walk (cache hits, and every entity re-evaluated
// after its flag version moved) against a loop over a std::vector of the same structs with the same flag test
// (the limit); the add step of flag matching over 8 to 64 pending groups, inline against the job path on 1, 2, 4
// and all workers (where the job path wins checks the threshold of 18); the command buffer's playback of 10,000
// component additions against moving the records between two std::vectors.
// Every peer's output sum is checked against the others. Paired, alternating rounds (bench/PairedRuns.h).
//   VOREX_BENCH_ROWS=walk,match,playback   the rows to run (default: all)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/PairedRuns.h"
#include "ecs/EntityCreateContext.h"
#include "ecs/EntityGroup.h"
#include "ecs/TypeID.h"
#include "ecs/UnmanagedChunk.h"
#include "ecs/World.h"
#include "ecs/systems/SystemBase.h"
#include "ecs/systems/SystemCommandBuffer.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/QmDebug.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/threading/JobSystem.h"
#include "platform/threading/ThreadPool.h"

namespace {

namespace NC = framework::Native::core;
using Vorex::Bench::g_lastSeconds;
using Vorex::Bench::g_order;
using Vorex::Bench::PrintScenario;
using Vorex::Bench::RunPaired;
using Vorex::Bench::TimeInner;
using Vorex::Bench::TimeWhole;

// Both flag numbers are below 64, so both bits lie in the first word of Plain::flags. That is why
// VectorWalk tests flags[0] alone.
constexpr int kFlag = 5;
constexpr int kNotFlag = 6;

struct SPos {
    std::int32_t x, y, z;
};
struct SHealth {
    std::int32_t hp;
};
// Every K is a type of its own, so entities that differ only in their mark land in different
// archetypes. That is how Populate spreads a set over several.
template <int K> struct SMark { std::int32_t k; };
constexpr int kMarks = 16;

// The baseline's record: the component and the same two flag words.
struct Plain {
    SPos p;
    std::uint64_t flags[2];
};
struct PlainWithHealth {
    SPos p;
    std::uint64_t flags[2];
    SHealth h;
};

template <int... K> void RegisterTypes(std::integer_sequence<int, K...>) {
    Platform::Reflection::TypeRegistry::EnsureModule("Bench.EcsSystems", [](auto& m) {
        m.template Value<SPos>("Bench.SPos");
        m.template Value<SHealth>("Bench.SHealth");
        (m.template Value<SMark<K>>("Bench.SMark" + std::to_string(K)), ...);
    });
    ECS::TypeID<SPos>::Register();
    ECS::TypeID<SHealth>::Register();
    (ECS::TypeID<SMark<K>>::Register(), ...);
}

// The mark number is known only at run time but the type must be fixed at compile time, so the
// fold compares k with each K in turn and adds the one that matches. With k outside 0 to kMarks -
// 1 nothing is added, and the entity would share an archetype without a mark.
template <int... K> void AddMark(ECS::TempArchetypeChunk& s, int k, std::integer_sequence<int, K...>) {
    ((k == K ? ECS::TypeID<SMark<K>>::AddTo(s, SMark<K>{K}) : void()), ...);
}

// One scratch archetype of the main thread serves CreateEntity, the component adds and
// FinishCreateEntity, so entities are built strictly one after another.
ECS::TempArchetypeChunk& Scratch() {
    return *ECS::EntityCreateContext::mainThreadContext()->tempArchetype();
}

// Sums the x of every entity it is handed: SPos with kFlag, without kNotFlag.
class WalkSystem : public ECS::SystemBase {
public:
    // Update only adds to this. WalkScenario sets it to zero before each measured run, which also
    // drops what the warm-up call left behind.
    std::uint64_t sum = 0;

protected:
    void CreateSystem() override {
        RequireHaveComponent<SPos>();
        RequireHaveFlag(kFlag);
        RequireNotHaveFlag(kNotFlag);
    }
    // The component's offset resolved once per archetype, as a game system over many entities would.
    void OnEntityDataUpdate(ECS::EntityData data) override {
        // The offset belongs to one archetype, so it has to be looked up again whenever the
        // archetype changes. Entities that arrive grouped by archetype cost one lookup per group.
        if (data.Archetype() != m_archetype) {
            m_archetype = data.Archetype();
            m_offset = m_archetype.GetComponentOffset(ECS::TypeID<SPos>::id);
        }
        SPos p;
        std::memcpy(&p, ECS::UnmanagedChunk::ReadComponentPtr(data.chunkPtr(), m_offset), sizeof p);
        sum += static_cast<std::uint32_t>(p.x);
    }

private:
    ECS::ArchetypeChunk m_archetype;
    int m_offset = -1;
};

void RegisterSystems() {
    ECS::RegisterSystemTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("Bench.EcsSystems.Systems", [](auto& m) {
        m.template Class<WalkSystem>("Bench.WalkSystem")
            .template Base<ECS::SystemBase>()
            .template Constructor<WalkSystem>();
    });
}

// Entity i has kFlag when i % 4 != 0 and kNotFlag when i % 8 == 1.
bool HasFlag(int i) {
    return i % 4 != 0;
}
// i % 8 == 1 implies i % 4 == 1, so each entity with kNotFlag also has kFlag and is rejected by
// the second test alone. Of every eight entities, numbers 2, 3, 5, 6 and 7 pass: 6,250 of 10,000.
bool HasNot(int i) {
    return i % 8 == 1;
}

// Creates n entities in order, so made[i] is the entity with x == i, and each archetype holds one
// consecutive run of them. The scenarios index into the result on that basis.
std::vector<ECS::Entity> Populate(ECS::World& world, int n, int archetypes, int capacity) {
    std::vector<ECS::Entity> made;
    made.reserve(n);
    // Rounded up so that i / per stays below the archetype count. For 100,000 entities over 16
    // archetypes per is 6,250, and the last entity gives 99,999 / 6,250 = 15, the highest mark.
    const int per = (n + archetypes - 1) / archetypes;
    for (int i = 0; i < n; ++i) {
        const ECS::Entity e = world.CreateEntity(Scratch());
        ECS::TypeID<SPos>::AddTo(Scratch(), SPos{i, 0, 0});
        if (archetypes > 1)
            AddMark(Scratch(), i / per, std::make_integer_sequence<int, kMarks>{});
        world.FinishCreateEntity(Scratch(), e, capacity, ECS::EntityCreateType::Normal, -1);
        made.push_back(e);
    }
    // Flags are set once all entities exist, through the world's immediate call, so the scenarios
    // start from changed entities that still have to be matched.
    for (int i = 0; i < n; ++i) {
        if (HasFlag(i))
            world.AddFlagTypeNow(made[i], kFlag);
        if (HasNot(i))
            world.AddFlagTypeNow(made[i], kNotFlag);
    }
    world.LoopEnd();
    NC::AllocatorManager::ClearTemp();
    return made;
}

// Applies the same rule as WalkSystem's requirements, with the same unsigned cast of x, so both
// sums must be equal.
std::uint64_t VectorWalk(const std::vector<Plain>& v) {
    std::uint64_t sum = 0;
    for (const Plain& r : v)
        if ((r.flags[0] & (1ull << kFlag)) && !(r.flags[0] & (1ull << kNotFlag)))
            sum += static_cast<std::uint32_t>(r.p.x);
    return sum;
}

void WalkScenario(int n, bool forced) {
    ECS::World world;
    // The system exists before the entities do, and the match job below runs before the first
    // Update, so the walk starts with its flag matches in place.
    auto* system = world.CreateSystem<WalkSystem>();
    world.WorldCreateComplete();
    // At most 65,535 entities per archetype: the larger sets spread over the marker types.
    const int archetypes = n > 60000 ? kMarks : 1;
    const std::vector<ECS::Entity> made = Populate(world, n, archetypes, (n + archetypes - 1) / archetypes);
    world.StartMatchFlagJob();
    world.CompleteMatchFlagJob();
    std::vector<Plain> plain(n);
    for (int i = 0; i < n; ++i)
        plain[i] = Plain{{i, 0, 0}, {(HasFlag(i) ? 1ull << kFlag : 0) | (HasNot(i) ? 1ull << kNotFlag : 0), 0}};
    // Captured by reference and raised by one for each Update, so the warm-up and all measured
    // runs see a time that keeps growing.
    float t = 0;
    system->Update(t += 1); // warm the cache
    const std::string name =
        "flag walk over " + std::to_string(n) + " entities, " + (forced ? "every entity re-evaluated" : "cache hits");
    RunPaired(name, n, "ns/entity",
              {{"ECS system walk",
                [&] {
                    // This loop comes before the clock is read, and TimeInner takes the seconds
                    // left in g_lastSeconds, so its cost stays out of the result.
                    if (forced) // untimed: the flag versions move on, so the cache is stale for all
                        for (int i = 0; i < n; ++i) {
                            const ECS::EntityData d = made[i].TryCorrect();
                            // Only the version moves; the flags stay as they were. The entities
                            // are evaluated again with the same outcome, and the sum still equals
                            // the vector's.
                            d.SetFlagVersion(d.flagVersion() + 1);
                        }
                    system->sum = 0;
                    const auto start = Vorex::Bench::Clock::now();
                    system->Update(t += 1);
                    g_lastSeconds = std::chrono::duration<double>(Vorex::Bench::Clock::now() - start).count();
                    return system->sum;
                }},
               {"std::vector",
                [&] {
                    const auto start = Vorex::Bench::Clock::now();
                    const std::uint64_t sum = VectorWalk(plain);
                    // Forces the sum to be computed before the second clock reading, so the loop
                    // cannot be dropped as unused work.
                    benchmark::DoNotOptimize(sum);
                    g_lastSeconds = std::chrono::duration<double>(Vorex::Bench::Clock::now() - start).count();
                    return sum;
                }}},
              TimeInner);
    world.Dispose();
}

// The add step over `groups` pending groups, each with the same changed entities: 16 archetypes of 256 entities
// in which only the last entity passes, so every entry is looked at.
void MatchScenario(int groups) {
    constexpr int kPer = 256;
    ECS::World world;
    const std::vector<ECS::Entity> made = Populate(world, kMarks * kPer, kMarks, kPer);
    std::vector<ECS::EntityGroup> list;
    std::vector<ECS::FlagFilter> filters;
    // Each group excludes a different component id, which makes its query distinct from the
    // others. Flag numbers run from 40 to 99 and then repeat: with 64 groups, groups 60 to 63
    // share flags 40 to 43 with the first four.
    for (int g = 0; g < groups; ++g) {
        ECS::ComponentType pos;
        pos.id = static_cast<std::uint16_t>(ECS::TypeID<SPos>::id);
        list.push_back(world.GetEntityGroup(pos, ECS::ComponentType::Subtractive(static_cast<std::uint16_t>(560 + g))));
        filters.emplace_back(NC::AllocatorType::Persistent);
        filters.back().AddFlag(40 + g % 60, ECS::FlagFilter::MatchType::And);
        std::uint32_t id = 0;
        // Each group gets exactly one filter here, which is why prepare and listed read entry 0 of
        // the group's lists.
        world.RegisterFlagFilter(list.back(), filters.back(), id);
    }
    std::vector<int> last;
    for (int a = 0; a < kMarks; ++a) {
        last.push_back(made[a * kPer + kPer - 1].Index);
        for (int g = 0; g < groups; ++g)
            world.AddFlagTypeNow(made[a * kPer + kPer - 1], 40 + g % 60);
    }
    // Works off the flag changes made above, so that the measured runs deal with the batch prepare
    // builds by hand.
    world.StartMatchFlagJob();
    world.CompleteMatchFlagJob();
    std::vector<ECS::ArchetypeEntityFlagMap> maps;
    for (int g = 0; g < groups; ++g)
        maps.emplace_back(128, 64);
    // Untimed: the batch as the world builds it, the filter maps emptied and the cache pages cleared.
    auto prepare = [&] {
        for (int g = 0; g < groups; ++g) {
            // Populate put entities a * 256 to a * 256 + 255 into archetype a, so the first of
            // each run is enough to find the archetype's id.
            for (int a = 0; a < kMarks; ++a)
                list[g].RemoveEmptyArchetype(made[a * kPer].TryCorrect().Archetype().id());
            // The entities' flag versions do not change between rounds, so results cached by one
            // round would still look current in the next and spare it the evaluation being
            // measured.
            std::memset(static_cast<void*>(ECS::FlagFilterCache::GetCachePage(list[g].SystemFlagFilterIds()[0])), 0,
                        sizeof(ECS::MatchCache) * ECS::FlagFilterCache::ONE_FLAG_CACHE_SIZE);
            for (const ECS::Entity e : made) {
                const ECS::EntityData d = e.TryCorrect();
                maps[g].Add(static_cast<std::uint16_t>(d.Archetype().id()), d.GetFlagType(), d.Archetype(), e.Index,
                            d.flagVersion());
            }
        }
    };
    // Adds up the matches listed by each group's filter. It is the output compared between peers,
    // so inline and job runs must list equally many.
    auto listed = [&] {
        std::uint64_t n = 0;
        for (const ECS::EntityGroup& g : list)
            n += static_cast<std::uint64_t>(g.MatchedFlagtypes2()[0].Count());
        return n;
    };
    // Runs the groups one after another on the calling thread, passing false where the job path
    // passes true.
    auto inlineRun = [&] {
        prepare();
        const auto start = Vorex::Bench::Clock::now();
        for (int g = 0; g < groups; ++g)
            list[g].MatchFlagAdd(maps[g], false);
        g_lastSeconds = std::chrono::duration<double>(Vorex::Bench::Clock::now() - start).count();
        return listed();
    };
    auto jobRun = [&](int workers) {
        // The worker count is captured by value because the parameter is gone once jobRun returns,
        // while the returned closure runs later. The other captures outlive RunPaired.
        return [&, workers] {
            Platform::ThreadPool::SetWorkerCount(workers);
            Platform::ThreadPool::WorkerCount(); // started before the clock
            prepare();
            // The job gets plain pointers into the two vectors. Neither vector is resized while
            // jobs run, and index i uses only group i and map i, so no two indices share an
            // element.
            ECS::EntityGroup* groupsPtr = list.data();
            ECS::ArchetypeEntityFlagMap* mapsPtr = maps.data();
            const int count = groups;
            const auto start = Vorex::Bench::Clock::now();
            // The measured span covers choosing the batch size, scheduling, the matching itself
            // and the wait in Complete, so the job path carries its full overhead.
            Platform::JobSystem::ScheduleParallelFor(
                count, ECS::ECSJobHelper::BatchSize(count, ECS::ECSJobHelper::jobThreadCount()),
                [groupsPtr, mapsPtr](int i) { groupsPtr[i].MatchFlagAdd(mapsPtr[i], true); })
                .Complete();
            g_lastSeconds = std::chrono::duration<double>(Vorex::Bench::Clock::now() - start).count();
            return listed();
        };
    };
    // hardware_concurrency may return 0 when the number is unknown; the lower bound then gives 2
    // workers.
    const int all = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    RunPaired("flag matching of " + std::to_string(groups) + " pending groups", groups, "ns/group",
              {{"inline", inlineRun},
               {"job, 1 worker", jobRun(1)},
               {"job, 2 workers", jobRun(2)},
               {"job, 4 workers", jobRun(4)},
               {"job, all " + std::to_string(all) + " workers", jobRun(all)}},
              TimeInner);
    // The job peers change a worker count shared by the whole process, so it is not left at their
    // last value for the scenarios that follow.
    Platform::ThreadPool::SetWorkerCount(-1);
    for (auto& m : maps)
        m.Dispose();
    for (auto& f : filters)
        f.Dispose();
    world.Dispose();
}

void PlaybackScenario() {
    constexpr int kAdds = 10000;
    ECS::World world;
    std::vector<ECS::Entity> made;
    std::vector<Plain> from;
    std::vector<PlainWithHealth> to;
    auto ecs = [&] {
        // Every run builds its own 10,000 entities before the clock starts, since the components
        // can be added to a fresh entity only once.
        made = Populate(world, kAdds, 1, kAdds);
        ECS::SystemCommandBuffer& buffer = *ECS::SystemCommandBuffer::mainThreadBuffer();
        const auto start = Vorex::Bench::Clock::now();
        // Recording the commands is measured together with Execute, not the playback alone.
        for (const ECS::Entity e : made)
            buffer.AddUnmanagedComponent(e.Index, SHealth{e.Index});
        buffer.Execute(nullptr);
        g_lastSeconds = std::chrono::duration<double>(Vorex::Bench::Clock::now() - start).count();
        std::uint64_t sum = 0;
        for (const ECS::Entity e : made) {
            SHealth h{};
            ECS::TypeID<SHealth>::TryGet(e.TryCorrect(), h);
            // An entity that received its component adds exactly 1, so the sum is 10,000. If h
            // stays zero for index 7, 0 - 7 + 1 = -6 adds 4,294,967,290 as an unsigned value, and
            // the mismatch shows.
            sum += static_cast<std::uint32_t>(h.hp - e.Index + 1);
        }
        // Removes this run's entities outside the measured span, so the next run populates the
        // same world without the old ones piling up.
        for (const ECS::Entity e : made)
            world.DestroyEntity(e);
        world.LoopEnd();
        world.ExecuteDestroyEntity();
        NC::AllocatorManager::ClearTemp();
        return sum;
    };
    auto vectors = [&] {
        from.clear();
        to.clear();
        for (int i = 0; i < kAdds; ++i)
            from.push_back(Plain{{i, 0, 0}, {0, 0}});
        // Reserved before the clock starts, so no growth of the target is measured. The clear
        // above keeps the capacity of earlier rounds.
        to.reserve(kAdds);
        const auto start = Vorex::Bench::Clock::now();
        // The front record must be copied out before the last one overwrites it, as r refers to
        // that slot. Records leave in the order 0, 9999, 9998 and so on, which does not matter to
        // the sum.
        while (!from.empty()) {
            const Plain& r = from.front();
            to.push_back(PlainWithHealth{r.p, {r.flags[0], r.flags[1]}, SHealth{r.p.x + 1}});
            from.front() = from.back(); // swap-and-pop, as a chunk removal does
            from.pop_back();
        }
        g_lastSeconds = std::chrono::duration<double>(Vorex::Bench::Clock::now() - start).count();
        std::uint64_t sum = 0;
        // hp was set to x + 1, so each record adds 1 and the total is 10,000, as for the command
        // buffer.
        for (const PlainWithHealth& r : to)
            sum += static_cast<std::uint32_t>(r.h.hp - r.p.x);
        return sum;
    };
    RunPaired("playback of 10000 component additions", kAdds, "ns/entity",
              {{"command buffer", ecs}, {"two std::vectors", vectors}}, TimeInner);
    world.Dispose();
}

// A plain substring search: "walk,match" selects two rows, an unset or empty variable selects all,
// and a value that contains none of the names runs nothing.
bool RowWanted(const char* row) {
    const char* env = std::getenv("VOREX_BENCH_ROWS");
    return !env || !*env || std::strstr(env, row) != nullptr;
}

void BM_EcsSystems(benchmark::State& state) {
    for (auto _ : state) {
        // The allocators come up before any type, world or filter is made and go down after the
        // last scenario, each of which disposes its own world first.
        NC::AllocatorManager::Init(512 << 20, 128 << 20, 16 << 20);
        RegisterTypes(std::make_integer_sequence<int, kMarks>{});
        RegisterSystems();
        if (RowWanted("walk"))
            for (int n : {10000, 100000, 1000000}) {
                WalkScenario(n, false);
                WalkScenario(n, true);
            }
        // 18 and 19 lie on either side of the step just past the threshold, so a misplaced limit
        // would show between these two rows.
        if (RowWanted("match"))
            for (int groups : {8, 16, 18, 19, 32, 64})
                MatchScenario(groups);
        if (RowWanted("playback"))
            PlaybackScenario();
        NC::AllocatorManager::Dispose();
        // A fixed placeholder that satisfies manual timing. The time Google Benchmark prints for
        // this entry is therefore no measurement; the real figures come from the paired rounds.
        state.SetIterationTime(1);
    }
}

// One iteration, because a single pass already runs every scenario with its own repeated rounds.
BENCHMARK(BM_EcsSystems)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    VeRaze::QmDebug::SetLevel(VeRaze::QmDebug::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nmachine: %u hardware threads; medians of paired rounds, so load elsewhere mostly cancels out of "
                "the ratios\n",
                std::thread::hardware_concurrency());
    // The branch is picked by the start of the scenario name, and the peers are looked up by name.
    // Renaming either in the scenarios requires the same change here.
    for (const std::string& name : g_order) {
        PrintScenario(name);
        if (name.starts_with("flag walk")) {
            Vorex::Bench::PrintGoal(name, "ECS system walk", "std::vector", 1.5, "within 1.5x of the vector loop");
        } else if (name.starts_with("flag matching")) {
            const auto& s = Vorex::Bench::g_scenarios.at(name);
            // Inline is the starting candidate and only a strictly lower median replaces it, so a
            // tie counts for inline. With medians of 900 inline, 700 on 2 workers and 800 on 4,
            // the 2-worker job is named fastest.
            std::string best = "inline";
            for (const auto& [peer, median] : s.medians)
                if (median < s.medians.at(best))
                    best = peer;
            for (const auto& [peer, median] : s.medians)
                if (peer != "inline")
                    Vorex::Bench::PrintRatio(name, peer, "inline");
            std::printf("  fastest: %s%s\n", best.c_str(), best == "inline" ? "" : " (the job path wins)");
        } else {
            Vorex::Bench::PrintGoal(name, "command buffer", "two std::vectors", 1.5,
                                    "within 1.5x of moving between vectors");
        }
    }
    return 0;
}
