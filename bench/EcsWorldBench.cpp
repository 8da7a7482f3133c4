// The ECS core against hand-written baselines (no ECS library is packaged for the platform): walking an
// archetype's entities touching two components against a loop over a std::vector of the same structs (the
// limit) and std::unordered_map; entity create/destroy frames against std::unordered_map insert/erase and
// std::vector push-back with swap-and-pop, with the native allocations of a steady frame and, as the row's
// floor, the world's own lookup-map and despawn-set work of those frames alone; lookups through the
// entity cache (sequential, random, recent) against a flat array and std::unordered_map, with the cache's hit
// rate and the world's lookup map alone (where every miss ends); the 640-bit archetype filter test against
// std::bitset<640>. Every peer's output sum is checked against the others. Paired, alternating rounds
// (bench/PairedRuns.h).
#include <benchmark/benchmark.h>

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/PairedRuns.h"
#include "ecs/ArchetypeFeature.h"
#include "ecs/EntityCache.h"
#include "ecs/EntityCreateContext.h"
#include "ecs/TypeID.h"
#include "ecs/UnmanagedChunk.h"
#include "ecs/World.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"
#include "native/core/memory/AllocRecorder.h"
#include "native/core/memory/AllocRecorderTemp.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/QmDebug.h"
#include "platform/reflection/TypeRegistry.h"

namespace {

namespace NC = framework::Native::core;
using Vorex::Bench::g_order;
using Vorex::Bench::g_scenarios;
using Vorex::Bench::PrintRatio;
using Vorex::Bench::PrintScenario;
using Vorex::Bench::RunPaired;
using Vorex::Bench::TimeWhole;

// Plain 32-bit fields with no pointers, so WalkWorld can copy a whole value in and out of the raw
// record bytes with memcpy.
struct BPos {
    std::int32_t x, y, z;
};
struct BVel {
    std::int32_t x, y, z;
};
// The layout the vector and map peers walk: position and velocity side by side, the same two
// components an entity carries in the world.
struct Both {
    BPos p;
    BVel v;
};
// Each K makes a distinct component type, so adding a different BMark to otherwise equal entities
// puts them in different archetypes.
template <int K> struct BMark { std::int32_t k; };
// Upper bound for the `archetypes` argument of Populate: AddMark adds nothing for an index of 16
// or more, and such entities would then all share the unmarked set.
constexpr int kMarks = 16;

// Must run before the first Populate, because building entities and WalkWorld both go through
// TypeID of these types. The folds over K repeat each step for every marker type.
template <int... K> void RegisterTypes(std::integer_sequence<int, K...>) {
    Platform::Reflection::TypeRegistry::EnsureModule("Bench.Ecs", [](auto& m) {
        m.template Value<BPos>("Bench.BPos");
        m.template Value<BVel>("Bench.BVel");
        (m.template Value<BMark<K>>("Bench.BMark" + std::to_string(K)), ...);
    });
    ECS::TypeID<BPos>::Register();
    ECS::TypeID<BVel>::Register();
    (ECS::TypeID<BMark<K>>::Register(), ...);
}

// Turns the runtime index `k` into a compile-time type: the fold compares k with each K and only
// the equal one adds its component. With k = 3 only BMark<3>{3} is added; with k outside the
// sequence nothing is.
template <int... K> void AddMark(ECS::TempArchetypeChunk& s, int k, std::integer_sequence<int, K...>) {
    ((k == K ? ECS::TypeID<BMark<K>>::AddTo(s, BMark<K>{K}) : void()), ...);
}

// The one scratch archetype of the main thread's context. An entity's components are gathered here
// between CreateEntity and FinishCreateEntity, so two entities can't be built at the same time and
// the calls belong on the main thread.
ECS::TempArchetypeChunk& Scratch() {
    return *ECS::EntityCreateContext::mainThreadContext()->tempArchetype();
}

// The coordinates of entity i add up to 6i, which makes sums easy to check by hand. At i = 999999
// the largest, z, is 2999997, far inside 32 bits.
BPos PosOf(int i) {
    return BPos{i, i * 2, i * 3};
}
// Small steps that differ between neighbours, so positions grow slowly over repeated rounds: i =
// 13 gives {1, 5, -1}.
BVel VelOf(int i) {
    return BVel{1, i & 7, -(i & 3)};
}

// `n` entities with both components, spread over `archetypes` component sets (one marker type each).
void Populate(ECS::World& world, int n, int archetypes) {
    // Rounded up so that i / per stays below `archetypes`. Ten entities over 4 sets give per = 3
    // and groups of 3, 3, 3 and 1; a million over 16 give 62500 each and a last index of 999999 /
    // 62500 = 15.
    const int per = (n + archetypes - 1) / archetypes;
    for (int i = 0; i < n; ++i) {
        // The order is fixed: open the entity, add its components to the scratch archetype, then
        // finish it from that same scratch.
        const ECS::Entity e = world.CreateEntity(Scratch());
        ECS::TypeID<BPos>::AddTo(Scratch(), PosOf(i));
        ECS::TypeID<BVel>::AddTo(Scratch(), VelOf(i));
        // With a single archetype no marker is added, so the record holds just the two components
        // that the walk touches.
        if (archetypes > 1)
            AddMark(Scratch(), i / per, std::make_integer_sequence<int, kMarks>{});
        world.FinishCreateEntity(Scratch(), e, per, ECS::EntityCreateType::Normal, -1);
    }
    world.LoopEnd();
}

// The detour through uint32 zero-extends a negative total instead of sign-extending it: -1 counts
// as 4294967295. Every peer uses this function and unsigned addition wraps, so equal positions
// give equal sums in whatever order they are visited.
std::uint64_t Sum(const BPos& p) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x + p.y + p.z));
}

