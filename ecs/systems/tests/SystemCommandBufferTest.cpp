// The main-thread command buffer: one buffer per entity, flag-only playbacks, component moves and the chunks
// they empty, refused removals of the last component, and commands for entities gone before playback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ecs/EntityCache.h"
#include "ecs/systems/tests/SystemTestSupport.h"

namespace ECS {
namespace {
using namespace ECS::testing;

class SystemCommandBufferTest : public SystemTest {
protected:
    SystemCommandBuffer& buffer() { return *SystemCommandBuffer::mainThreadBuffer(); }
};

TEST_F(SystemCommandBufferTest, FlagChangesOfOneEntityGiveOneBufferAndMoveNothing) {
    auto* s = world->CreateSystem<FlagSystem>();
    world->WorldCreateComplete();
    const EntityData data = Make(1);
    Match();
    const std::uint8_t* record = data.chunkPtr();
    const int version = data.flagVersion();
    buffer().AddFlag(data.ToEntity(), kSeen);
    buffer().AddFlag(data, 9);
    buffer().AddFlag(Entity(999), kSeen); // never alive: nothing recorded
    EXPECT_EQ(buffer().count(), 1);
    EXPECT_TRUE(data.HasFlag(kSeen)); // at once
    EXPECT_EQ(data.flagVersion(), version + 2);

    buffer().Execute(nullptr);
    EXPECT_EQ(buffer().count(), 0);
    EXPECT_EQ(world->GetEntityByIndex(data.Index()).chunkPtr(), record);
    EXPECT_EQ(world->pendingGroupCount(), 1); // queued once for its one flag group
    Match();
    s->Update(1);
    EXPECT_EQ(s->seen.back(), std::vector<int>{data.Index()});
}

TEST_F(SystemCommandBufferTest, ComponentCommandsMoveTheEntityAndDropTheEmptiedChunk) {
    auto* s = world->CreateSystem<FlagSystem>();
    world->WorldCreateComplete();
    const Entity e = MakeFlagged(1, {kSeen});
    Match();
    const ArchetypeChunk old = e.TryCorrect().Archetype();
    ASSERT_TRUE(s->entityGroupForTick().MatchedFlagtypes2()[0].Contains(old.id()));

    buffer().AddUnmanagedComponent(e.Index, Velocity{1, 2, 3});
    buffer().AddUnmanagedComponent(e.Index, Health{7});
    buffer().RemoveUnmanagedComponent<Health>(e.Index);
    EXPECT_THROW(buffer().AddUnmanagedComponent(e.Index, Velocity{}), std::logic_error);
    EXPECT_EQ(buffer().count(), 1);
    buffer().Execute(nullptr);

    const EntityData moved = e.TryCorrect();
    EXPECT_NE(moved.Archetype(), old);
    EXPECT_EQ(old.entityCount(), 0);
    EXPECT_FALSE(s->entityGroupForTick().MatchedFlagtypes2()[0].Contains(old.id()));
    Velocity v{};
    EXPECT_TRUE(TypeID<Velocity>::TryGet(moved, v));
    EXPECT_EQ(v.z, 3);
    EXPECT_FALSE(moved.HasComponent(TypeID<Health>::id));
    EXPECT_EQ(X(moved), 1);
    EXPECT_TRUE(moved.HasFlag(kSeen));
    Match();
    s->Update(1);
    EXPECT_EQ(s->seen.back(), std::vector<int>{e.Index});
}

TEST_F(SystemCommandBufferTest, RemovingTheLastComponentIsRefusedAndTheOthersPlayBack) {
    const Entity lonely = Make(1).ToEntity();
    const Entity other = Make(2).ToEntity();
    const std::uint8_t* record = lonely.TryCorrect().chunkPtr();
    buffer().RemoveUnmanagedComponent<Position>(lonely.Index);
    buffer().AddUnmanagedComponent(other.Index, Health{3});
    try {
        buffer().Execute(nullptr);
        FAIL() << "refusal expected";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("entity " + std::to_string(lonely.Index)), std::string::npos);
    }
    EXPECT_EQ(lonely.TryCorrect().chunkPtr(), record);
    EXPECT_EQ(X(lonely.TryCorrect()), 1);
    EXPECT_TRUE(other.TryCorrect().HasComponent(TypeID<Health>::id));
    EXPECT_EQ(buffer().count(), 0);
}

TEST_F(SystemCommandBufferTest, CommandsOfAnEntityGoneBeforePlaybackAreDropped) {
    const Entity gone = Make(1).ToEntity();
    buffer().AddUnmanagedComponent(gone.Index, Health{1});
    world->DestroyEntity(gone);
    world->ExecuteDestroyEntity();
    const Entity next = Make(2).ToEntity();
    buffer().Execute(nullptr);
    EXPECT_FALSE(world->Exists(gone));
    EXPECT_FALSE(next.TryCorrect().HasComponent(TypeID<Health>::id));
    EXPECT_EQ(buffer().count(), 0);
}

// Enough entities to grow the buffer's entity table several times, each touched twice, over two playbacks:
// one buffer per entity, and every entity moved with its own component.
TEST_F(SystemCommandBufferTest, ManyEntitiesKeepOneBufferEachAcrossPlaybacks) {
    constexpr int kCount = 700;
    std::vector<Entity> made;
    for (int i = 0; i < kCount; ++i)
        made.push_back(Make(i, false, false, kCount).ToEntity());
    for (int round = 0; round < 2; ++round) {
        for (const Entity e : made)
            buffer().AddFlag(e, kSeen + round);
        for (const Entity e : made) {
            if (round == 0)
                buffer().AddUnmanagedComponent(e.Index, Health{e.Index});
            else
                buffer().RemoveUnmanagedComponent<Health>(e.Index);
        }
        EXPECT_EQ(buffer().count(), kCount);
        buffer().Execute(nullptr);
        EXPECT_EQ(buffer().count(), 0);
        for (int i = 0; i < kCount; ++i) {
            const EntityData data = made[i].TryCorrect();
            Health h{};
            EXPECT_EQ(TypeID<Health>::TryGet(data, h), round == 0);
            EXPECT_EQ(h.hp, round == 0 ? made[i].Index : 0);
            EXPECT_EQ(X(data), i);
            EXPECT_TRUE(data.HasFlag(kSeen + round));
        }
    }
}

// Runs of entities of one archetype with the same commands are played back in a batch: the end state must be
// the one of playing each entity back on its own (a playback per entity), over runs broken by another archetype,
// by other commands, by flag-only entities, by an entity gone before playback and by a refused one, with
// disposing removals, a removed block added again in place, and a tagged component; and a run that empties its
// source chunk while filling its new chunk's array (capacity 10) and going on into records made past it.
TEST_F(SystemCommandBufferTest, BatchedRunsEndAsPlayingEachEntityBackAlone) {
    struct Outcome {
        Located at;
        std::vector<int> types;
        std::vector<float> values; // Position x, Velocity y, Health hp, Marker value, Owned resource; -1: absent
        bool seen = false;
        int version = 0;
        bool operator==(const Outcome&) const = default;
    };
    auto play = [&](bool eachAlone) {
        auto* s = world->CreateSystem<FlagSystem>();
        world->WorldCreateComplete();
        std::vector<Entity> made;
        for (int i = 0; i < 40; ++i)
            made.push_back(Make(i, i >= 16 && i < 24, i >= 24 && i < 32, 8).ToEntity());
        for (int i = 40; i < 53; ++i) // seen by the flag system, so their chunk is in its filter lists
            made.push_back(MakeFlagged(i, {kSeen}, true));
        EndFrame();
        Match();
        const ArchetypeChunk emptied = made[40].TryCorrect().Archetype();
        EXPECT_TRUE(s->entityGroupForTick().MatchedFlagtypes2()[0].Contains(emptied.id()));
        // Gone before playback; its commands are still recorded.
        world->DestroyEntity(made[7]);
        world->ExecuteDestroyEntity();
        int refusals = 0;
        auto step = [&](int i, const std::function<void(int)>& record) {
            record(made[i].Index);
            if (eachAlone) {
                try {
                    buffer().Execute(nullptr);
                } catch (const std::logic_error&) {
                    ++refusals;
                }
            }
        };
        const auto addHealth = [&](int e) { buffer().AddUnmanagedComponent(e, Health{e * 3}); };
        for (int i = 0; i < 12; ++i) // one run, broken by a flag-only entity and the gone one
            step(i, i == 5 ? std::function<void(int)>([&](int) { buffer().AddFlag(made[5], kSeen); })
                           : std::function<void(int)>(addHealth));
        for (int i = 12; i < 16; ++i) // the removed block added again: written in place
            step(i, [&](int e) {
                buffer().RemoveUnmanagedComponent<Position>(e);
                buffer().AddUnmanagedComponent(e, Position{static_cast<float>(e), 1, 1});
                buffer().AddFlag(Entity(e), kSeen);
            });
        for (int i = 16; i < 24; ++i) // another archetype; the run of commands changes half way
            step(i, [&](int e) {
                buffer().AddUnmanagedComponent(e, Marker{e});
                if (i >= 20)
                    buffer().RemoveUnmanagedComponent<Velocity>(e);
            });
        for (int i = 24; i < 32; ++i) // disposing removals
            step(i, [&](int e) {
                buffer().RemoveUnmanagedComponent<Owned>(e);
                addHealth(e);
            });
        step(32, [&](int e) { buffer().RemoveUnmanagedComponent<Position>(e); }); // refused
        for (int i = 33; i < 40; ++i) // the same archetype as the first run: a run of its own again
            step(i, addHealth);
        for (int i = 40; i < 53; ++i) // empties its chunk; 3 of 13 land past the new chunk's array
            step(i, [&](int e) {
                addHealth(e);
                buffer().AddUnmanagedComponent(e, Marker{e});
            });
        if (!eachAlone) {
            try {
                buffer().Execute(nullptr);
            } catch (const std::logic_error&) {
                ++refusals;
            }
        }
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(buffer().count(), 0);
        EXPECT_EQ(emptied.entityCount(), 0);
        EXPECT_FALSE(s->entityGroupForTick().MatchedFlagtypes2()[0].Contains(emptied.id()));
        const ArchetypeChunk grown = made[40].TryCorrect().Archetype();
        EXPECT_EQ(grown.entityCapacity(), 10);
        EXPECT_EQ(grown.delayEntityCount(), 3);
        std::vector<Outcome> out;
        for (const Entity e : made) {
            Outcome o;
            o.at = Locate(e);
            const EntityData d = o.at.data;
            if (o.at.alive) {
                for (int t = 0; t < d.Archetype().feature().Count(); ++t)
                    o.types.push_back(d.Archetype().sortTypes()[t].id);
                std::sort(o.types.begin(), o.types.end());
                Position p{-1, -1, -1};
                Velocity v{-1, -1, -1};
                Health h{-1};
                Marker m{-1};
                Owned w{-1};
                TypeID<Position>::TryGet(d, p);
                TypeID<Velocity>::TryGet(d, v);
                TypeID<Health>::TryGet(d, h);
                TypeID<Marker>::TryGet(d, m);
                TypeID<Owned>::TryGet(d, w);
                o.values = {p.x,
                            p.y,
                            v.y,
                            static_cast<float>(h.hp),
                            static_cast<float>(m.value),
                            static_cast<float>(w.resource)};
                o.seen = d.HasFlag(kSeen);
                o.version = d.flagVersion();
            }
            out.push_back(o);
        }
        Match();
        s->Update(1);
        std::vector<int> seen = s->seen.back();
        for (int& index : seen)
            index -= made[0].Index; // by creation order
        std::sort(seen.begin(), seen.end());
        std::vector<int> disposed = dispose->disposed;
        for (int& resource : disposed)
            resource = -resource - 1;
        out.push_back(Outcome{{}, seen, {}, false, 0});
        out.push_back(Outcome{{}, disposed, {}, false, 0});
        EndFrameKeepsOffsets(made, 40, out); // the merge of the records made past the array keeps every offset
        return out;
    };
    const std::vector<Outcome> batched = ExpectSameAsEachAlone(play);
    EXPECT_FALSE(batched[7].at.alive);
    EXPECT_NE(batched[0].values[3], -1);                     // Health added
    EXPECT_EQ(batched[32].types.size(), 1u);                 // refused: only its Position
    EXPECT_EQ(batched[20].values[2], -1);                    // Velocity removed
    EXPECT_EQ(batched[batched.size() - 1].types.size(), 8u); // every Owned disposed once
}

} // namespace
} // namespace ECS

