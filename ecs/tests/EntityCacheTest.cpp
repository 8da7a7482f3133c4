// The lookup cache: shared slots, verification against the record, a second thread's own slot; handles and
// creation contexts.
#include <gtest/gtest.h>

#include <thread>

#include "ecs/EntityCache.h"
#include "ecs/UnmanagedChunk.h"
#include "ecs/tests/EcsTestSupport.h"

namespace ECS {
namespace {
namespace NC = framework::Native::core;
using namespace ECS::testing;

using EntityCacheTest = EcsTest;

constexpr int kSlotPeriod = EntityCache::WAY * EntityCache::LINE_COUNT * EntityCache::LINE_SLOT_COUNT; // 4,224

TEST_F(EntityCacheTest, IndicesSharingASlotEvictEachOtherAndAreAlwaysFound) {
    for (int i = 1; i <= 1 + kSlotPeriod; ++i)
        Make(i);
    EndFrame();
    const Entity one(1), other(1 + kSlotPeriod);
    EXPECT_EQ(EntityCache::GetSlot(1), EntityCache::GetSlot(1 + kSlotPeriod));
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(X(one.TryCorrect()), 1.0f);
        EXPECT_EQ(EntityCache::GetSlot(1)->entityIndex, 1);
        EXPECT_EQ(X(other.TryCorrect()), static_cast<float>(1 + kSlotPeriod));
        EXPECT_EQ(EntityCache::GetSlot(1)->entityIndex, 1 + kSlotPeriod);
    }
}

TEST_F(EntityCacheTest, AStaleSlotNeverFindsADestroyedEntity) {
    const Entity a = Make(1).ToEntity();
    const Entity b = Make(2).ToEntity();
    int offsetA = -1;
    const ArchetypeChunk chunk = a.TryCorrect(offsetA).Archetype();
    world->DestroyEntity(a);
    world->DestroyEntity(b);
    world->ExecuteDestroyEntity();
    // The slot is made to name the old archetype and offset again, as a stale one would.
    EntityCache::AddEntityToCache(a.Index, chunk, offsetA);
    EXPECT_TRUE(a.IsNull());
    EXPECT_TRUE(world->GetEntityByIndex(a.Index).IsNull());
    EXPECT_EQ(EntityCache::FindEntityOffset(b.Index), -1);
    // A record now at the stale offset belongs to another entity: not found either.
    const Entity c = Make(3).ToEntity();
    EntityCache::AddEntityToCache(a.Index, chunk, 0);
    EXPECT_TRUE(a.IsNull());
    EXPECT_FALSE(c.IsNull());
    EntityCache::enable = false;
    EXPECT_EQ(X(c.TryCorrect()), 3.0f);
    EXPECT_TRUE(a.IsNull());
    EntityCache::enable = true;
}

TEST_F(EntityCacheTest, ASecondThreadUsesAndRepairsOnlyItsOwnSlot) {
    const Entity a = Make(1).ToEntity();
    Make(2);
    // The shared slot of `a` names another offset: the worker misses there, looks `a` up and keeps it in its
    // own slot, never in the shared one.
    EntityCache::LineSlot* shared = EntityCache::GetSlot(a.Index);
    *shared = EntityCache::LineSlot{a.Index, 1, a.TryCorrect().Archetype()};
    const EntityCache::LineSlot before = *shared;
    EntityCache::LineSlot seen{};
    float x = -1;
    std::thread worker([&] {
        x = X(a.TryCorrect());
        seen = EntityCache::ThreadSlot();
        // Broken on purpose, then repaired by the next lookup.
        EntityCache::ThreadSlot().entityOffset = 1;
        x += X(a.TryCorrect());
    });
    worker.join();
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(seen.entityIndex, a.Index);
    EXPECT_EQ(seen.entityOffset, 0);
    EXPECT_EQ(shared->entityOffset, before.entityOffset);
    EXPECT_EQ(EntityCache::ThreadSlot().entityIndex, 0); // the main thread's own slot was never used
}

TEST_F(EntityCacheTest, HandlesAndContexts) {
    EXPECT_TRUE(Entity(0).IsNull());
    EXPECT_TRUE(Entity::Null == nullptr);
    int offset = 7;
    EXPECT_TRUE(Entity(0).TryCorrect(offset).IsNull());
    EXPECT_EQ(offset, -1);
    EXPECT_TRUE(Entity(5, 1) == Entity(5, 2));
    EXPECT_EQ(world->CreateEntity(scratch()).version, -1);

    EntityCreateContext* context = EntityCreateContext::mainThreadContext();
    context->PutValue(1, true);
    context->PutValue(2, std::int64_t{-3});
    EXPECT_EQ(context->GetInt(1), 1);
    EXPECT_EQ(context->GetInt(9), 0);
    EXPECT_EQ(context->GetLong(2), -3);
    EXPECT_THROW(context->PutValue(1, false), std::runtime_error);
    context->Clear();
    EXPECT_FALSE(context->GetBool(1));
    try {
        EntityCreateContext::CreateJobThreadContext(world.get(), -1);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "job index can not be -1");
    }
    int workerIndex = 0;
    std::thread worker([&] {
        EntityCreateContext::CreateJobThreadContext(world.get(), 3);
        workerIndex = EntityCreateContext::currentThreadId();
    });
    worker.join();
    EXPECT_EQ(workerIndex, 3);
    EXPECT_EQ(EntityCreateContext::currentThreadId(), -1);
}

} // namespace
} // namespace ECS
