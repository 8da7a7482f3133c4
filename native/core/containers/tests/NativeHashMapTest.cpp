// The hash map and its buffer: prime capacities and the growth points of Add and AddIfNot, the duplicate-key
// error, zero values for new keys (reused slots included), views and references that survive growth, the scan
// of small maps, slot-order enumeration with its version check, CopyTo, and the text forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/tests/ContainerTestSupport.h"
#include "native/core/containers/tests/EcsKeyTypes.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;
using Map = NativeHashMap<int, int>;

HashMapBuffer* BufferOf(const Map& map) {
    return map.ToPtr().ToPointer<HashMapBuffer>();
}

std::vector<int> Keys(const Map& map) {
    std::vector<int> keys;
    for (const auto kv : map)
        keys.push_back(kv.key());
    return keys;
}

// A key whose hash is given, that counts how often it is hashed.
struct CountedKey {
    static inline int hashes = 0;
    int id;
    int hash;
    bool Equals(const CountedKey& other) const { return id == other.id; }
    std::int32_t GetHashCode() const {
        ++hashes;
        return hash;
    }
};

class NativeHashMapTest : public ManagerTest {
protected:
    void TearDown() override {
        for (Map& map : maps)
            map.Dispose();
        ManagerTest::TearDown();
    }
    Map& Make(int capacity) { return maps.emplace_back(capacity, AllocatorType::Persistent); }
    std::deque<Map> maps;
};

TEST_F(NativeHashMapTest, CapacityIsTheFirstTablePrimeReached) {
    for (const auto& [asked, capacity] : {std::pair{10, 11}, {1, 3}, {5, 7}, {3, 3}})
        EXPECT_EQ(Make(asked).Capacity(), capacity) << asked;
    for (const int bad : {0, -1}) {
        const int before = testing::RecordedBlocks();
        try {
            Map(bad, AllocatorType::Persistent);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const NativeArgumentOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), detail::kMustBePositive);
            EXPECT_EQ(e.ParamName(), detail::kCapacityParam);
        }
        EXPECT_EQ(testing::RecordedBlocks(), before);
    }
}

TEST_F(NativeHashMapTest, AddGrowsAtThreeQuartersAndAddIfNotWhenFull) {
    Map& add = Make(3);
    for (int k = 1; k <= 3; ++k)
        add.AddCopy(k, k);
    EXPECT_EQ(add.Capacity(), 3);
    add.AddCopy(4, 4); // called with three live entries of three
    EXPECT_EQ(add.Capacity(), 7);
    add.AddCopy(5, 5);
    add.AddCopy(6, 6);
    EXPECT_EQ(add.Capacity(), 7); // 5 / 7 below the load
    add.AddCopy(7, 7);            // called with six live entries of seven
    EXPECT_EQ(add.Capacity(), 17);

    Map& ifNot = Make(7);
    for (int k = 1; k <= 7; ++k)
        EXPECT_TRUE(ifNot.AddIfNot(k, k));
    EXPECT_EQ(ifNot.Capacity(), 7);
    EXPECT_TRUE(ifNot.AddIfNot(8, 8));
    EXPECT_EQ(ifNot.Capacity(), 17);
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(ifNot[k], k);
}

TEST_F(NativeHashMapTest, APresentKeyAtFullLoadStillGrowsTheMap) {
    for (const bool throughIndexer : {true, false}) {
        Map& map = Make(3);
        for (int k = 1; k <= 3; ++k)
            map.AddCopy(k, k * 10);
        const int version = BufferOf(map)->version;
        if (throughIndexer) {
            EXPECT_EQ(map[2], 20);
        } else {
            EXPECT_FALSE(map.AddIfNot(2, 99));
        }
        EXPECT_EQ(map.Capacity(), 7);
        EXPECT_EQ(BufferOf(map)->version, version + 1);
        EXPECT_EQ(map.Count(), 3);
        EXPECT_EQ(map[2], 20);
    }
}

