// One contract, written once and run against every keyed container (map, set, fast dictionary, list, linked
// list): what is inserted is found and counted, duplicates are refused, removals take exactly what they name,
// and Clear empties while keeping the capacity. A disagreement shows as one failing row.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "native/core/containers/FastDictionary.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"
#include "native/core/containers/NativeLinkedList.h"
#include "native/core/containers/NativeList.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

// Each adapter: Insert (false when present), Contains, Remove (false when absent), Count, Capacity, Clear,
// Keys (in the container's own order), Dispose.
struct MapAdapter {
    // The requested capacity of 2 is far below the 20 to 100 keys each test inserts, so the
    // container has to grow on the way.
    NativeHashMap<int, int> c{2, AllocatorType::Persistent};
    bool Insert(int k) { return c.AddIfNot(k, k * 3); }
    // Compares the value as well as the key, so an entry that ended up with another key's value
    // counts as missing: for k = 7 the stored value must be 21.
    bool Contains(int k) {
        int v = 0;
        return c.TryGetValueCopy(k, v) && v == k * 3;
    }
    bool Remove(int k) { return c.Remove(k); }
    int Count() { return c.Count(); }
    int Capacity() { return c.Capacity(); }
    void Clear() { c.Clear(); }
    std::vector<int> Keys() {
        std::vector<int> keys;
        for (const auto kv : c)
            keys.push_back(kv.key());
        return keys;
    }
    void Dispose() { c.Dispose(); }
};

struct SetAdapter {
    NativeHashSet<int> c{2, AllocatorType::Persistent};
    bool Insert(int k) { return c.Add(k); }
    bool Contains(int k) { return c.Contains(k); }
    bool Remove(int k) { return c.Remove(k); }
    int Count() { return c.Count(); }
    int Capacity() { return c.Capacity(); }
    void Clear() { c.Clear(); }
    std::vector<int> Keys() { return testing::ToVector(c); }
    void Dispose() { c.Dispose(); }
};

struct DictionaryAdapter {
    std::unique_ptr<Game::structs::FastDictionary<int, int>> c =
        std::make_unique<Game::structs::FastDictionary<int, int>>(2);
    // SetRef hands back a reference to the key's value and reports through exsit whether the key
    // was there before. The value is written only for a new key, so a refused duplicate leaves the
    // stored value as it was.
    bool Insert(int k) {
        bool exsit = false;
        int index = -1;
        int& value = c->SetRef(k, index, exsit);
        if (!exsit)
            value = k * 3;
        return !exsit;
    }
    bool Contains(int k) {
        int v = 0;
        return c->TryGetValueSlow(k, v) && v == k * 3;
    }
    bool Remove(int k) { return c->RemoveSlow(k); }
    int Count() { return c->Count(); }
    int Capacity() { return c->Capacity(); }
    void Clear() { c->Clear(); }
    std::vector<int> Keys() {
        std::vector<int> keys;
        for (const auto& item : *c)
            keys.push_back(item.key());
        return keys;
    }
    // Nothing to free by hand: the unique_ptr destroys the dictionary when the fixture resets the
    // adapter.
    void Dispose() {}
};

struct ListAdapter {
    NativeList<int> c{2, AllocatorType::Persistent};
    // The lookup comes before Add, so a duplicate is refused here and never reaches the list.
    bool Insert(int k) {
        if (c.IndexOf(k) >= 0)
            return false;
        c.Add(k);
        return true;
    }
    bool Contains(int k) { return c.IndexOf(k) >= 0; }
    bool Remove(int k) { return c.Remove(k); }
    int Count() { return c.Count(); }
    int Capacity() { return c.Capacity(); }
    void Clear() { c.Clear(); }
    std::vector<int> Keys() { return testing::ToVector(c); }
    void Dispose() { c.Dispose(); }
};

struct LinkedListAdapter {
    NativeLinkedList<int> c{2, AllocatorType::Persistent};
    bool Insert(int k) {
        if (!c.Find(k).IsEmpty())
            return false;
        c.AddLast(k);
        return true;
    }
    bool Contains(int k) { return !c.Find(k).IsEmpty(); }
    // The result is taken before RemoveNode, while the node is still as Find returned it. For an
    // absent key RemoveNode receives an empty node, which it has to accept without changing the
    // list.
    bool Remove(int k) {
        const auto node = c.Find(k);
        const bool found = !node.IsEmpty();
        c.RemoveNode(node);
        return found;
    }
    int Count() { return c.Count(); }
    int Capacity() { return c.Capacity(); }
    void Clear() { c.Clear(); }
    std::vector<int> Keys() {
        std::vector<int> keys;
        for (const int k : c)
            keys.push_back(k);
        return keys;
    }
    void Dispose() { c.Dispose(); }
};

