// The list: element references that hold across growth, inserts and removals; slot reuse under AddRef; the
// search and removal forms; CopyTo appending; the refused constructions and the text forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <stdexcept>
#include <vector>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/NativeList.h"
#include "native/core/containers/tests/ContainerTestSupport.h"
#include "native/core/memory/PersistentAllocator.h"

namespace framework::Native::core {
namespace {

using testing::KindTest;
using testing::ManagerTest;
using List = NativeList<int>;

std::vector<int> Values(const List& list) {
    std::vector<int> values;
    for (const int v : list)
        values.push_back(v);
    return values;
}

using NativeListKinds = KindTest;

TEST_P(NativeListKinds, ReferencesHoldAcrossGrowthAndInserts) {
    List list(4, Kind());
    for (int v : {1, 2, 3, 4})
        list.Add(v);
    int& first = list[0];
    int& third = list[2];
    list.Add(5);
    EXPECT_EQ(list.Capacity(), 8);
    list.InsertAt(0, 0); // [0, 1, 2, 3, 4, 5]
    list.RemoveAt(1);    // [0, 2, 3, 4, 5]
    EXPECT_EQ(first, 1); // removed from the list, its slot not yet reused
    EXPECT_EQ(third, 3);
    third = 1000;
    EXPECT_EQ(Values(list), (std::vector<int>{0, 2, 1000, 4, 5}));
    for (int v = 6; v < 40; ++v)
        list.InsertAt(v, list.Count() / 2);
    EXPECT_EQ(list.Count(), 39);
    EXPECT_EQ(third, 1000);
    EXPECT_EQ(&list[list.IndexOf(1000)], &third);
    list.Dispose();
}

// New entry blocks must read zero even where they land on memory an earlier user dirtied. The first persistent
// heap is filled with dirty blocks and every other one released, so that the list's blocks come from its last
// untouched bytes and then from released chunks; after the rest are released (merged and given back to the
// untouched room) a second list grows over the same memory. Every never-used slot must read zero.
using NativeListReuseTest = ManagerTest;

// A persistent block filled as an earlier user leaves memory.
std::uint8_t* DirtyBlock(int size) {
    auto* block = AllocatorManager::Alloc(size, AllocatorType::Persistent).ToPointer();
    std::memset(block, 0xAB, static_cast<std::size_t>(size));
    return block;
}
// Frees blocks[first], blocks[first + 2], ...: the ones between stay, so that the freed ones are not merged.
void FreeEveryOther(const std::vector<std::uint8_t*>& blocks, std::size_t first) {
    for (std::size_t i = first; i < blocks.size(); i += 2)
        AllocatorManager::Free(blocks[i]);
}

TEST_F(NativeListReuseTest, NeverUsedSlotsReadZeroOnReleasedMemory) {
    auto* persistent = static_cast<PersistentAllocator*>(AllocatorManager::AllocatorOf(AllocatorType::Persistent));
    ASSERT_EQ(persistent->heapCount(), 1);
    MemHeap& heap = persistent->heap(0);
    std::vector<std::uint8_t*> blocks;
    for (int i = 0; heap.remainSize() > 3200; ++i)
        blocks.push_back(DirtyBlock(8 + (i * 104) % 3000));
    FreeEveryOther(blocks, 0);
    for (int round = 0; round < 2; ++round) {
        List list(1, AllocatorType::Persistent);
        for (int i = 0; i < 5000; ++i) {
            int& slot = list.AddRef();
            ASSERT_EQ(slot, 0) << "slot " << i << " in round " << round;
            slot = -1;
        }
        list.Dispose();
        if (round == 0)
            FreeEveryOther(blocks, 1);
    }
}

// Every growth pattern against a std::vector model, over memory an earlier user dirtied and released: after each
// step the count, the capacity (doubling when full) and the new element's place agree with the model, where the
// place is the entry the chain of blocks holds for the element's slot (walked block by block, apart from the
// store's table); after each growth and at the end the whole order agrees. Appends into a grown store take their
// fresh slots in its last block, so the patterns cross block boundaries, refill the first blocks after Clear, and
// reuse slots freed at the end and in the middle.
TEST_F(NativeListReuseTest, GrowthPatternsMatchAVectorOverDirtyMemory) {
    struct Step {
        enum Op { Add, InsertFront, RemoveLast, RemoveAt, Clear } op;
        int times;
    };
    struct Case {
        const char* name;
        int capacity;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one element", 1, {{Step::Add, 1}}},
        {"two elements", 1, {{Step::Add, 2}}},
        {"a block boundary and one past", 1, {{Step::Add, 1024}, {Step::Add, 1}}},
        {"many blocks", 1, {{Step::Add, 5000}}},
        {"clear and regrow",
         1,
         {{Step::Add, 3000}, {Step::Clear, 1}, {Step::Add, 5000}, {Step::Clear, 1}, {Step::Add, 7}}},
        {"removals at the end and in the middle",
         1,
         {{Step::Add, 600}, {Step::RemoveLast, 3}, {Step::Add, 10}, {Step::RemoveAt, 2}, {Step::Add, 700}}},
        {"inserts at the front", 1, {{Step::Add, 300}, {Step::InsertFront, 5}, {Step::Add, 900}}},
        {"an odd first capacity", 3, {{Step::Add, 2000}}},
    };
    std::vector<std::uint8_t*> dirt;
    for (int i = 0; i < 400; ++i)
        dirt.push_back(DirtyBlock(64 + (i * 520) % 9000));
    FreeEveryOther(dirt, 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List list(c.capacity, AllocatorType::Persistent);
        const auto* buffer = list.ToPtr().ToPointer<ListBuffer>();
        std::vector<int> model;
        int capacity = c.capacity;
        int next = 1;
        const auto placeOf = [&](int position) {
            EntryBuffer* store = buffer->_entries;
            auto* entry =
                EntryListData::GetEntry<ListEntry>(store->_dataList, buffer->_indexArray[position], store->_entrySize);
            return reinterpret_cast<int*>(ListBuffer::GetValue(entry));
        };
        const auto expectOrder = [&] {
            ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
            for (int i = 0; i < list.Count(); ++i) {
                ASSERT_EQ(list[i], model[static_cast<std::size_t>(i)]) << i;
                ASSERT_EQ(&list[i], placeOf(i)) << i;
            }
            EXPECT_EQ(testing::ToVector(list), model);
        };
        for (const Step& step : c.steps) {
            for (int n = 0; n < step.times; ++n) {
                const int grownFrom = list.Capacity();
                int touched = static_cast<int>(model.size());
                switch (step.op) {
                case Step::Add:
                    capacity *= model.size() == static_cast<std::size_t>(capacity) ? 2 : 1;
                    list.Add(next);
                    model.push_back(next++);
                    break;
                case Step::InsertFront:
                    capacity *= model.size() == static_cast<std::size_t>(capacity) ? 2 : 1;
                    list.InsertAt(next, 0);
                    model.insert(model.begin(), next++);
                    touched = 0;
                    break;
                case Step::RemoveLast:
                    list.RemoveAt(list.Count() - 1);
                    model.pop_back();
                    touched = -1;
                    break;
                case Step::RemoveAt:
                    list.RemoveAt(100);
                    model.erase(model.begin() + 100);
                    touched = -1;
                    break;
                case Step::Clear:
                    list.Clear();
                    model.clear();
                    touched = -1;
                    break;
                }
                ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
                ASSERT_EQ(list.Capacity(), capacity);
                if (touched >= 0) {
                    ASSERT_EQ(list[touched], model[static_cast<std::size_t>(touched)]);
                    ASSERT_EQ(&list[touched], placeOf(touched)) << "position " << touched;
                }
                if (list.Capacity() != grownFrom)
                    expectOrder();
            }
        }
        expectOrder();
        list.Dispose();
    }
    FreeEveryOther(dirt, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NativeListKinds, ::testing::ValuesIn(testing::kKinds), Vorex::Testing::CaseName{});

class NativeListTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        list = List(4, AllocatorType::Persistent);
    }
    void TearDown() override {
        list.Dispose();
        ManagerTest::TearDown();
    }
    List list;
};

TEST_F(NativeListTest, InsertAtTheFrontKeepsReferences) {
    for (int v : {1, 2, 3})
        list.Add(v);
    int& a = list[0];
    list.InsertAt(9, 0);
    EXPECT_EQ(Values(list), (std::vector<int>{9, 1, 2, 3}));
    EXPECT_EQ(a, 1);
}

// Grown from 4 to 100,000 elements (16 growth steps), with inserts at the front on the way: every element keeps
// its address, and the indexer and the iterators read the list's order.
TEST_F(NativeListTest, ReferencesHoldAcross100000Appends) {
    constexpr int kElements = 100000;
    std::vector<int*> addresses;
    for (int v = 0; v < kElements; ++v) {
        if (v % 1000 == 0) {
            list.InsertAt(v, 0);
            addresses.insert(addresses.begin(), &list[0]);
        } else {
            list.Add(v);
            addresses.push_back(&list[list.Count() - 1]);
        }
    }
    ASSERT_EQ(list.Count(), kElements);
    int position = 0;
    for (const int v : list) {
        ASSERT_EQ(&list[position], addresses[static_cast<std::size_t>(position)]) << position;
        ASSERT_EQ(v, *addresses[static_cast<std::size_t>(position)]) << position;
        ++position;
    }
    EXPECT_EQ(list[0], 99000);
    EXPECT_EQ(list[100], 1);
}

TEST_F(NativeListTest, AddRefAfterRemoveAtHandsOutTheRemovedBytes) {
    for (int v : {1, 2, 3})
        list.Add(v);
    list.RemoveAt(1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.AddRef(), 2);
}

// Add appends in place while a fresh slot has room and through InsertAt otherwise: both leave the record as
// InsertAt(Count) does (slot, order, counters, version, the entry's links), with room, when full and when a
// removed slot is to be reused.
TEST_F(NativeListTest, AddLeavesTheRecordAsInsertAtTheEnd) {
    struct Case {
        const char* name;
        int before; // elements added first (capacity 4)
        bool removeOne;
    };
    for (const Case& c : {Case{"room", 2, false}, Case{"full", 4, false}, Case{"freed slot", 3, true}}) {
        SCOPED_TRACE(c.name);
        List added(4, AllocatorType::Persistent);
        List inserted(4, AllocatorType::Persistent);
        for (List* l : {&added, &inserted}) {
            for (int v = 0; v < c.before; ++v)
                l->Add(v);
            if (c.removeOne)
                l->RemoveAt(0);
        }
        added.Add(7);
        inserted.InsertAt(7, inserted.Count());
        const auto* a = added.ToPtr().ToPointer<ListBuffer>();
        const auto* b = inserted.ToPtr().ToPointer<ListBuffer>();
        EXPECT_EQ(a->version, b->version);
        EXPECT_EQ(a->capacity(), b->capacity());
        EXPECT_EQ(a->_entries->usecount, b->_entries->usecount);
        EXPECT_EQ(a->_entries->_freecount, b->_entries->_freecount);
        ASSERT_EQ(a->count(), b->count());
        for (int i = 0; i < a->count(); ++i)
            EXPECT_EQ(a->_indexArray[i], b->_indexArray[i]) << i;
        const int slot = a->_indexArray[a->count() - 1];
        ListEntry* entry = a->_entries->EntryAt<ListEntry>(slot);
        EXPECT_EQ(entry->next(), -1);
        EXPECT_EQ(entry->hash(), 0);
        EXPECT_EQ(Values(added), Values(inserted));
        added.Dispose();
        inserted.Dispose();
    }
}

TEST_F(NativeListTest, SearchAndRemoval) {
    for (int v : {1, 2, 1})
        list.Add(v);
    EXPECT_EQ(list.IndexOf(1), 0);
    EXPECT_TRUE(list.Remove(1));
    EXPECT_EQ(Values(list), (std::vector<int>{2, 1}));
    EXPECT_FALSE(list.Remove(7));
    EXPECT_EQ(Values(list), (std::vector<int>{2, 1}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 4);
    list.RemoveAt(0); // nothing to do on an empty list
    list.Clear();
    EXPECT_EQ(list.IndexOf(2), -1);
}

TEST_F(NativeListTest, CopyToAppends) {
    list.Add(1);
    list.Add(2);
    List target(1, AllocatorType::Persistent);
    target.Add(3);
    list.CopyTo(target);
    EXPECT_EQ(Values(target), (std::vector<int>{3, 1, 2}));
    target.Dispose();
}

TEST_F(NativeListTest, ConstructionFromElementsAndTheRefusedForms) {
    const int array[] = {4, 5, 6};
    List fromArray(std::span<const int>(array), AllocatorType::Persistent);
    EXPECT_EQ(Values(fromArray), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(fromArray.Capacity(), 3);
    const std::list<int> collection = {7, 8};
    List fromCollection(collection, AllocatorType::Persistent);
    EXPECT_EQ(Values(fromCollection), (std::vector<int>{7, 8}));
    fromArray.Dispose();
    fromCollection.Dispose();

    const int before = testing::RecordedBlocks();
    try {
        List(0, AllocatorType::Persistent);
        ADD_FAILURE() << "accepted";
    } catch (const NativeArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), detail::kLengthMustBePositive);
        EXPECT_EQ(e.ParamName(), detail::kLengthParam);
    }
    try {
        List(std::span<const int>(), AllocatorType::Persistent);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), List::kCountIsZero);
    }
    EXPECT_THROW(List(std::list<int>(), AllocatorType::Persistent), std::runtime_error);
    EXPECT_EQ(testing::RecordedBlocks(), before);
}

