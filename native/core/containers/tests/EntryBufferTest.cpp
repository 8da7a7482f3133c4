// The entry store: slot reuse (last in, first out; the top slot lowers the high-water mark), lookups of free
// and out-of-range slots, the locate error of a full store, the growth predicates, growth by chaining that
// moves nothing, reused payloads, and the refused forms of growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/core/containers/EntryBuffer.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;

// An entry of the list's shape with an int payload.
struct Entry {
    ListEntry header;
    std::int32_t payload;
};

// A store record allocated as an owner allocates it, of `kind`, disposed and freed at the end.
class EntryStore {
public:
    EntryStore(AllocatorType kind, int capacity, int entrySize = sizeof(Entry)) : m_kind(kind) {
        store = AllocatorManager::Alloc<EntryBuffer>(kind, true);
        store->Init(kind, entrySize, capacity);
    }
    ~EntryStore() {
        store->Dispose();
        AllocatorManager::Free(store);
    }
    EntryStore(const EntryStore&) = delete;
    EntryStore& operator=(const EntryStore&) = delete;

    // Adds an entry holding `payload`; returns its slot.
    int Add(std::int32_t payload) {
        int offset = -2;
        reinterpret_cast<Entry*>(store->AddNewEntry<ListEntry>(offset, 0))->payload = payload;
        return offset;
    }
    Entry* Get(int offset) { return reinterpret_cast<Entry*>(store->GetEntry<ListEntry>(offset)); }
    bool Remove(int offset) { return store->RemoveEntry<ListEntry>(offset) != nullptr; }
    void Grow(int newCapacity) { store->AllocMore(newCapacity, m_kind); }
    // (startOffset, capacity) of each block in chain order.
    std::vector<std::pair<int, int>> Blocks() const {
        std::vector<std::pair<int, int>> blocks;
        for (const EntryListData* b = store->_dataList; b; b = b->next)
            blocks.emplace_back(b->startOffset, b->capacity);
        return blocks;
    }

    EntryBuffer* store;

private:
    AllocatorType m_kind;
};

struct Counters {
    int usecount, freecount, freelist, count;
    bool operator==(const Counters&) const = default;
};
Counters CountersOf(const EntryBuffer& s) {
    return {s.usecount, s._freecount, s._freelist, s.count()};
}
void PrintTo(const Counters& c, std::ostream* os) {
    *os << "usecount " << c.usecount << " freecount " << c.freecount << " freelist " << c.freelist << " count "
        << c.count;
}

TEST_F(ManagerTest, RemovingTheTopSlotLowersTheHighWaterMark) {
    EntryStore s(AllocatorType::Persistent, 8);
    EXPECT_EQ(s.Add(10), 0);
    EXPECT_EQ(s.Add(11), 1);
    EXPECT_EQ(s.Add(12), 2);
    EXPECT_TRUE(s.Remove(2));
    EXPECT_EQ(CountersOf(*s.store), (Counters{2, 0, -1, 2}));
    EXPECT_EQ(s.Add(13), 2);

    // B then C: C is the top slot, B stays filed.
    EXPECT_TRUE(s.Remove(1));
    EXPECT_TRUE(s.Remove(2));
    EXPECT_EQ(CountersOf(*s.store), (Counters{2, 1, 1, 1}));
    EXPECT_EQ(s.Add(14), 1);
    EXPECT_EQ(s.Add(15), 2);
}

TEST_F(ManagerTest, FreedSlotsAreReusedLastInFirstOut) {
    EntryStore s(AllocatorType::Persistent, 8);
    for (int i = 0; i < 4; ++i)
        s.Add(i);
    EXPECT_TRUE(s.Remove(0));
    EXPECT_TRUE(s.Remove(1));
    EXPECT_EQ(s.Add(20), 1);
    EXPECT_EQ(s.Add(21), 0);
    EXPECT_EQ(s.Add(22), 4);
    // A reused slot gets new links and keeps the rest of what it held.
    EXPECT_TRUE(s.Remove(2));
    int offset = -2;
    auto* reused = reinterpret_cast<Entry*>(s.store->AddNewEntry<ListEntry>(offset, 77));
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(reused->header._next, -1);
    EXPECT_EQ(reused->header._hash, 77);
    EXPECT_EQ(reused->payload, 2);
}