TEST_F(NativeHashMapTest, AddOfAPresentKeyRaisesWithTheKeyText) {
    Map& map = Make(8);
    map.AddCopy(5, 1);
    try {
        map.Add(5);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "NativeHashMap has same key 5");
    }
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map[5], 1);

    NativeHashMap<testing::SystemCommandBuffer::Buffer, int> buffers(4, AllocatorType::Persistent);
    const testing::ComponentCmd cmds[] = {{1}, {2}};
    buffers.AddCopy({cmds, 2, 7}, 1);
    try {
        buffers.Add({nullptr, 0, 7}); // equal by entity id alone
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "NativeHashMap has same key ");
    }
    try {
        buffers.Add({cmds, 2, 7});
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "NativeHashMap has same key cmd1,cmd2,");
    }
    buffers.Dispose();
}

// A removed entry's bytes stay in its slot; the next new key takes that slot and must still read zero.
TEST_F(NativeHashMapTest, NewKeysReadZeroOnFreshAndReusedSlots) {
    Map& map = Make(8);
    EXPECT_EQ(map[1], 0);
    EXPECT_EQ(map.Count(), 1);
    map[1] = 77;
    map[2] = 88;
    map[3] = 99;
    EXPECT_TRUE(map.Remove(1));
    EXPECT_EQ(map[4], 0); // slot 0 again
    EXPECT_TRUE(map.Remove(2));
    EXPECT_EQ(map.Add(5), 0);
    int removed = 0;
    EXPECT_TRUE(map.RemoveWith(3, removed));
    EXPECT_EQ(removed, 99);
}

TEST_F(NativeHashMapTest, AbsentKeysGiveZeroCopiesAndEmptyViews) {
    Map& map = Make(4);
    map.AddCopy(1, 5);
    int value = 99;
    EXPECT_FALSE(map.TryGetValueCopy(2, value));
    EXPECT_EQ(value, 0);
    value = 99;
    EXPECT_FALSE(map.RemoveWith(2, value));
    EXPECT_EQ(value, 0);
    KV<int, int> view{reinterpret_cast<HashMapEntry*>(&value), BufferOf(map)};
    EXPECT_FALSE(map.TryGetValue(2, view));
    EXPECT_EQ(view.entry, nullptr);
    EXPECT_EQ(view.buffer, nullptr);
    EXPECT_FALSE(map.AddIfNot(1, 6));
    EXPECT_EQ(map[1], 5);
    EXPECT_TRUE(map.TryGetValueCopy(1, value));
    EXPECT_EQ(value, 5);
}

TEST_F(NativeHashMapTest, ViewsAndReferencesSurviveGrowth) {
    Map& map = Make(3);
    int& first = map.Add(1);
    first = 10;
    KV<int, int> view;
    ASSERT_TRUE(map.TryGetValue(1, view));
    map[1] = 11;
    EXPECT_EQ(view.value(), 11);
    for (int k = 2; k < 200; ++k)
        map[k] = k;
    EXPECT_GT(map.Capacity(), 200);
    EXPECT_EQ(view.value(), 11);
    EXPECT_EQ(first, 11);
    view.value() = 12;
    EXPECT_EQ(map[1], 12);
    first = 13;
    EXPECT_EQ(map[1], 13);
    EXPECT_EQ(view.key(), 1);
}

// The address of every entry holds from its insertion on, across every growth and rehash of a map grown from the
// smallest capacity to 100,000 keys, and across removals of other keys and the reuse of their slots.
TEST_F(NativeHashMapTest, EntriesKeepTheirAddressesAcross100000Insertions) {
    constexpr int kKeys = 100000;
    Map& map = Make(1);
    std::vector<int*> values;
    for (int k = 0; k < kKeys; ++k) {
        int& value = map[k * 7919];
        value = k;
        values.push_back(&value);
    }
    for (int k = 0; k < kKeys; k += 3)
        ASSERT_TRUE(map.Remove(k * 7919));
    for (int k = 0; k < kKeys; k += 3)
        map[-1 - k] = -k;
    for (int k = 0; k < kKeys; ++k) {
        if (k % 3 == 0)
            continue;
        KV<int, int> view;
        ASSERT_TRUE(map.TryGetValue(k * 7919, view)) << k;
        ASSERT_EQ(&view.value(), values[static_cast<std::size_t>(k)]) << k;
        ASSERT_EQ(*values[static_cast<std::size_t>(k)], k);
    }
    EXPECT_EQ(map.Count(), kKeys);
}