namespace ECS {
namespace {
using namespace ECS::testing;

// A system changing components of the entities it walks: the changes land at the playback after its update.
class GrowSystem : public FlagSystem {
protected:
    void OnEntityDataUpdate(EntityData data) override {
        FlagSystem::OnEntityDataUpdate(data);
        bool exsit = false;
        const Position p = GetUnmanagedComponent<Position>(data, exsit);
        if (exsit && !HasComponent<Health>(data))
            AddUnmanagedComponent(data.ToEntity(), Health{static_cast<std::int32_t>(p.x)});
    }
};

using SystemComponentTest = SystemTest;

TEST_F(SystemComponentTest, ComponentChangesOfAWalkLandAtTheNextPlayback) {
    Platform::Reflection::TypeRegistry::EnsureModule("EcsTest.GrowSystem", [](Platform::Reflection::ModuleBuilder& m) {
        m.Class<GrowSystem>("EcsTest.GrowSystem").Base<FlagSystem>().Constructor<GrowSystem>();
    });
    auto* s = world->CreateSystem<GrowSystem>();
    const Entity a = MakeFlagged(4, {kSeen}), b = MakeFlagged(5, {kSeen});
    Match();
    s->Update(1);
    ASSERT_EQ(s->seen.back().size(), 2u);
    Health h{};
    EXPECT_TRUE(TypeID<Health>::TryGet(a.TryCorrect(), h));
    EXPECT_EQ(h.hp, 4);
    EXPECT_TRUE(TypeID<Health>::TryGet(b.TryCorrect(), h));
    EXPECT_EQ(h.hp, 5);
    // The moved entities are matched again: the next walks see them in their new chunk, once each.
    Match();
    s->Update(2);
    EXPECT_EQ(std::set<int>(s->seen.back().begin(), s->seen.back().end()), (std::set<int>{a.Index, b.Index}));
    EXPECT_EQ(s->seen.back().size(), 2u);
    int len = -1;
    EXPECT_EQ(s->entityGroupForTick().GetAllMatchChunkTemp(len).Length(), 2);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(
        world->GetEntityGroup(ComponentType::Subtractive(TypeID<Position>::id)).GetAllMatchChunkTemp(len).Length(), 0);
    EXPECT_EQ(len, 0);
}

} // namespace
} // namespace ECS