// The walk of the world's archetypes that hold both components: offsets resolved once per archetype, then a
// strided pass over the record array.
std::uint64_t WalkWorld(ECS::World& world) {
    // Ids are read once per walk; the byte offsets they lead to differ between archetypes and are
    // looked up again for each one.
    const int posId = ECS::TypeID<BPos>::id, velId = ECS::TypeID<BVel>::id;
    std::uint64_t sum = 0;
    for (int a = 0; a < world.archetypeCount(); ++a) {
        const ECS::ArchetypeChunk chunk = world.archetypeAt(a);
        // A negative offset means the archetype lacks that component, and the whole archetype is
        // skipped.
        const int op = chunk.GetComponentOffset(posId), ov = chunk.GetComponentOffset(velId);
        if (op < 0 || ov < 0)
            continue;
        // The distance from one entity's record to the next. It covers the full record, so a
        // marker component widens the step without changing the loop.
        const int stride = chunk.unmanagedChunkSize();
        std::uint8_t* p = chunk.records() + ECS::UnmanagedChunk::COMPONENT_HEADER + op + 8;
        const std::uint8_t* v = chunk.records() + ECS::UnmanagedChunk::COMPONENT_HEADER + ov + 8;
        const int n = chunk.entityCount();
        for (int i = 0; i < n; ++i, p += stride, v += stride) {
            // The fields are copied through locals because the records are raw bytes: memcpy needs
            // no alignment and breaks no aliasing rule, and at this small fixed size compilers
            // usually reduce it to plain loads and stores.
            BPos pos;
            BVel vel;
            std::memcpy(&pos, p, sizeof pos);
            std::memcpy(&vel, v, sizeof vel);
            pos.x += vel.x;
            pos.y += vel.y;
            pos.z += vel.z;
            // Only the position is written back. The change persists into the next round, so the
            // sums grow from round to round and peers agree only after the same number of walks
            // over the same starting values.
            std::memcpy(p, &pos, sizeof pos);
            sum += Sum(pos);
        }
    }
    return sum;
}

void WalkScenario(int n, int archetypes) {
    ECS::World world;
    Populate(world, n, archetypes);
    std::vector<Both> vector;
    std::unordered_map<int, Both> map;
    // Both peers start from the same PosOf and VelOf values as the world. The map's keys start at
    // 1, but the walk never looks them up.
    for (int i = 0; i < n; ++i) {
        vector.push_back({PosOf(i), VelOf(i)});
        map.emplace(i + 1, Both{PosOf(i), VelOf(i)});
    }
    const std::string name = "walk " + std::to_string(n) + " entities in " + std::to_string(archetypes) +
                             (archetypes == 1 ? " archetype" : " archetypes");
    // The second argument is the number of entities one call of each lambda handles, which is what
    // the ns/entity figure is based on. The lambdas capture by reference and keep changing the
    // same containers.
    RunPaired(name, n, "ns/entity",
              {{"ECS chunk walk", [&] { return WalkWorld(world); }},
               {"std::vector",
                [&] {
                    std::uint64_t sum = 0;
                    for (Both& b : vector) {
                        b.p.x += b.v.x;
                        b.p.y += b.v.y;
                        b.p.z += b.v.z;
                        sum += Sum(b.p);
                    }
                    return sum;
                }},
               {"std::unordered_map",
                [&] {
                    std::uint64_t sum = 0;
                    for (auto& [key, b] : map) {
                        b.p.x += b.v.x;
                        b.p.y += b.v.y;
                        b.p.z += b.v.z;
                        sum += Sum(b.p);
                    }
                    return sum;
                }}},
              TimeWhole);
    // Every peer walks its entities once per round in its own order: the sums agree whatever the order.
    world.Dispose();
}