// Up to eight used slots a lookup compares keys alone; from nine on it hashes. Remove always hashes.
TEST_F(NativeHashMapTest, SmallMapsAreScannedWithoutHashing) {
    NativeHashMap<CountedKey, int> map(32, AllocatorType::Persistent);
    for (int id = 0; id < 8; ++id)
        map.AddCopy({id, id}, id);
    CountedKey::hashes = 0;
    // A wrong hash in the probe does not matter to a scan.
    EXPECT_TRUE(map.ContainsKey({3, 12345}));
    EXPECT_EQ(CountedKey::hashes, 0);
    EXPECT_FALSE(map.Remove({3, 12345}));
    EXPECT_EQ(CountedKey::hashes, 1);
    map.AddCopy({8, 8}, 8);
    CountedKey::hashes = 0;
    EXPECT_FALSE(map.ContainsKey({3, 12345}));
    EXPECT_TRUE(map.ContainsKey({3, 3}));
    EXPECT_EQ(CountedKey::hashes, 2);
    map.Dispose();
}

TEST_F(NativeHashMapTest, BucketsAreTheLow31BitsModuloTheCapacity) {
    NativeHashMap<CountedKey, int> map(32, AllocatorType::Persistent);
    const int capacity = map.Capacity();
    map.AddCopy({1, -5}, 1);
    auto* buffer = map.ToPtr().ToPointer<HashMapBuffer>();
    EXPECT_EQ(buffer->_buckets[(-5 & 0x7FFFFFFF) % capacity], 0);
    EXPECT_EQ(buffer->GetEntry(0)->hash(), -5 & 0x7FFFFFFF);
    map.Dispose();
}

// Integer keys are matched on their chains by the key alone: keys whose masked hashes coincide (a key and the
// same key with the sign bit set; 64-bit keys whose halves XOR alike) share a bucket and must still keep apart,
// on the chain walks of lookups, inserts and removals alike.
template <class K> void KeysOfOneHashStayApart(const std::vector<K>& sameHash, K absent) {
    NativeHashMap<K, int> map(1, AllocatorType::Persistent);
    for (int filler = 0; filler < 20; ++filler) // past the small-map scan, so that every lookup walks a chain
        map.AddCopy(static_cast<K>(1000 + filler), -1);
    for (std::size_t i = 0; i < sameHash.size(); ++i)
        map.AddCopy(sameHash[i], static_cast<int>(i));
    EXPECT_THROW(map.AddCopy(sameHash[0], 9), std::runtime_error);
    for (std::size_t i = 0; i < sameHash.size(); ++i) {
        int value = -2;
        ASSERT_TRUE(map.TryGetValueCopy(sameHash[i], value));
        EXPECT_EQ(value, static_cast<int>(i));
    }
    EXPECT_FALSE(map.ContainsKey(absent));
    EXPECT_FALSE(map.Remove(absent));
    EXPECT_TRUE(map.Remove(sameHash[0]));
    EXPECT_FALSE(map.ContainsKey(sameHash[0]));
    for (std::size_t i = 1; i < sameHash.size(); ++i)
        EXPECT_EQ(map[sameHash[i]], static_cast<int>(i));
    map.Dispose();
}

TEST_F(NativeHashMapTest, IntegerKeysSharingAHashStayApart) {
    KeysOfOneHashStayApart<std::int32_t>({-5, 0x7FFFFFFB}, 0x7FFFFFFB - 0x10000);
    KeysOfOneHashStayApart<std::int64_t>({0, (std::int64_t{1} << 32) | 1, (std::int64_t{7} << 32) | 7},
                                         (std::int64_t{3} << 32) | 3);
}

// Keys that all share one hash land in one chain: correct, only slower; a rehash lists the chain from the
// highest slot down.
TEST_F(NativeHashMapTest, OneBucketForEveryKeyStillWorks) {
    NativeHashMap<CountedKey, int> map(3, AllocatorType::Persistent);
    for (int id = 0; id < 40; ++id)
        map.AddCopy({id, 7}, id * 2);
    for (int id = 0; id < 40; id += 2)
        EXPECT_TRUE(map.Remove({id, 7}));
    for (int id = 0; id < 40; ++id) {
        int value = -1;
        EXPECT_EQ(map.TryGetValueCopy({id, 7}, value), id % 2 == 1) << id;
        if (id % 2 == 1) {
            EXPECT_EQ(value, id * 2);
        }
    }
    EXPECT_EQ(map.Count(), 20);
    auto* buffer = map.ToPtr().ToPointer<HashMapBuffer>();
    buffer->AllocMoreAndRehash(HashHelper::GetPrime(buffer->capacity() * 2), AllocatorType::Persistent);
    std::vector<int> chain;
    for (int slot = buffer->_buckets[7 % buffer->capacity()]; slot >= 0; slot = buffer->GetEntry(slot)->next())
        chain.push_back(slot);
    ASSERT_EQ(chain.size(), 20u);
    EXPECT_TRUE(std::is_sorted(chain.rbegin(), chain.rend()));
    map.Dispose();
}

