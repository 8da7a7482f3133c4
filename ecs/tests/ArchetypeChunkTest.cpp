// Chunk storage: the record's bytes, delayed records and their merge, swap-back removal, dispose objects, the
// scratch archetype and the 8- and 16-bit limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ecs/EntityCache.h"
#include "ecs/UnmanagedChunk.h"
#include "ecs/tests/EcsTestSupport.h"

namespace ECS {
namespace {
namespace NC = framework::Native::core;
using namespace ECS::testing;

// Two lowercase digits per byte in memory order, so a little-endian int 1 reads "01000000"; the
// buffer needs room for both digits and the terminator.
std::string Hex(const std::uint8_t* p, int n) {
    std::string s;
    char b[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

using ArchetypeChunks = EcsTest;

// Pins every byte of a record, since code that reads records by offset breaks silently if a field
// moves. Numbers are little-endian: Health 0x01020304 reads 04030201, and 1.0f (0x3f800000) reads
// 0000803f.
TEST_F(ArchetypeChunks, RecordHasTheStatedByteLayout) {
    const Entity e = world->CreateEntity(scratch());
    TypeID<Position>::AddTo(scratch(), Position{1.0f, 0, 0});
    TypeID<Health>::AddTo(scratch(), Health{0x01020304});
    scratch().AddFlag(1);
    const EntityData data = world->FinishCreateEntity(scratch(), e, 10, EntityCreateType::Normal, -1);
    // 36 bytes of header and flag words, then per block 8 bytes of block header and the value: 36
    // + (8 + 4) for Health + (8 + 12) for Position = 68.
    ASSERT_EQ(data.Archetype().unmanagedChunkSize(), 68);
    // Sorted by name: Health (id 3) before Position (id 1).
    const std::string expected = "01000000" // index 1
                                 "01000000" // flag version 1
                                 "02"
                                 "01"
                                 "0000" // two blocks, valid, unused
                                 "02000000"
                                 "02000000" // flag length 2, hash 2
                                 "0200000000000000"
                                 "0000000000000000" // flag 1 set
                                 "0300"
                                 "0400"
                                 "0000"
                                 "00"
                                 "00"
                                 "04030201" // Health block at 36
                                 "0100"
                                 "0c00"
                                 "0000"
                                 "00"
                                 "00"
                                 "0000803f"
                                 "00000000"
                                 "00000000"; // Position
    EXPECT_EQ(Hex(data.chunkPtr(), 68), expected);
    // Block offsets count from the first block, not from the record's start: Position follows
    // Health's 8 + 4 bytes, which is byte 48 of the record.
    EXPECT_EQ(data.Archetype().sortTypes()[1].chunkOffset, 12);
    // The record array holds records back to back, no padding: the second entity starts 68 bytes on.
    const EntityData second = Make(2, false, false);
    EXPECT_NE(second.Archetype(), data.Archetype()); // Position alone is another set
    const Entity e3 = world->CreateEntity(scratch());
    TypeID<Health>::AddTo(scratch(), Health{7});
    TypeID<Position>::AddTo(scratch(), Position{3, 0, 0});
    const EntityData third = world->FinishCreateEntity(scratch(), e3, 10, EntityCreateType::Normal, -1);
    // The components were added in the other order and flag 1 is not set, yet the entity lands in
    // the same archetype: neither the order of adding nor the flags are part of its key.
    EXPECT_EQ(third.chunkPtr(), data.chunkPtr() + 68);
    EXPECT_EQ(third.Archetype().chunkFormater()[UnmanagedChunk::kValidateByte], 1);
}

// Records past the capacity are held apart as delayed records until the end of the frame, but are
// numbered as if they already followed the array.
TEST_F(ArchetypeChunks, DelayedRecordsMergeKeepingTheirOffsets) {
    std::vector<Entity> entities;
    for (int i = 0; i < 25; ++i) {
        const EntityData d = Make(i);
        entities.push_back(d.ToEntity());
        int offset = -1;
        entities.back().TryCorrect(offset);
        EXPECT_EQ(offset, i);
    }
    const ArchetypeChunk chunk = entities[0].TryCorrect().Archetype();
    // Of the 25 entities, offsets 0 to 9 fill the array and 10 to 24 are the 15 delayed ones.
    EXPECT_EQ(chunk.entityCapacity(), 10);
    EXPECT_EQ(chunk.delayEntityCount(), 15);
    EndFrame();
    // The same chunk handle shows the new capacity, so it refers to shared archetype state and
    // stays usable across the merge. The size is the larger of twice the old capacity and the room
    // needed for all records.
    EXPECT_EQ(chunk.entityCapacity(), 25); // max(20, 25)
    EXPECT_FALSE(chunk.hasDelayedRecords());
    for (int i = 0; i < 25; ++i) {
        int offset = -1;
        // Each entity is looked up afresh, because a delayed record's address changes when it is
        // copied into the array; only its offset is kept.
        const EntityData d = entities[i].TryCorrect(offset);
        ASSERT_FALSE(d.IsNull());
        EXPECT_EQ(offset, i);
        EXPECT_EQ(X(d), static_cast<float>(i));
        EXPECT_EQ(d.chunkPtr(), chunk.records() + i * chunk.unmanagedChunkSize()); // in the array now
    }
}

// Removal fills the hole with the last record: with a, b and c at offsets 0, 1 and 2, removing a
// puts c at 0 and leaves b at 1.
TEST_F(ArchetypeChunks, SwapBackMovesTheLastRecordAndItsLocation) {
    const Entity a = Make(0).ToEntity(), b = Make(1).ToEntity(), c = Make(2).ToEntity();
    const ArchetypeChunk chunk = a.TryCorrect().Archetype();
    ASSERT_TRUE(world->DestroyEntity(a));
    world->ExecuteDestroyEntity();
    EXPECT_EQ(chunk.entityCount(), 2);
    // Entity index 0 marks a free slot, which works because real indices start at 1.
    EXPECT_EQ(UnmanagedChunk::Index(chunk.RecordAt(2)), 0); // the old last slot is free
    // The cache slot must follow the moved record; if it still said offset 2, every lookup of c
    // would end in the freed slot.
    const EntityCache::LineSlot* slot = EntityCache::GetSlot(c.Index);
    EXPECT_EQ(slot->entityIndex, c.Index);
    EXPECT_EQ(slot->entityOffset, 0);
    int offset = -1;
    ArchetypeChunk found;
    EXPECT_EQ(ArchetypeChunk::GetEntityData(c.Index, offset, found).chunkPtr(), chunk.RecordAt(0));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(X(c.TryCorrect()), 2.0f);
    EXPECT_EQ(X(b.TryCorrect()), 1.0f);
    EXPECT_TRUE(a.IsNull());
}

// Dispose objects must run both when a single entity is destroyed and when the whole world is
// disposed, without a second run for an entity already gone.
TEST_F(ArchetypeChunks, RemovingDelayedRecordsAndDisposingRunDisposeObjectsOncePerEntity) {
    std::vector<Entity> entities;
    for (int i = 0; i < 11; ++i)
        entities.push_back(Make(i, false, true, 10).ToEntity());
    const ArchetypeChunk chunk = entities[0].TryCorrect().Archetype();
    // The capacity is 10, so the eleventh entity, number 10, is the one that does not fit the
    // array.
    ASSERT_EQ(chunk.delayEntityCount(), 1);
    world->DestroyEntity(entities[10]); // the only delayed one
    world->ExecuteDestroyEntity();
    EXPECT_FALSE(chunk.hasDelayedRecords());
    EXPECT_EQ(dispose->disposed, std::vector<int>{10});
    world->Dispose();
    std::vector<int> all = dispose->disposed;
    // The order in which the world disposes its entities is not part of the contract, so the list
    // is sorted; comparing the whole list also catches a missing or repeated run.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ArchetypeChunks, TagTableOnlyWithTaggedTypes) {
    const ArchetypeChunk plain = Make(1, true).Archetype();
    // Without a tagged component type there is no tag table, so users of tags() must allow for
    // null.
    EXPECT_EQ(plain.tags(), nullptr);
    const Entity e = world->CreateEntity(scratch());
    TypeID<Position>::AddTo(scratch(), Position{});
    TypeID<Marker>::AddTo(scratch(), Marker{42});
    const EntityData tagged = world->FinishCreateEntity(scratch(), e, 10, EntityCreateType::Normal, -1);
    const std::uint16_t* tags = tagged.Archetype().tags();
    ASSERT_NE(tags, nullptr);
    for (int i = 0; i < ComponentType::COMPONENT_TAG_LEN; ++i)
        EXPECT_EQ(tags[i], 0) << i; // Marker sorts first: offset 0, like the unused entries
    Marker m{};
    EXPECT_TRUE(TypeID<Marker>::TryGet(tagged, m));
    EXPECT_EQ(m.value, 42);
    Velocity v{};
    // A tag entry of 0 may mean the first block or no block at all, so TryGet has to establish
    // that the component is present before it trusts the offset. Otherwise Velocity would be read
    // from Marker's block.
    EXPECT_FALSE(TypeID<Velocity>::TryGet(tagged, v)); // absent, though its tag entry would read 0
    EXPECT_THROW(ArchetypeChunk::ComponentTagCheck(TypeID<Marker>::id, 0xFFFF), std::runtime_error);
    EXPECT_TRUE(ArchetypeChunk::Null == nullptr);
    const EmptyClass notNull;
    // A chunk handle can be compared with a null pointer only; any other pointer throws instead of
    // quietly giving false.
    EXPECT_THROW((void)(plain == &notNull), std::invalid_argument);
}

TEST_F(ArchetypeChunks, ScratchKeepsTheFirstValueAndReusesARemovedBlock) {
    Entity e = world->CreateEntity(scratch());
    TypeID<Position>::AddTo(scratch(), Position{1, 0, 0});
    // A second add of a live component is ignored, so the value 1 survives.
    TypeID<Position>::AddTo(scratch(), Position{2, 0, 0});
    EXPECT_EQ(X(world->FinishCreateEntity(scratch(), e, 10, EntityCreateType::Normal, -1)), 1.0f);

    // Removed and added again: the new value arrives, in the one block.
    e = world->CreateEntity(scratch());
    TypeID<Position>::AddTo(scratch(), Position{1, 0, 0});
    TypeID<Health>::AddTo(scratch(), Health{5});
    TypeID<Position>::RemoveFrom(scratch());
    TypeID<Position>::AddTo(scratch(), Position{9, 0, 0});
    // Two blocks, not three: the re-added Position took over its removed block. The rule that the
    // first value wins applies to live blocks only, or the 9 would be lost.
    EXPECT_EQ(UnmanagedChunk::ComponentCount(scratch().unmanagedChunk()), 2);
    const EntityData data = world->FinishCreateEntity(scratch(), e, 10, EntityCreateType::Normal, -1);
    EXPECT_EQ(X(data), 9.0f);
    Health h{};
    EXPECT_TRUE(TypeID<Health>::TryGet(data, h));
    EXPECT_EQ(h.hp, 5);

    // Removed in a refresh: the entity moves to a set without it.
    world->RefreshEntityBegin(scratch(), e.Index, true);
    TypeID<Health>::RemoveFrom(scratch());
    world->RefreshEntityEnd(scratch(), e.Index, true);
    const EntityData moved = e.TryCorrect();
    EXPECT_FALSE(moved.HasComponent(TypeID<Health>::id));
    EXPECT_EQ(X(moved), 9.0f);
    EXPECT_EQ(moved.Archetype().feature().Count(), 1);

    // The next entity starts from an empty set, bits and hash, whatever the scratch held before.
    e = world->CreateEntity(scratch());
    // The feature is the key by which an archetype is found, so a leftover bit or hash would send
    // the next entity to the wrong archetype.
    EXPECT_EQ(scratch().feature().Count(), 0);
    EXPECT_EQ(scratch().feature().GetHashCode(), 0);
    TypeID<Velocity>::AddTo(scratch(), Velocity{});
    const EntityData fresh = world->FinishCreateEntity(scratch(), e, 10, EntityCreateType::Normal, -1);
    // The expected set is built independently of the scratch; it owns native memory and needs its
    // own Dispose.
    ArchetypeFeature only(framework::Native::core::AllocatorType::Persistent);
    only.AddComponentType(TypeID<Velocity>::id);
    EXPECT_TRUE(fresh.Archetype().feature().Equals(only));
    only.Dispose();
}

// Each refusal is followed by a check that no archetype was added or no component bit was left
// behind, so a caller can catch the exception and carry on.
TEST_F(ArchetypeChunks, LimitsAreRefusedBeforeAnythingChanges) {
    const int before = world->archetypeCount();
    // 65,536 slots.
    Entity e = world->CreateEntity(scratch());
    TypeID<Position>::AddTo(scratch(), Position{});
    // 65536 does not fit 16 bits and would be stored as 0. The refused creation also gives up the
    // entity, so its handle reads as null.
    EXPECT_THROW(world->FinishCreateEntity(scratch(), e, 65536, EntityCreateType::Normal, -1), std::out_of_range);
    EXPECT_EQ(world->archetypeCount(), before);
    EXPECT_TRUE(e.IsNull());
    // A record beyond 65,535 bytes: 700 components of 100 bytes each are refused at the 256th block already;
    // 6 of 12,000 bytes make a 72,084-byte record.
    e = world->CreateEntity(scratch());
    std::vector<std::uint8_t> big(12000, 1);
    for (int id = 100; id < 106; ++id) {
        TypeUtility::AddTypeInfo(id, &Platform::Reflection::TypeOf<Position>());
        scratch().AddComponent(id, 12000, big.data(), -1, false);
    }
    // The try block is there to check the message, which EXPECT_THROW cannot do; ADD_FAILURE is
    // reached when nothing is thrown. The size is 36 + 6 * (8 + 12000) = 72084, and one slot of
    // capacity keeps the slot limit out of play.
    try {
        world->FinishCreateEntity(scratch(), e, 1, EntityCreateType::Normal, -1);
        ADD_FAILURE();
    } catch (const std::length_error& err) {
        EXPECT_STREQ(err.what(), "entity record of 72084 bytes is beyond the limit of 65535 bytes");
    }
    EXPECT_EQ(world->archetypeCount(), before);
    // The 256th block.
    e = world->CreateEntity(scratch());
    // Ids 200 to 454 are exactly 255 types, the most an archetype may have. They have no data, so
    // the record size limit cannot be what refuses the next one.
    for (int id = 200; id < 455; ++id) {
        TypeUtility::AddTypeInfo(id, &Platform::Reflection::TypeOf<Position>());
        scratch().AddComponent(id, 0, nullptr, -1, false);
    }
    try {
        scratch().AddComponent(455, 0, nullptr, -1, false);
        ADD_FAILURE();
    } catch (const std::length_error& err) {
        EXPECT_STREQ(err.what(), "256 component types is beyond the limit of 255 per archetype");
    }
    EXPECT_EQ(scratch().feature().Count(), 255);
    // The scratch is already full, yet these throw out_of_range and not length_error, so ids and
    // tags are checked before the block count. Component ids end at 639, tags at 31 and flags at
    // 127, which is two 64-bit words.
    EXPECT_THROW(scratch().AddComponent(640, 4, big.data(), -1, false), std::out_of_range);
    EXPECT_THROW(scratch().AddComponent(1, 4, big.data(), 32, false), std::out_of_range);
    EXPECT_THROW(scratch().AddFlag(128), std::out_of_range);
    EXPECT_EQ(scratch().feature().Count(), 255);
}

TEST_F(ArchetypeChunks, EntityLimitAndAWideMerge) {
    // Capacity 40,000 with 25,535 delayed: max(2c, c + d) = 80,000 wraps in 16 bits; the merge caps at 65,535.
    for (int i = 0; i < 65535; ++i)
        Make(i, false, false, 40000);
    const ArchetypeChunk chunk = Entity(1).TryCorrect().Archetype();
    EXPECT_EQ(chunk.entityCount(), 65535);
    // Taken before the failing call, this is the index the refused entity would have received; it
    // must not be left alive afterwards.
    const int next = world->nextEntityIndex();
    try {
        Make(0, false, false, 40000);
        ADD_FAILURE();
    } catch (const std::length_error& err) {
        EXPECT_EQ(std::string(err.what()),
                  "archetype " + std::to_string(chunk.id()) + " is full: at most 65535 entities per archetype");
    }
    EXPECT_TRUE(Entity(next).IsNull());
    EXPECT_EQ(chunk.entityCount(), 65535);
    EndFrame();
    // 80,000 cut to 16 bits would be 14,464, far too small for the 65,535 records to be merged, so
    // the cap must apply before narrowing.
    EXPECT_EQ(chunk.entityCapacity(), 65535);
    // Indices start at 1, so entity n holds n - 1. Entity 65535 is the last record, and 40001 the
    // first one that was delayed, at the seam between the old array and the merged records.
    EXPECT_EQ(X(Entity(65535).TryCorrect()), 65534.0f);
    EXPECT_EQ(X(Entity(40001).TryCorrect()), 40000.0f);
}

} // namespace
} // namespace ECS