// One timed call covers kChurnFrames frames, 1000 * 20 = 20000 entities, and each peer returns
// exactly that number as its sum.
constexpr int kChurn = 1000;
constexpr int kChurnFrames = 20;
// Set by ChurnScenario and printed by main. The -1 stands for "not measured" and can't pass the
// goal's test for zero.
int g_steadyTempBlocks = -1, g_steadyLiveChange = 0;
// Serves both as the peer's label in RunPaired and as the name main asks for in PrintRatio;
// sharing the constant keeps the two equal.
constexpr const char* kStatedWork = "lookup map and despawn set alone";
// Every miss of the cache ends in the world's lookup map: that lookup alone, the cache left out.
constexpr const char* kLookupMapAlone = "lookup map alone";

// One frame of the game: kChurn entities made and destroyed, LoopEnd, the destruction pass, the host's reset.
std::uint64_t ChurnFrame(ECS::World& world, std::vector<ECS::Entity>& made) {
    // clear() keeps the vector's capacity, so after the caller's reserve the bookkeeping adds no
    // heap allocation to the measured frame.
    made.clear();
    for (int k = 0; k < kChurn; ++k) {
        const ECS::Entity e = world.CreateEntity(Scratch());
        ECS::TypeID<BPos>::AddTo(Scratch(), PosOf(k));
        world.FinishCreateEntity(Scratch(), e, kChurn, ECS::EntityCreateType::Normal, -1);
        made.push_back(e);
    }
    // Destruction is requested in creation order, oldest first, which is the order the other peers
    // of the churn row imitate.
    for (const ECS::Entity e : made)
        world.DestroyEntity(e);
    // The temporary allocator is not reset in here. Callers run ClearTemp after the frame, which
    // lets ChurnScenario read the frame's temporary block count first.
    world.LoopEnd();
    world.ExecuteDestroyEntity();
    return static_cast<std::uint64_t>(made.size());
}