TEST_F(ManagerTest, LookupsOfFreeAndOutOfRangeSlotsFindNothingAndChangeNothing) {
    EntryStore s(AllocatorType::Persistent, 4);
    for (int offset : {-1, 0, 3, 4, 100})
        EXPECT_EQ(s.Get(offset), nullptr) << offset; // no live entry at all
    s.Add(5);
    s.Add(6);
    s.Add(7);
    EXPECT_TRUE(s.Remove(1));
    const Counters before = CountersOf(*s.store);
    for (int offset : {-1, 1, 4, 100}) {
        EXPECT_EQ(s.Get(offset), nullptr) << offset;
        EXPECT_FALSE(s.Remove(offset)) << offset;
    }
    // A never-used slot inside the capacity reads as it lies, but is not freed.
    ASSERT_NE(s.Get(3), nullptr);
    EXPECT_EQ(s.Get(3)->payload, 0);
    EXPECT_FALSE(s.Remove(3));
    EXPECT_EQ(CountersOf(*s.store), before);
    EXPECT_EQ(s.Get(2)->payload, 7);
}

TEST_F(ManagerTest, AnAddToAFullStoreRaisesTheLocateErrorAndChangesNothing) {
    EntryStore s(AllocatorType::Persistent, 5);
    for (int i = 0; i < 5; ++i)
        s.Add(i);
    ASSERT_TRUE(s.store->isFull());
    const Counters before = CountersOf(*s.store);
    int offset = -2;
    try {
        s.store->AddNewEntry<ListEntry>(offset, 0);
        ADD_FAILURE() << "an add to a full store succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "can not find node=5 capacity=5 nextCapacity=0");
    }
    EXPECT_EQ(offset, 5);
    EXPECT_EQ(CountersOf(*s.store), before);
    s.Grow(10);
    EXPECT_EQ(s.Add(5), 5);
}

struct FillCase : Vorex::Testing::NamedCase {
    int capacity;
    int live;
    bool needExpand;
    bool isFull;
};

const FillCase kFills[] = {
    {{"HalfOfFour"}, 4, 2, false, false},
    {{"ThreeOfFour"}, 4, 3, true, false},
    {{"FourOfFour"}, 4, 4, true, true},
    {{"TwoOfThree"}, 3, 2, false, false},
    {{"SeventyFiveOfHundred"}, 100, 75, true, false},
    {{"Empty"}, 4, 0, false, false},
};

class FillTest : public ManagerTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, GrowthPredicates) {
    EntryStore s(AllocatorType::Persistent, GetParam().capacity);
    for (int i = 0; i < GetParam().live; ++i)
        s.Add(i);
    EXPECT_EQ(s.store->needExpand(), GetParam().needExpand);
    EXPECT_EQ(s.store->isFull(), GetParam().isFull);
}

INSTANTIATE_TEST_SUITE_P(Fills, FillTest, ::testing::ValuesIn(kFills), Vorex::Testing::CaseName{});

TEST_F(ManagerTest, EntrySizesRoundUpToFour) {
    for (const auto& [given, stored] : std::vector<std::pair<int, int>>{{13, 16}, {12, 12}, {8, 8}, {21, 24}}) {
        EntryStore s(AllocatorType::Persistent, 2, given);
        EXPECT_EQ(s.store->_entrySize, stored) << given;
        int a = -1, b = -1;
        auto* first = reinterpret_cast<std::uint8_t*>(s.store->AddNewEntry<ListEntry>(a, 0));
        auto* second = reinterpret_cast<std::uint8_t*>(s.store->AddNewEntry<ListEntry>(b, 0));
        EXPECT_EQ(second - first, stored);
        EXPECT_EQ(first, reinterpret_cast<std::uint8_t*>(s.store->_dataList) + EntryListData::HEADER);
    }
}

using EntryBufferKindTest = testing::KindTest;

// Doubling owners chain blocks of c, c, 2c, 4c; every entry keeps its address. Under AddressSanitizer the
// System row shows that no entry was moved to a freed block.
TEST_P(EntryBufferKindTest, GrowthChainsBlocksAndMovesNothing) {
    EntryStore s(Kind(), 4);
    std::vector<Entry*> addresses;
    int capacity = 4;
    for (int i = 0; i < 32; ++i) {
        if (s.store->isFull()) {
            capacity *= 2;
            s.Grow(capacity);
        }
        ASSERT_EQ(s.Add(1000 + i), i);
        addresses.push_back(s.Get(i));
    }
    EXPECT_EQ(s.Blocks(), (std::vector<std::pair<int, int>>{{0, 4}, {4, 4}, {8, 8}, {16, 16}}));
    EXPECT_EQ(s.store->capacity, 32);
    // Slot 4 is the second block's first entry.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(addresses[4]),
              reinterpret_cast<std::uint8_t*>(s.store->_dataList->next) + EntryListData::HEADER);
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(s.Get(i), addresses[static_cast<std::size_t>(i)]) << i;
        addresses[static_cast<std::size_t>(i)]->payload += 1; // written through the address taken earlier
        EXPECT_EQ(s.Get(i)->payload, 1001 + i);
    }
    for (const EntryListData* block = s.store->_dataList; block; block = block->next)
        EXPECT_EQ(AllocatorManager::GetAllocator(NativePtr(const_cast<EntryListData*>(block))), Kind());
}

