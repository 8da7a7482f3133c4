/*
 * Pins down the growth, removal and insertion rules of DynamicArray and the reuse order of
 * DataStructPool. Contents reads just the slots in use through the raw data pointer, so one
 * comparison checks count and order together. The pool under test is a shared instance that
 * outlives a test, which is why the pool test empties it first.
 */
#include "engine/render/DynamicArray.h"

#include <gtest/gtest.h>

#include "engine/render/DataStructPool.h"
#include "platform/engine/Matrix4x4.h"

namespace {

using ElvoraEngine::DynamicArray;

std::vector<int> Contents(const DynamicArray<int>& array) {
    return {array.Data(), array.Data() + array.Count()};
}

DynamicArray<int> Of(std::initializer_list<int> items) {
    DynamicArray<int> array;
    for (int item : items)
        array.Add(item);
    return array;
}

TEST(DynamicArray, GrowsByDoublingUpToItsLimitThenRefuses) {
    // Start capacity 4, limit 1023: doubling runs 4, 8, up to 512, and the next step would be
    // 1024, so it is cut to 1023.
    DynamicArray<Platform::Matrix4x4> array(4, 1023);
    std::vector<int> capacities;
    for (int i = 0; i < 1023; ++i) {
        Platform::Matrix4x4 m;
        m.m[0] = static_cast<float>(i);
        array.Add(m);
        if (capacities.empty() || capacities.back() != array.Capacity())
            capacities.push_back(array.Capacity());
    }
    EXPECT_EQ((std::vector<int>{4, 8, 16, 32, 64, 128, 256, 512, 1023}), capacities);
    EXPECT_TRUE(array.IsFull());
    // Every element survived each copy into a larger store.
    for (int i = 0; i < 1023; ++i)
        ASSERT_EQ(static_cast<float>(i), array[i].m[0]);
    EXPECT_THROW(array.Add(Platform::Matrix4x4::Identity()), std::length_error);
    EXPECT_THROW(array.Insert(Platform::Matrix4x4::Identity(), 0), std::length_error);
    // A refused Add or Insert leaves count, capacity and contents as they were.
    EXPECT_EQ(1023, array.Count());
    EXPECT_EQ(1023, array.Capacity());
    EXPECT_EQ(0.0f, array[0].m[0]);

    DynamicArray<int> fresh;
    EXPECT_EQ(4, fresh.Capacity());
    EXPECT_EQ(65535, fresh.LimitCapacity());
}

TEST(DynamicArray, FillRemoveAndInsertFollowTheirPositionRules) {
    DynamicArray<int> a = Of({1, 2, 3});
    a.Fill(9, 7); // at or past the count: appended at the count
    EXPECT_EQ((std::vector<int>{1, 2, 3, 9}), Contents(a));
    a.Fill(5, 1);
    EXPECT_EQ((std::vector<int>{1, 5, 3, 9}), Contents(a));

    DynamicArray<int> b = Of({10, 20, 30});
    b.Remove(0); // the last moves into the hole
    EXPECT_EQ((std::vector<int>{30, 20}), Contents(b));
    b.Remove(1); // the last only shortens
    EXPECT_EQ((std::vector<int>{30}), Contents(b));
    b.Remove(5); // not in use: nothing happens
    b.Remove(0);
    // The array is already empty here, so this call must change nothing.
    b.Remove(0);
    EXPECT_EQ(0, b.Count());

    DynamicArray<int> c = Of({1, 2, 3, 4});
    c.Insert(7, 4); // at the count: appends, growing a full array
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 7}), Contents(c));
    c.Insert(8, 6); // past the count: nothing
    // Inserting at the front shifts all five elements up by one and keeps their order, which
    // Remove does not.
    c.Insert(0, 0);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 7}), Contents(c));
    EXPECT_EQ(3, c.IndexOf(3));
    EXPECT_EQ(-1, c.IndexOf(99));
    EXPECT_TRUE(c.Contains(7));

    const int capacity = c.Capacity();
    c.Clear();
    EXPECT_EQ(0, c.Count());
    EXPECT_EQ(capacity, c.Capacity());
    EXPECT_EQ(0, c[2]); // cleared slots were reset
    // Slot values are 0 after Clear, so a search that ran past the count would find one.
    EXPECT_FALSE(c.Contains(0));
}

struct Pooled {
    int value = 0;
};

TEST(DataStructPool, HandsOutRecycledObjectsFirstInFirstOut) {
    auto& pool = ElvoraEngine::DataStructPool<Pooled>::Instance();
    pool.Clear();
    auto a = pool.Allocation();
    auto b = pool.Allocation();
    EXPECT_NE(a.get(), b.get());
    a->value = 1;
    Pooled* first = a.get();
    Pooled* second = b.get();
    pool.Recycle(std::move(a));
    pool.Recycle(std::move(b));
    auto again = pool.Allocation();
    EXPECT_EQ(first, again.get());
    EXPECT_EQ(1, again->value); // not reset
    // The temporary owner is destroyed at the end of this statement, so the second object is
    // freed, not recycled.
    EXPECT_EQ(second, pool.Allocation().get());
    pool.Recycle(std::move(again));

    struct Other {};
    auto& other = ElvoraEngine::DataStructPool<Other>::Instance();
    other.Recycle(std::make_unique<Other>());
    // One call empties the pools of both types used here, while the references to them stay valid.
    ElvoraEngine::DataStructPoolManager::ClearInstance();
    EXPECT_EQ(0u, pool.FreeCount());
    EXPECT_EQ(0u, other.FreeCount());
    EXPECT_NE(nullptr, pool.Allocation()); // still usable
}

} // namespace