void ChurnScenario() {
    ECS::World world;
    std::vector<ECS::Entity> made;
    made.reserve(kChurn);
    ChurnFrame(world, made); // the chunk reaches its steady capacity
    // Drops what the warm-up frame left, so that the count read below belongs to the second frame
    // alone.
    NC::AllocatorManager::ClearTemp();
    const int live = NC::AllocatorManager::recorder().Count();
    ChurnFrame(world, made);
    // Has to be read before the ClearTemp two lines down, which would wipe the blocks being
    // counted.
    g_steadyTempBlocks = NC::AllocatorManager::tempRecorder().count();
    // Positive when the frame left more persistent blocks than it found, negative when it left
    // fewer.
    g_steadyLiveChange = NC::AllocatorManager::recorder().Count() - live;
    NC::AllocatorManager::ClearTemp();
    std::unordered_map<int, BPos> map;
    std::vector<BPos> vector;
    vector.reserve(kChurn);
    // Never reset between frames or rounds, so no key is used twice: the first frame takes 1 to
    // 1000, the second 1001 to 2000.
    int next = 1;
    // The world's own lookup-map and despawn-set work of the same frames, and nothing else: each entity is
    // entered, queued, re-entered as the entity moved into a freed slot (the queue destroys the first each
    // time) and removed; the set is emptied once a frame. A floor for the row, since the world must do this.
    NC::NativeHashMap<std::int32_t, ECS::EntityLookupData> lookup(512, NC::AllocatorType::Persistent);
    // Like the lookup map above, this is a persistent native container with no owner to release
    // it, hence the explicit Dispose calls at the end.
    NC::NativeHashSet<std::int32_t> despawn(128, NC::AllocatorType::Persistent);
    int nextStated = 1;
    RunPaired("create and destroy " + std::to_string(kChurn) + " entities a frame", kChurn * kChurnFrames, "ns/entity",
              {{"ECS world",
                [&] {
                    std::uint64_t n = 0;
                    for (int f = 0; f < kChurnFrames; ++f) {
                        n += ChurnFrame(world, made);
                        // The reset is part of the timed work, since a real frame pays for it too.
                        NC::AllocatorManager::ClearTemp();
                    }
                    return n;
                }},
               {"std::unordered_map",
                [&] {
                    std::uint64_t n = 0;
                    for (int f = 0; f < kChurnFrames; ++f) {
                        // Keeps the frame's first key, because `next` has moved on by kChurn when
                        // the erase loop starts. Each erase returns 1, so n rises by 1000 a frame.
                        const int first = next;
                        for (int k = 0; k < kChurn; ++k)
                            map.emplace(next++, PosOf(k));
                        for (int k = 0; k < kChurn; ++k)
                            n += map.erase(first + k);
                    }
                    return n;
                }},
               {kStatedWork,
                [&] {
                    std::uint64_t n = 0;
                    for (int f = 0; f < kChurnFrames; ++f) {
                        const int first = nextStated;
                        for (int k = 0; k < kChurn; ++k) {
                            lookup[nextStated] = ECS::EntityLookupData{ECS::ArchetypeChunk::Null, k};
                            despawn.Add(nextStated++);
                        }
                        for (int k = 0; k < kChurn; ++k) {
                            // True for k = 0 to 499. At k = 0 the entity first + 999 is
                            // re-entered, at k = 499 it is first + 500, and from k = 500 on
                            // nothing moves. The re-entered key is always above the one being
                            // removed, so a removed key never comes back and every Remove finds
                            // its entry.
                            if (k < kChurn - 1 - k) // the last entity moves into the freed slot while it is not the one
                                lookup[nextStated - 1 - k] = ECS::EntityLookupData{ECS::ArchetypeChunk::Null, 0};
                            n += lookup.Remove(first + k);
                        }
                        despawn.Clear();
                    }
                    return n;
                }},
               {"std::vector swap-and-pop",
                [&] {
                    std::uint64_t n = 0;
                    for (int f = 0; f < kChurnFrames; ++f) {
                        for (int k = 0; k < kChurn; ++k)
                            vector.push_back(PosOf(k));
                        while (!vector.empty()) { // the first each time, as the queue destroys them
                            // With one element left this assigns it to itself and the pop empties
                            // the vector, so the loop runs 1000 times a frame.
                            vector[0] = vector.back();
                            vector.pop_back();
                            ++n;
                        }
                    }
                    return n;
                }}},
              TimeWhole);
    lookup.Dispose();
    despawn.Dispose();
    world.Dispose();
}

// The tables and queries below rely on the fresh world's entity indices running from 1 to this
// number.
constexpr int kLookupEntities = 60000;
constexpr int kLookups = 600000;
constexpr int kRecent = 256;
// Indexed by query pattern in the order sequential, random, recent. main reads the entries back in
// that same order.
double g_hitRate[3] = {};