TEST_F(NativeListTest, IteratorsRefuseAChangedList) {
    for (int v : {1, 2, 3})
        list.Add(v);
    try {
        for (const int v : list) {
            if (v == 2)
                list.Add(4);
        }
        FAIL() << "went on";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), detail::kEnumFailedVersion);
    }
}

// The enumerator steps through the blocks of a list in slot order and looks positions up in a reordered one:
// both walk the positions as the indexer reads them, across many blocks, after Reset and after Clear; Current
// after a change reads the position's element as the list now holds it.
TEST_F(NativeListTest, EnumeratorWalksThePositionsOfOrderedAndReorderedLists) {
    const auto expectWalk = [this](const char* what) {
        SCOPED_TRACE(what);
        auto e = list.GetEnumerator();
        for (int round = 0; round < 2; ++round) {
            int position = 0;
            while (e.MoveNext()) {
                ASSERT_EQ(&e.Current(), &list[position]) << position;
                ++position;
            }
            ASSERT_EQ(position, list.Count());
            e.Reset();
        }
    };
    for (int v = 0; v < 1000; ++v)
        list.Add(v);
    expectWalk("appended over 9 blocks");
    list.RemoveAt(list.Count() - 1);
    expectWalk("trimmed at the end");
    list.RemoveAt(10);
    list.Add(-1); // takes the freed slot 10 at the last position
    expectWalk("reordered by a removal");
    list.Clear();
    for (int v = 0; v < 700; ++v)
        list.Add(v);
    expectWalk("refilled after Clear");
    list.InsertAt(-2, 0);
    expectWalk("reordered by an insert");

    auto e = list.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    ASSERT_TRUE(e.MoveNext());
    list.InsertAt(-3, 1);
    EXPECT_EQ(e.Current(), -3);
}

TEST_F(NativeListTest, TextForms) {
    EXPECT_EQ(list.ToString(), "Empty");
    list.Add(5);
    list.Add(6);
    EXPECT_EQ(list.ToString(), "Capacity=4,Count=2\n[index=0,value=5]\n[index=1,value=6]\n");
    List copy = list;
    copy.Dispose();
    EXPECT_EQ(list.ToString(), "Null");
    EXPECT_EQ(List::Null.ToString(), "Null");
}

} // namespace
} // namespace framework::Native::core
