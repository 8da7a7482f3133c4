// The fast dictionary: prime capacities and the resize on a full table, the linear and bucket search modes,
// key-and-slot access that refuses freed and reused slots, KeyIndex equality, helpers and items across a
// resize, last-in first-out slot reuse, and the enumerator's version rules.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "native/core/containers/FastDictionary.h"

namespace Game::structs {
namespace {

using Dict = FastDictionary<int, int>;

// A key with a chosen hash, so that chains can be arranged.
struct Key {
    int id;
    int hash;
    bool Equals(const Key& other) const { return id == other.id; }
    std::int32_t GetHashCode() const { return hash; }
};

int Add(Dict& d, int key, int value) {
    bool exsit = true;
    const int slot = d.Set(key, value, exsit);
    EXPECT_FALSE(exsit) << key;
    return slot;
}

TEST(FastDictionaryTest, CapacitiesAndResize) {
    Dict d;
    EXPECT_EQ(d.Capacity(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Add(d, k * 10, k), k);
    EXPECT_EQ(d.Capacity(), 3);
    EXPECT_EQ(Add(d, 30, 3), 3);
    EXPECT_EQ(d.Capacity(), 7);
    for (int k = 0; k < 4; ++k) {
        int value = -1;
        EXPECT_TRUE(d.TryGetValueSlow(k * 10, value));
        EXPECT_EQ(value, k);
    }
    EXPECT_EQ(Dict(32).Capacity(), 37);
    try {
        Dict(-1);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), HashHelper::kNegativePrime);
    }
}

// Nine keys in one hash class: the first eight are found by scanning, the ninth switches to chains, and every
// key must be on its chain, including those added while scanning.
TEST(FastDictionaryTest, KeysAddedWhileScanningAreOnTheirChains) {
    FastDictionary<Key, int> d(16);
    for (int id = 0; id < 9; ++id) {
        bool exsit = false;
        d.Set({id, id % 3}, id, exsit);
    }
    for (int id = 0; id < 9; ++id)
        EXPECT_EQ(d.GetExsitKeyIndex({id, id % 3}), id);
    // A wrong hash is invisible to a scan and fatal to a chain walk.
    EXPECT_EQ(d.GetExsitKeyIndex({4, 2}), -1);
    FastDictionary<Key, int> small(16);
    bool exsit = false;
    small.Set({4, 1}, 4, exsit);
    EXPECT_EQ(small.GetExsitKeyIndex({4, 2}), 0);
}

TEST(FastDictionaryTest, RemovingByKeyInLinearModeKeepsChainsWhole) {
    FastDictionary<Key, int> d(3);
    bool exsit = false;
    for (int id = 0; id < 4; ++id)
        d.Set({id, 5}, id, exsit);     // one chain: 3, 2, 1, 0
    EXPECT_TRUE(d.RemoveSlow({1, 5})); // neither the head nor the tail of its chain
    for (int id = 4; id < 30; ++id)
        d.Set({id, id < 12 ? 5 : id}, id, exsit);
    for (int id = 0; id < 30; ++id) {
        int value = -1;
        EXPECT_EQ(d.TryGetValueSlow({id, id < 12 ? 5 : id}, value), id != 1) << id;
        if (id != 1) {
            EXPECT_EQ(value, id);
        }
    }
}

TEST(FastDictionaryTest, SetOfAPresentKeyReportsItsSlotAndCountsAsAChange) {
    Dict d;
    Add(d, 1, 10);
    Add(d, 2, 20);
    auto e = d.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    bool exsit = false;
    EXPECT_EQ(d.Set(2, 21, exsit), 1);
    EXPECT_TRUE(exsit);
    EXPECT_THROW(e.MoveNext(), std::logic_error);
    int value = 0;
    EXPECT_TRUE(d.TryGetValue(2, 1, value));
    EXPECT_EQ(value, 21);
}

TEST(FastDictionaryTest, FreedSlotsAreReusedLastInFirstOut) {
    Dict d(16);
    for (int k = 0; k < 7; ++k)
        Add(d, k, k);
    EXPECT_TRUE(d.Remove(2, 2));
    EXPECT_TRUE(d.Remove(5, 5));
    EXPECT_EQ(Add(d, 100, 0), 5);
    EXPECT_EQ(Add(d, 101, 0), 2);
    EXPECT_EQ(Add(d, 102, 0), 7);
}

TEST(FastDictionaryTest, KeyAndSlotFormsRefuseStaleSlots) {
    Dict d(16);
    Add(d, 1, 10);
    const int slot = Add(d, 2, 20);
    EXPECT_TRUE(d.Remove(2, slot));
    EXPECT_EQ(Add(d, 3, 30), slot); // the slot now holds another key
    int value = -1;
    EXPECT_FALSE(d.Remove(2, slot));
    EXPECT_FALSE(d.ContainsKey(2, slot));
    EXPECT_FALSE(d.TryGetValue(2, slot, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(d.RemoveWithValue(2, slot, value));
    for (const int bad : {-1, 2, 100})
        EXPECT_FALSE(d.ContainsKey(1, bad)) << bad;
    EXPECT_TRUE(d.RemoveWithValue(3, slot, value));
    EXPECT_EQ(value, 30);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_TRUE(d.ContainsKeySlow(1));
}

TEST(FastDictionaryTest, KeyIndexEqualityAndValidity) {
    Dict d;
    bool exsit = false;
    const KeyIndex<int> fk = d.SetFK(4, 40, exsit);
    EXPECT_TRUE(fk.validate());
    EXPECT_EQ(fk.index(), 0);
    const KeyIndex<int> none;
    EXPECT_FALSE(none.validate());
    EXPECT_FALSE(d.ContainsKey(none));
    Dict zeroKey;
    zeroKey.Set(0, 1, exsit); // the default key in slot 0: still refused, the default holds no slot
    EXPECT_FALSE(zeroKey.ContainsKey(none));
    const KeyIndex<int> otherSlot(4, 3);
    EXPECT_TRUE(fk.Equals(otherSlot));
    EXPECT_FALSE(fk == otherSlot);
    EXPECT_TRUE(fk == KeyIndex<int>(4, 0));
    EXPECT_EQ(fk.GetHashCode(), 4);
    Dict::DictionaryHelper helper;
    ASSERT_TRUE(d.TryGetValueRef(fk, helper));
    EXPECT_EQ(helper.value(), 40);
    KeyIndex<int> viaRef;
    d.SetRefFK(5, viaRef, exsit) = 50;
    EXPECT_TRUE(viaRef.validate());
    int value = 0;
    EXPECT_TRUE(d.TryGetValue(viaRef, value));
    EXPECT_EQ(value, 50);
    EXPECT_TRUE(d.Remove(viaRef));
}

TEST(FastDictionaryTest, HelpersFollowAResizeAndItemsKeepTheirArray) {
    Dict d;
    Add(d, 1, 10);
    Dict::DictionaryHelper helper;
    ASSERT_TRUE(d.TryGetValueRef(1, 0, helper));
    auto e = d.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    const auto item = e.Current();
    for (int k = 2; k < 20; ++k)
        Add(d, k, k);
    helper.value() = 11;
    int value = 0;
    ASSERT_TRUE(d.TryGetValue(1, 0, value));
    EXPECT_EQ(value, 11);
    EXPECT_EQ(item.value(), 10); // the array of before the resize
    EXPECT_EQ(item.key(), 1);
    Dict::DictionaryHelper slow;
    ASSERT_TRUE(d.TryGetValueRefSlow(1, slow));
    EXPECT_EQ(slow.index(), 0);
}

TEST(FastDictionaryTest, EnumerationAndClear) {
    Dict d;
    d.Clear(); // nothing to do
    for (int k : {1, 2, 3})
        Add(d, k, k * 10);
    d.RemoveSlow(2);
    std::vector<int> keys;
    for (const auto& item : d)
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<int>{1, 3}));
    auto e = d.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    d.Clear();
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.Capacity(), 3);
    EXPECT_EQ(Add(d, 9, 9), 0);
    int removed = -1;
    EXPECT_TRUE(d.RemoveSlowWithValue(9, removed));
    EXPECT_EQ(removed, 9);
    EXPECT_FALSE(d.RemoveSlowWithValue(9, removed));
    EXPECT_EQ(removed, 0);
}

TEST(FastDictionaryTest, TextKeysAndValues) {
    FastDictionary<std::string, std::string> d;
    bool exsit = false;
    for (const char* k : {"a", "b", "c", "d", "e"})
        d.Set(k, std::string(k) + "!", exsit);
    std::string value;
    EXPECT_TRUE(d.TryGetValueSlow("d", value));
    EXPECT_EQ(value, "d!");
    EXPECT_TRUE(d.RemoveSlowWithValue("a", value));
    EXPECT_EQ(value, "a!");
    EXPECT_FALSE(d.ContainsKeySlow("a"));
}

} // namespace
} // namespace Game::structs