void LookupScenarios() {
    ECS::World world;
    Populate(world, kLookupEntities, 1);
    struct Location {
        const void* chunk;
        std::int32_t offset;
    };
    // One element longer than the entity count so that an entity's index is used directly; element
    // 0 is never queried.
    std::vector<Location> flat(kLookupEntities + 1);
    std::unordered_map<int, Location> map;
    for (int i = 1; i <= kLookupEntities; ++i) {
        int offset = -1;
        // The reference locations come from the cache's own answers, so the flat array and the map
        // hold the offsets the cache is expected to return.
        const ECS::EntityData d = ECS::EntityCache::FindEntityData(i, offset);
        flat[i] = {d.Archetype()._buffer, offset};
        map.emplace(i, flat[i]);
    }
    // A fixed seed gives the same queries on every run, and building them up front keeps the
    // generator out of the timed loops.
    std::mt19937 rng(7);
    std::vector<int> sequential(kLookups), random(kLookups), recent(kLookups);
    for (int q = 0; q < kLookups; ++q) {
        // Ten full passes over the entities in index order, 600000 / 60000.
        sequential[q] = 1 + q % kLookupEntities;
        random[q] = 1 + static_cast<int>(rng() % kLookupEntities);
        // 97 is odd, so multiplying modulo 256 only reorders the 256 values and none repeats
        // within a cycle. Queries 0 to 3 give 1, 20468, 40935 and 7386; the largest possible is
        // 255 * 211 + 1 = 53806, still a valid entity.
        recent[q] = 1 + ((q % kRecent) * 97 % kRecent) * 211; // a working set of 256 spread out
    }
    const char* names[] = {"sequential", "random", "recent"};
    const std::vector<int>* queries[] = {&sequential, &random, &recent};
    for (int s = 0; s < 3; ++s) {
        const std::vector<int>& qs = *queries[s];
        // The hit rate of one pass, warmed by a pass before it as the timed rounds are.
        for (int pass = 0; pass < 2; ++pass) {
            int hits = 0;
            for (int i : qs) {
                // The slot is inspected before the lookup, because the lookup itself may put
                // entity i there and every query would then count as a hit.
                hits += ECS::EntityCache::GetSlot(i)->entityIndex == i;
                int offset = -1;
                ECS::EntityCache::FindEntityData(i, offset);
            }
            // The second pass overwrites the first one's figure, so only the warmed rate is kept.
            g_hitRate[s] = static_cast<double>(hits) / kLookups;
        }
        RunPaired(std::string("lookup ") + names[s] + " of " + std::to_string(kLookupEntities) + " entities", kLookups,
                  "ns/lookup",
                  {{"EntityCache",
                    [&] {
                        std::uint64_t sum = 0;
                        for (int i : qs) {
                            int offset = -1;
                            ECS::EntityCache::FindEntityData(i, offset);
                            // An offset left at -1 would add 2^64 - 1 here, so a failed lookup
                            // shows up as a sum that differs from the other peers.
                            sum += static_cast<std::uint64_t>(offset);
                        }
                        return sum;
                    }},
                   {kLookupMapAlone,
                    [&] {
                        std::uint64_t sum = 0;
                        for (int i : qs) {
                            int offset = -1;
                            ECS::ArchetypeChunk archetype;
                            ECS::ArchetypeChunk::GetEntityData(i, offset, archetype);
                            sum += static_cast<std::uint64_t>(offset);
                        }
                        return sum;
                    }},
                   {"flat array",
                    [&] {
                        std::uint64_t sum = 0;
                        for (int i : qs)
                            sum += static_cast<std::uint64_t>(flat[i].offset);
                        return sum;
                    }},
                   {"std::unordered_map",
                    [&] {
                        // The iterator is used without a test against end(): every query lies in 1
                        // to kLookupEntities, and all of those keys were entered above.
                        std::uint64_t sum = 0;
                        for (int i : qs)
                            sum += static_cast<std::uint64_t>(map.find(i)->second.offset);
                        return sum;
                    }}},
                  TimeWhole);
    }
    world.Dispose();
}

constexpr int kFeatures = 64;
// A multiple of kFeatures, so each component set is tested equally often: 2000000 / 64 = 31250
// times.
constexpr int kFilterTests = 2000000;

void FilterScenario() {
    std::mt19937 rng(11);
    std::vector<ECS::ArchetypeFeature> features;
    std::vector<std::bitset<640>> bitsets(kFeatures);
    for (int f = 0; f < kFeatures; ++f) {
        features.emplace_back(NC::AllocatorType::Persistent);
        // Both forms receive the same ids. Draws can repeat, so a set may hold fewer than twelve,
        // and the modulo keeps ids in 0 to 639, the range std::bitset::set accepts.
        for (int b = 0; b < 12; ++b) {
            const int id = static_cast<int>(rng() % 640);
            features[f].AddComponentType(id);
            bitsets[f].set(id);
        }
        // Sets with an odd index can match only if the random draws happened to include both 5 and
        // 500. Even ones match unless 77 was drawn.
        if (f % 2 == 0) { // half hold both required types
            features[f].AddComponentType(5);
            features[f].AddComponentType(500);
            bitsets[f].set(5).set(500);
        }
    }
    ECS::ArchetypeFilter filter(10, NC::AllocatorType::Persistent);
    std::bitset<640> all, none;
    // The filter asks for 5 and 500 and rejects 77. The bitsets `all` and `none` state the same
    // rule, and the two must be changed together or the match counts will differ.
    ECS::ComponentType t;
    t.id = 5;
    filter.Add(t);
    t.id = 500;
    filter.Add(t);
    filter.Add(ECS::ComponentType::Subtractive(77));
    all.set(5).set(500);
    none.set(77);
    RunPaired("filter test of 640-bit component sets", kFilterTests, "ns/test",
              {{"ArchetypeFilter",
                [&] {
                    std::uint64_t matches = 0;
                    for (int i = 0; i < kFilterTests; ++i)
                        matches += filter.MatchArchetype(features[i % kFeatures]);
                    return matches;
                }},
               {"std::bitset<640>",
                [&] {
                    std::uint64_t matches = 0;
                    for (int i = 0; i < kFilterTests; ++i) {
                        const std::bitset<640>& f = bitsets[i % kFeatures];
                        // Counts 1 when no excluded bit is present and all required bits are. A
                        // set with 5, 77 and 500 passes the second half but fails the first, so it
                        // adds 0.
                        matches += (f & none).none() && (f & all) == all;
                    }
                    return matches;
                }}},
              TimeWhole);
    // Filter and features own persistent native memory, so they are released here, while the
    // allocator that BM_Ecs set up still exists.
    filter.Dispose();
    for (auto& f : features)
        f.Dispose();
}