TEST_F(NativeHashMapTest, EnumeratesInSlotOrder) {
    Map& map = Make(8);
    for (int k : {1, 2, 3})
        map.AddCopy(k, k);
    EXPECT_EQ(Keys(map), (std::vector<int>{1, 2, 3}));
    map.Remove(2);
    map.AddCopy(4, 4);
    EXPECT_EQ(Keys(map), (std::vector<int>{1, 4, 3}));
}

struct BetweenSteps {
    const char* name;
    std::function<void(Map&, MapEnumerator<int, int>&)> change;
    bool raises;
};

TEST_F(NativeHashMapTest, EnumeratorRefusesToGoOnAfterAChange) {
    const BetweenSteps cases[] = {
        {"add", [](Map& m, MapEnumerator<int, int>&) { m.AddCopy(9, 9); }, true},
        {"remove", [](Map& m, MapEnumerator<int, int>&) { m.Remove(3); }, true},
        {"failed remove", [](Map& m, MapEnumerator<int, int>&) { m.Remove(42); }, false},
        {"write through Current", [](Map&, MapEnumerator<int, int>& e) { e.Current().value() = 5; }, false},
        {"write through indexer", [](Map& m, MapEnumerator<int, int>&) { m[1] = 6; }, false},
        {"reset after an add",
         [](Map& m, MapEnumerator<int, int>& e) {
             m.AddCopy(9, 9);
             e.Reset();
         },
         true},
    };
    for (const auto& c : cases) {
        Map& map = Make(8);
        for (int k : {1, 2, 3})
            map.AddCopy(k, k);
        auto e = map.GetEnumerator();
        ASSERT_TRUE(e.MoveNext()) << c.name;
        c.change(map, e);
        if (c.raises) {
            try {
                e.MoveNext();
                ADD_FAILURE() << c.name << ": went on";
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), detail::kEnumFailedVersion) << c.name;
            }
        } else {
            EXPECT_TRUE(e.MoveNext()) << c.name;
        }
    }
    // A cleared map ends the walk quietly; the iterators raise as the enumerator does.
    Map& map = Make(8);
    for (int k : {1, 2, 3})
        map.AddCopy(k, k);
    auto e = map.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    map.Clear();
    EXPECT_FALSE(e.MoveNext());
    map.AddCopy(1, 1);
    map.AddCopy(2, 2);
    EXPECT_THROW(
        for (const auto kv
             : map) {
            if (kv.key() == 1)
                map.Remove(2);
        },
        std::logic_error);
}

TEST_F(NativeHashMapTest, ClearKeepsCapacityAndVersion) {
    Map& map = Make(3);
    for (int k = 0; k < 10; ++k)
        map[k] = k;
    const int capacity = map.Capacity();
    const int version = BufferOf(map)->version;
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(BufferOf(map)->usecount(), 0);
    EXPECT_EQ(map.Capacity(), capacity);
    EXPECT_EQ(BufferOf(map)->version, version);
    EXPECT_FALSE(map.ContainsKey(3));
    map[42] = 1;
    EXPECT_NE(BufferOf(map)->GetEntry(0), nullptr);
    EXPECT_EQ(Keys(map), std::vector<int>{42});
}

TEST_F(NativeHashMapTest, CopyToReproducesOrStopsAtAHeldKey) {
    Map& source = Make(8);
    for (int k : {1, 2, 3, 4})
        source.AddCopy(k, k * 10);
    Map& empty = Make(3);
    source.CopyTo(empty);
    EXPECT_EQ(empty.Count(), 4);
    for (int k : {1, 2, 3, 4})
        EXPECT_EQ(empty[k], k * 10);

    Map& holding = Make(8);
    holding.AddCopy(3, 0);
    EXPECT_THROW(source.CopyTo(holding), std::runtime_error);
    EXPECT_EQ(holding.Count(), 3); // 1 and 2 copied before slot 2's key 3
    EXPECT_EQ(holding[1], 10);
    EXPECT_EQ(holding[3], 0);
    EXPECT_FALSE(holding.ContainsKey(4));
}

