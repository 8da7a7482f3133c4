// Features, filters and the two archetype-id maps, on real chunks; the world's feature-keyed map on real
// features.
#include <gtest/gtest.h>

#include "ecs/ArchetypeFeature.h"
#include "ecs/ArchetypeIndexMap.h"
#include "ecs/tests/EcsTestSupport.h"

namespace ECS {
namespace {
namespace NC = framework::Native::core;
using testing::EcsTest;

using ArchetypeMaps = EcsTest;

// One set is built directly and the other in another order with a type added and removed; the hash
// must cancel the removed type, or equal sets would get different archetypes.
TEST_F(ArchetypeMaps, FeatureEqualityIgnoresHowTheSetWasMade) {
    ArchetypeFeature a(NC::AllocatorType::Persistent), b(NC::AllocatorType::Persistent);
    EXPECT_TRUE(a.AddComponentType(3));
    // Adding a present type or removing an absent one returns false and changes nothing, so it
    // cannot disturb the hash.
    EXPECT_FALSE(a.AddComponentType(3));
    a.AddComponentType(600);
    b.AddComponentType(9);
    b.AddComponentType(600);
    b.AddComponentType(3);
    EXPECT_TRUE(b.RemoveComponentType(9));
    EXPECT_FALSE(b.RemoveComponentType(9));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_EQ(b.Count(), 2);
    // Valid ids run from 0 to 639.
    EXPECT_THROW(a.AddComponentType(640), std::out_of_range);

    // As the world's map key: found by an equal feature in other buffers.
    NC::NativeHashMap<ArchetypeFeature, int> map(4, NC::AllocatorType::Persistent);
    map.AddCopy(a, 1);
    int value = 0;
    // a and b have separate buffers, so the lookup succeeds only if hashing and equality go by
    // content and not by address.
    EXPECT_TRUE(map.TryGetValueCopy(b, value));
    EXPECT_EQ(value, 1);
    map.Dispose();
    a.Dispose();
    b.Dispose();
}

TEST_F(ArchetypeMaps, FilterMatching) {
    ArchetypeFeature none(NC::AllocatorType::Persistent), three(NC::AllocatorType::Persistent);
    three.AddComponentType(3);
    three.AddComponentType(4);
    ArchetypeFilter empty(10, NC::AllocatorType::Persistent);
    // With nothing required and nothing excluded, a filter matches every feature, even an empty
    // one.
    EXPECT_TRUE(empty.MatchArchetype(none));
    EXPECT_TRUE(empty.MatchArchetype(three));
    ArchetypeFilter filter(10, NC::AllocatorType::Persistent);
    ComponentType all4;
    all4.id = 4;
    filter.Add(all4);
    EXPECT_TRUE(filter.MatchArchetype(three));
    EXPECT_FALSE(filter.MatchArchetype(none));
    // A subtractive type goes to _none, a plain one to _all. The feature holds 3 and 4, so it
    // still meets _all but is now excluded.
    filter.Add(ComponentType::Subtractive(3));
    EXPECT_FALSE(filter.MatchArchetype(three)); // _none wins whatever _all holds
    ArchetypeFilter copy(10, NC::AllocatorType::Persistent);
    filter.CopyTo(copy);
    EXPECT_TRUE(copy == filter);
    EXPECT_EQ(copy.GetHashCode(), filter.GetHashCode());
    for (auto* f : {&empty, &filter, &copy})
        f->Dispose();
    none.Dispose();
    three.Dispose();
}

TEST_F(ArchetypeMaps, IndexMapGrowsUntilTheKeyFitsAndSwapsBack) {
    const ArchetypeChunk chunk = Make(1).Archetype();
    ArchetypeIndexMap map(128, 4, NC::AllocatorType::Persistent);
    EXPECT_TRUE(map.Add(130, chunk));
    // The key array grows in steps of 32 from 128, and 160 is the first length that has an index
    // 130.
    EXPECT_EQ(map.keys().Length(), 160);
    EXPECT_FALSE(map.Add(130, chunk));
    EXPECT_TRUE(map.Contains(130));
    // 140 lies inside the grown array but was never added, and -1 lies before it; both simply give
    // false.
    EXPECT_FALSE(map.Contains(140));
    EXPECT_FALSE(map.Contains(-1));
    // A key far past one step: growing once by 32 would write past the end.
    EXPECT_TRUE(map.Add(200, chunk));
    // 160 + 32 = 192 still has no index 200, so a second step to 224 is needed.
    EXPECT_EQ(map.keys().Length(), 224);
    EXPECT_TRUE(map.Contains(200));
    map.Dispose();

    // Three archetypes keyed by their ids.
    std::vector<ArchetypeChunk> chunks = {Make(1).Archetype(), Make(2, true).Archetype(),
                                          Make(3, true, true).Archetype()};
    ArchetypeIndexMap ids(4, 4, NC::AllocatorType::Persistent);
    for (const ArchetypeChunk& c : chunks)
        ASSERT_TRUE(ids.Add(static_cast<std::uint16_t>(c.id()), c));
    bool swaped = false;
    EXPECT_TRUE(ids.Remove(chunks[0].id(), swaped));
    // Removing slot 0 of three moves the last archetype into it and reports the swap; that
    // archetype's key must be rewritten to 0, or it would point past the end.
    EXPECT_TRUE(swaped);
    EXPECT_TRUE(ids.archetypes()[0] == chunks[2]);
    EXPECT_EQ(ids._keys()[chunks[2].id()], 0);
    EXPECT_TRUE(ids.Remove(chunks[1].id(), swaped));
    // chunks[1] is now the last entry, so nothing has to move.
    EXPECT_FALSE(swaped);
    EXPECT_FALSE(ids.Remove(chunks[1].id(), swaped));
    // 1000 is past the end of the key array and must be rejected before it is used as an index.
    EXPECT_FALSE(ids.Remove(1000, swaped));
    ids.SafeCheck();
    ids.Dispose();
    EXPECT_THROW(ids.SafeCheck(), std::runtime_error);
}

TEST_F(ArchetypeMaps, FlagMapGrowsItsIdsAndItsEntryLists) {
    const EntityData e = Make(1);
    ArchetypeEntityFlagMap map(128, 1);
    map.Add(200, e.GetFlagType(), e.Archetype(), 1, 0);
    // _archetypeIds maps an archetype id to the position of its entry list, with -1 for none; id
    // 200 again needs 224 places.
    EXPECT_EQ(map._archetypeIds.Length(), 224);
    EXPECT_EQ(map._archetypeIds[200], 0);
    for (int i = 2; i <= 129; ++i)
        map.Add(200, e.GetFlagType(), e.Archetype(), i, i);
    const SimpleList entries = map.EntriesAt(0);
    EXPECT_EQ(entries.Count(), 129);
    // The 129th entry passes 128 and the list ends at 256; reading the first and last entries
    // shows that growth kept them.
    EXPECT_EQ(entries.Capacity(), 256);
    EXPECT_EQ(entries.Get<FlagMatchData>(128).entity, 129);
    EXPECT_EQ(entries.Get<FlagMatchData>(0).flagType._flag, e.GetFlagType()._flag);

    ArchetypeEntityFlagMap other(224, 0);
    EXPECT_FALSE(map == other);
    other.Add(200, e.GetFlagType(), e.Archetype(), 1, 0);
    // The maps hold 129 entries and one entry, so equality goes by the id arrays and ignores the
    // entry lists.
    EXPECT_TRUE(map == other); // equal id arrays in separate memory
    map.Clear();
    EXPECT_EQ(map.archetypes.Count(), 0);
    // Clear resets the ids to -1 but keeps the grown array, so index 200 can still be read.
    EXPECT_EQ(map._archetypeIds[200], -1);
    map.Dispose();
    other.Dispose();
}

} // namespace
} // namespace ECS