// However the store grew, every slot is found where the chain of blocks says it is, and past the capacity the
// locate error still comes from the chain: by the table after growth to the next prime past double (the hash
// owners), past an exact double, or after a first block of one slot; by the chain after smaller steps.
struct GrowthCase : Vorex::Testing::NamedCase {
    int first;
    std::vector<int> capacities;
    bool table;
};
const GrowthCase kGrowths[] = {
    {{"NextPrimePastDouble"}, 3, {7, 17, 37, 89, 197, 431, 919, 1931, 4049}, true},
    {{"ExactDoubling"}, 5, {10, 20, 40, 80, 160, 320, 640, 1280, 2560}, true},
    {{"FromOneSlot"}, 1, {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024}, true},
    {{"SmallSteps"}, 3, {7, 8, 9, 10, 17, 37, 38, 89, 197, 1000, 1024, 1025, 5000}, false},
};

class EntryBufferGrowthTest : public ManagerTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(EntryBufferGrowthTest, EverySlotLiesWhereTheChainSays) {
    EntryStore s(AllocatorType::Persistent, GetParam().first);
    for (const int capacity : GetParam().capacities)
        s.Grow(capacity);
    EXPECT_EQ(s.store->_blocks != nullptr, GetParam().table);
    for (int slot = 0; slot < s.store->capacity; ++slot) {
        ASSERT_EQ(s.store->EntryAt<ListEntry>(slot),
                  (EntryListData::GetEntry<ListEntry>(s.store->_dataList, slot, s.store->_entrySize)))
            << slot;
    }
    for (int i = 0; i < s.store->capacity; ++i)
        ASSERT_EQ(s.Add(i), i);
    try {
        s.Add(-1);
        ADD_FAILURE() << "an add to a full store succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "can not find node=" + std::to_string(s.store->capacity) +
                                             " capacity=" + std::to_string(GetParam().first) + " nextCapacity=0");
    }
}

INSTANTIATE_TEST_SUITE_P(Growths, EntryBufferGrowthTest, ::testing::ValuesIn(kGrowths), Vorex::Testing::CaseName{});

INSTANTIATE_TEST_SUITE_P(Kinds, EntryBufferKindTest, ::testing::ValuesIn(testing::kKinds), Vorex::Testing::CaseName{});

TEST_F(ManagerTest, ClearForgetsTheEntriesAndKeepsTheBlocks) {
    EntryStore s(AllocatorType::Persistent, 2);
    s.Add(1);
    s.Add(2);
    s.Grow(4);
    s.Add(3);
    s.Remove(0);
    s.store->Clear();
    EXPECT_EQ(CountersOf(*s.store), (Counters{0, 0, -1, 0}));
    EXPECT_EQ(s.store->capacity, 4);
    EXPECT_EQ(s.Blocks().size(), 2u);
    EXPECT_EQ(s.Get(1), nullptr);
    EXPECT_EQ(s.Add(9), 0);
    EXPECT_EQ(s.Add(8), 1);
    EXPECT_EQ(s.Add(7), 2);
    EXPECT_EQ(s.Get(2)->payload, 7);
}

TEST_F(ManagerTest, CopyingGrowthServesOneBlockOnlyAndNeverShrinks) {
    EntryStore s(AllocatorType::System, 2);
    s.Add(1);
    s.Add(2);
    s.store->AllocMoreWithCopy(4, AllocatorType::System);
    EXPECT_EQ(s.Blocks(), (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(s.Get(1)->payload, 2);
    EXPECT_EQ(s.Add(3), 2);

    const Counters before = CountersOf(*s.store);
    EXPECT_THROW(s.store->AllocMoreWithCopy(3, AllocatorType::System), std::invalid_argument);
    EXPECT_THROW(s.Grow(3), std::invalid_argument);
    EXPECT_EQ(s.Blocks(), (std::vector<std::pair<int, int>>{{0, 4}}));

    // On a chained store a copy of the first block would drop the later ones.
    s.Grow(8);
    try {
        s.store->AllocMoreWithCopy(16, AllocatorType::System);
        ADD_FAILURE() << "a chained store was copied";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), EntryBuffer::kChainedCopyRefused);
    }
    EXPECT_EQ(s.Blocks(), (std::vector<std::pair<int, int>>{{0, 4}, {4, 4}}));
    EXPECT_EQ(s.store->capacity, 8);
    EXPECT_EQ(CountersOf(*s.store), before);
    EXPECT_EQ(s.Get(2)->payload, 3);
}

} // namespace
} // namespace framework::Native::core