// Runs each test below once per adapter type, with a new container in a freshly set up manager
// each time, so no test depends on what another left behind.
template <class Adapter> class ContainerContract : public testing::ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        // Must follow the manager's set-up, because the adapter's member initialisers create the
        // container.
        adapter = std::make_unique<Adapter>();
    }
    void TearDown() override {
        // The container is released while its adapter still exists and before the manager is torn
        // down.
        adapter->Dispose();
        adapter.reset();
        ManagerTest::TearDown();
    }
    // The containers enumerate in their own orders; sorting lets one expected vector serve them
    // all.
    std::vector<int> SortedKeys() {
        std::vector<int> keys = adapter->Keys();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    std::unique_ptr<Adapter> adapter;
};

using Adapters = ::testing::Types<MapAdapter, SetAdapter, DictionaryAdapter, ListAdapter, LinkedListAdapter>;
TYPED_TEST_SUITE(ContainerContract, Adapters);

// The keys run from -300 to 393 in steps of 7, so negative hashes and keys are covered too. Each k
// * 7 - 299 is one above an inserted key and therefore never present itself.
TYPED_TEST(ContainerContract, WhatIsInsertedIsFoundThroughGrowth) {
    auto& c = *this->adapter;
    std::vector<int> expected;
    for (int k = 0; k < 100; ++k) {
        ASSERT_TRUE(c.Insert(k * 7 - 300)) << k;
        expected.push_back(k * 7 - 300);
    }
    EXPECT_GE(c.Capacity(), 100);
    EXPECT_EQ(c.Count(), 100);
    for (int k = 0; k < 100; ++k) {
        EXPECT_TRUE(c.Contains(k * 7 - 300)) << k;
        EXPECT_FALSE(c.Contains(k * 7 - 299)) << k;
        EXPECT_FALSE(c.Insert(k * 7 - 300)) << k;
    }
    // The 100 refused duplicates must not have been counted.
    EXPECT_EQ(c.Count(), 100);
    // The expected keys were collected in ascending order, so they need no sorting of their own.
    EXPECT_EQ(this->SortedKeys(), expected);
}

TYPED_TEST(ContainerContract, RemovalsTakeExactlyWhatTheyName) {
    auto& c = *this->adapter;
    for (int k = 0; k < 60; ++k)
        c.Insert(k);
    for (int k = 0; k < 60; k += 2)
        EXPECT_TRUE(c.Remove(k)) << k;
    // Key 0 was already removed by the loop and 1000 was never inserted; both must report false
    // and leave the count at 30.
    EXPECT_FALSE(c.Remove(0));
    EXPECT_FALSE(c.Remove(1000));
    EXPECT_EQ(c.Count(), 30);
    for (int k = 0; k < 60; ++k)
        EXPECT_EQ(c.Contains(k), k % 2 == 1) << k;
    // Freed places are reused and everything stays findable.
    for (int k = 100; k < 130; ++k)
        EXPECT_TRUE(c.Insert(k)) << k;
    // The 30 odd keys that survived plus the 30 new ones.
    EXPECT_EQ(c.Count(), 60);
    for (int k = 100; k < 130; ++k)
        EXPECT_TRUE(c.Contains(k)) << k;
    // An odd key from the first round must still be reachable after the removals and the new
    // inserts around it.
    EXPECT_TRUE(c.Contains(59));
}

TYPED_TEST(ContainerContract, ClearEmptiesAndKeepsTheCapacity) {
    auto& c = *this->adapter;
    for (int k = 0; k < 20; ++k)
        c.Insert(k);
    // Read after the inserts, so the comparison is with the grown capacity and not the requested
    // 2.
    const int capacity = c.Capacity();
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Capacity(), capacity);
    EXPECT_TRUE(c.Keys().empty());
    for (int k = 0; k < 20; ++k)
        EXPECT_FALSE(c.Contains(k)) << k;
    EXPECT_TRUE(c.Insert(5));
    // With a single key the enumeration order cannot matter, and any key left over from before
    // Clear would show up here.
    EXPECT_EQ(c.Keys(), std::vector<int>{5});
}

} // namespace
} // namespace framework::Native::core
