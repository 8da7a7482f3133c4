// The untyped enumeration of the maps, the sets and the fast dictionary: the same walk as the typed enumerator,
// items as std::any of the typed item, "EnumOpCantHappen" when the enumerator stands on no item, and the typed
// enumerator's version rule behind the interface.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "native/core/containers/FastDictionary.h"
#include "native/core/containers/IEnumerator.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;
using Map = NativeHashMap<int, int>;
using Set = NativeHashSet<int>;
using Dict = Game::structs::FastDictionary<int, int>;

static_assert(IMapIEnumerable<Map> && !ISetIEnumerable<Map>);
static_assert(ISetIEnumerable<Set> && !IMapIEnumerable<Set>);
static_assert(IEnumerable<Dict>);

void ExpectNoCurrent(const IEnumerator& e, const char* where) {
    try {
        e.UntypedCurrent();
        ADD_FAILURE() << where << ": gave an item";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), detail::kEnumOpCantHappen) << where;
    }
}

// One container behind the interface: how to walk it untyped, read an item's key, and change it.
struct Row {
    const char* name;
    std::function<std::unique_ptr<IEnumerator>()> enumerate;
    std::function<int(const std::any&)> key;
    std::function<void(int)> add;
    std::function<void(int)> remove;
    std::function<void()> clear;
};

class UntypedEnumerationTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        map = Map(8, AllocatorType::Persistent);
        set = Set(8, AllocatorType::Persistent);
    }
    void TearDown() override {
        map.Dispose();
        set.Dispose();
        ManagerTest::TearDown();
    }
    std::vector<Row> Rows() {
        return {
            {"map", [this] { return map.GetUntypedEnumerator(); },
             [](const std::any& item) { return std::any_cast<KV<int, int>>(item).key(); },
             [this](int k) { map.AddCopy(k, k * 10); }, [this](int k) { map.Remove(k); }, [this] { map.Clear(); }},
            {"set", [this] { return set.GetUntypedEnumerator(); },
             [](const std::any& item) { return std::any_cast<int>(item); }, [this](int k) { set.Add(k); },
             [this](int k) { set.Remove(k); }, [this] { set.Clear(); }},
            {"dictionary", [this] { return dict.GetUntypedEnumerator(); },
             [](const std::any& item) { return std::any_cast<Dict::DictionaryItem>(item).key(); },
             [this](int k) {
                 bool exsit = false;
                 dict.Set(k, k * 10, exsit);
             },
             [this](int k) { dict.RemoveSlow(k); }, [this] { dict.Clear(); }},
        };
    }
    Map map;
    Set set;
    Dict dict;
};

// Slot order with a reused slot (1, 4, 3), and no item before the first step, after the end or after Reset.
TEST_F(UntypedEnumerationTest, WalksInSlotOrderAndHasNoItemOutsideTheWalk) {
    for (const Row& row : Rows()) {
        for (int k : {1, 2, 3})
            row.add(k);
        row.remove(2);
        row.add(4);
        auto e = row.enumerate();
        ExpectNoCurrent(*e, row.name);
        std::vector<int> keys;
        while (e->MoveNext())
            keys.push_back(row.key(e->UntypedCurrent()));
        EXPECT_EQ(keys, (std::vector<int>{1, 4, 3})) << row.name;
        ExpectNoCurrent(*e, row.name);
        EXPECT_FALSE(e->MoveNext()) << row.name;
        ExpectNoCurrent(*e, row.name);
        e->Reset();
        ExpectNoCurrent(*e, row.name);
        ASSERT_TRUE(e->MoveNext()) << row.name;
        EXPECT_EQ(row.key(e->UntypedCurrent()), 1) << row.name;
    }
}

// A change between two steps raises as the typed walk does; a container cleared under the walk ends it quietly
// and leaves no current item behind.
TEST_F(UntypedEnumerationTest, KeepsTheVersionRuleAndForgetsAClearedItem) {
    for (const Row& row : Rows()) {
        for (int k : {1, 2, 3})
            row.add(k);
        auto e = row.enumerate();
        ASSERT_TRUE(e->MoveNext()) << row.name;
        row.add(9);
        try {
            e->MoveNext();
            ADD_FAILURE() << row.name << ": went on";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), detail::kEnumFailedVersion) << row.name;
        }
        auto f = row.enumerate();
        ASSERT_TRUE(f->MoveNext()) << row.name;
        row.clear();
        ExpectNoCurrent(*f, row.name);
        EXPECT_FALSE(f->MoveNext()) << row.name;
    }
}

// The map's item is the entry's view, writable in place; a disposed enumerator has no item.
TEST_F(UntypedEnumerationTest, TheMapItemIsALiveViewAndDisposeEndsIt) {
    map.AddCopy(5, 50);
    auto e = map.GetUntypedEnumerator();
    ASSERT_TRUE(e->MoveNext());
    std::any_cast<KV<int, int>>(e->UntypedCurrent()).value() = 51;
    int value = 0;
    EXPECT_TRUE(map.TryGetValueCopy(5, value));
    EXPECT_EQ(value, 51);
    EXPECT_THROW(std::any_cast<int>(e->UntypedCurrent()), std::bad_any_cast);
    e->Dispose();
    ExpectNoCurrent(*e, "disposed map enumerator");

    bool exsit = false;
    dict.Set(1, 10, exsit);
    auto d = dict.GetEnumerator();
    ASSERT_TRUE(d.MoveNext());
    d.Dispose();
    try {
        d.UntypedCurrent();
        ADD_FAILURE() << "disposed dictionary enumerator gave an item";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), detail::kEnumOpCantHappen);
    }
}

} // namespace
} // namespace framework::Native::core