TEST_F(NativeHashMapTest, TextForms) {
    Map& map = Make(3);
    EXPECT_EQ(map.ToString(), "Capacity=3,Count=0\n");
    map.AddCopy(1, 2);
    EXPECT_EQ(map.ToString(), "Capacity=3,Count=1\n[key=1,value=2]\n");
    EXPECT_EQ(Map::Null.ToString(), "Null");
}

TEST_F(NativeHashMapTest, HandlesOfOneBufferAreEqualWhateverTheirKind) {
    Map& map = Make(4);
    Map rebuilt = Map::ConvertFrom(map.ToPtr());
    EXPECT_EQ(rebuilt, map);
    EXPECT_EQ(rebuilt.GetHashCode(), map.GetHashCode());
    rebuilt[1] = 5; // grows in the kind it resolves
    EXPECT_EQ(rebuilt.allocator(), AllocatorType::Persistent);
    EXPECT_EQ(map[1], 5);
    Map copy = map;
    map.Dispose();
    EXPECT_FALSE(map.isAllocated());
    EXPECT_FALSE(copy.isAllocated());
    map.Dispose();
    copy.Dispose();
    EXPECT_EQ(map, Map::Null);
    maps.clear();
}

// The ECS core's key types with their stated rules: equal by content across buffers, the filters' hashes in
// wrapping 32-bit arithmetic, a chunk equal by address, a command buffer equal by entity id alone.
TEST_F(NativeHashMapTest, EcsKeyTypesFindTheirEqualsInOtherBuffers) {
    std::vector<NativeBitMap> bitmaps;
    auto bits = [&](std::initializer_list<int> set) {
        NativeBitMap& b = bitmaps.emplace_back(2, AllocatorType::Persistent);
        for (int i : set)
            b.Set(i, true);
        return b;
    };
    const testing::ArchetypeFilter filter{bits({1, 70}), bits({3})};
    const testing::ArchetypeFilter sameFilter{bits({1, 70}), bits({3})};
    const testing::ArchetypeFilter swapped{bits({3}), bits({1, 70})};
    const std::uint32_t none = static_cast<std::uint32_t>(filter._none.GetHashCode());
    const std::uint32_t all = static_cast<std::uint32_t>(filter._all.GetHashCode());
    EXPECT_EQ(filter.GetHashCode(), static_cast<std::int32_t>(none ^ (all * 397u)));
    const testing::FlagFilter flags{bits({0, 127}), bits({64})};
    const testing::FlagFilter sameFlags{bits({0, 127}), bits({64})};
    const std::uint32_t andFlag = static_cast<std::uint32_t>(flags._andFlag.GetHashCode());
    const std::uint32_t notFlag = static_cast<std::uint32_t>(flags._notFlag.GetHashCode());
    EXPECT_EQ(flags.GetHashCode(), static_cast<std::int32_t>((andFlag + notFlag) * 1521134295u));

    NativeHashMap<testing::ArchetypeFilter, int> filters(4, AllocatorType::Persistent);
    filters[filter] = 1;
    EXPECT_TRUE(filters.ContainsKey(sameFilter));
    EXPECT_FALSE(filters.ContainsKey(swapped));
    NativeHashMap<testing::FlagFilter, int> flagMap(4, AllocatorType::Persistent);
    flagMap[flags] = 2;
    int value = 0;
    EXPECT_TRUE(flagMap.TryGetValueCopy(sameFlags, value));
    EXPECT_EQ(value, 2);

    int a = 0, b = 0;
    NativeHashMap<testing::ArchetypeChunk, int> chunks(4, AllocatorType::Persistent);
    chunks[{&a}] = 1;
    EXPECT_TRUE(chunks.ContainsKey({&a}));
    EXPECT_FALSE(chunks.ContainsKey({&b}));
    EXPECT_EQ(testing::ArchetypeChunk{&a}.GetHashCode(),
              static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&a)));

    filters.Dispose();
    flagMap.Dispose();
    chunks.Dispose();
    for (NativeBitMap& m : bitmaps)
        m.Dispose();
}

} // namespace
} // namespace framework::Native::core