void BM_Ecs(benchmark::State& state) {
    for (auto _ : state) {
        // The allocator comes first and goes last: the worlds, native containers and filters of
        // every scenario live and are disposed between Init and Dispose.
        NC::AllocatorManager::Init(256 << 20, 64 << 20, 16 << 20);
        RegisterTypes(std::make_integer_sequence<int, kMarks>{});
        WalkScenario(10000, 1);
        WalkScenario(60000, 1);
        // The only walk that uses the marker types: 62500 entities in each of 16 archetypes.
        WalkScenario(1000000, kMarks);
        ChurnScenario();
        LookupScenarios();
        FilterScenario();
        NC::AllocatorManager::Dispose();
        // A placeholder that satisfies UseManualTime. The real measurements are those RunPaired
        // takes, and main prints them after the run.
        state.SetIterationTime(1);
    }
}

// A single iteration, because one call already runs all scenarios with their own repeated rounds.
BENCHMARK(BM_Ecs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Goal(const std::string& scenario, const std::string& ours, const std::string& peer, double goal,
          const char* text) {
    Vorex::Bench::PrintGoal(scenario, ours, peer, goal, text);
}

} // namespace

int main(int argc, char** argv) {
    VeRaze::QmDebug::SetLevel(VeRaze::QmDebug::LogLevel::Error); // heap growth warnings are expected here
    benchmark::Initialize(&argc, argv);
    // The scenarios run inside this call, so the results can only be printed afterwards. If a
    // command-line filter leaves BM_Ecs out, there are no scenarios to report.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nmachine: %u hardware threads; medians of paired rounds, so load elsewhere mostly cancels out of "
                "the ratios\n",
                std::thread::hardware_concurrency());
    // Advances once per lookup scenario, which pairs each row with its g_hitRate entry as long as
    // g_order keeps the order in which they ran.
    int lookup = 0;
    for (const std::string& name : g_order) {
        PrintScenario(name);
        // The prefix of the name given to RunPaired selects the goals. A name that starts with
        // none of the three prefixes falls through to the filter test's goal, so a new kind of
        // scenario needs its own branch.
        if (name.starts_with("walk")) {
            Goal(name, "ECS chunk walk", "std::vector", 1.5, "within 1.5x of the vector loop");
            Goal(name, "ECS chunk walk", "std::unordered_map", 1.0, "at or ahead");
        } else if (name.starts_with("create")) {
            Goal(name, "ECS world", "std::unordered_map", 1.0, "faster than std::unordered_map insert/erase");
            PrintRatio(name, "ECS world", "std::vector swap-and-pop");
            PrintRatio(name, "ECS world", kStatedWork);
            PrintRatio(name, kStatedWork, "std::unordered_map");
            // The goal is met only when both counts are exactly zero; a drop in live blocks counts
            // as a miss as well.
            std::printf("  native allocations in a steady frame: %d temporary blocks, %+d live blocks (goal 0: %s)\n",
                        g_steadyTempBlocks, g_steadyLiveChange,
                        g_steadyTempBlocks == 0 && g_steadyLiveChange == 0 ? "met" : "MISSED");
        } else if (name.starts_with("lookup")) {
            std::printf("  cache hit rate %.1f%%\n", 100.0 * g_hitRate[lookup++]);
            Goal(name, "EntityCache", "flat array", 1.5, "within 1.5x of the flat array");
            Goal(name, "EntityCache", "std::unordered_map", 1.0, "at or ahead");
            PrintRatio(name, "EntityCache", kLookupMapAlone);
            PrintRatio(name, kLookupMapAlone, "std::unordered_map");
        } else {
            Goal(name, "ArchetypeFilter", "std::bitset<640>", 1.0, "at or ahead");
        }
    }
    // The exit status doesn't depend on the goals; a missed one is visible only in the printed
    // text.
    return 0;
}
