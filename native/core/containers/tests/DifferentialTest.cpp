// One random operation stream drives a native container and a plain model side by side, in every allocator
// kind, and the two are compared after every step: the growable array against std::vector, the entry store
// against a slot table that follows the store's reuse rules (free slots last in, first out; freeing the top
// slot lowers the high-water mark). The store's entries must also keep the address they had when added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "native/core/containers/EntryBuffer.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::KindTest;

// A 16-byte element, so that a shift or a copy by the wrong element size shows.
struct Item {
    std::int64_t key;
    std::int32_t value;
    std::int32_t check;
    bool operator==(const Item&) const = default;
};

Item MakeItem(std::mt19937& random) {
    const auto key = static_cast<std::int64_t>(random() % 50);
    const auto value = static_cast<std::int32_t>(random());
    return {key, value, value ^ 0x5A5A5A5A};
}

void ExpectSame(const NativeArrayFix<Item>& array, const std::vector<Item>& model, int step) {
    ASSERT_EQ(array.Count(), static_cast<int>(model.size())) << "step " << step;
    ASSERT_GE(array.Capacity(), array.Count()) << "step " << step;
    ASSERT_TRUE(std::equal(model.begin(), model.end(), array.GetArrayPtr())) << "step " << step;
}

using DifferentialTest = KindTest;

TEST_P(DifferentialTest, GrowableArrayAgreesWithVector) {
    std::mt19937 random(1234);
    NativeArrayFix<Item> array(1, Kind());
    NativeArrayFix<Item> other(3, Kind());
    std::vector<Item> model;
    for (int step = 0; step < 4000; ++step) {
        const int count = static_cast<int>(model.size());
        const int op = static_cast<int>(random() % 10);
        if (op <= 2 || count == 0) {
            const Item item = MakeItem(random);
            if (op == 1) {
                array.AddRefUnsafe() = item;
            } else {
                array.Add(item);
            }
            model.push_back(item);
        } else if (op == 3) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count + 1));
            const Item item = MakeItem(random);
            array.InsertAt(at, item);
            model.insert(model.begin() + at, item);
        } else if (op == 4) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count));
            array.RemoveAt(at);
            model.erase(model.begin() + at);
        } else if (op == 5) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count));
            const int moved = array.RemoveAtSwapBack(at);
            ASSERT_EQ(moved, at == count - 1 ? -1 : count - 1) << "step " << step;
            model[static_cast<std::size_t>(at)] = model.back();
            model.pop_back();
        } else if (op == 6) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count));
            const Item item = MakeItem(random);
            array[at] = item;
            model[static_cast<std::size_t>(at)] = item;
        } else if (op == 7) {
            const Item probe = MakeItem(random);
            const Item wanted = random() % 2 ? model[random() % model.size()] : probe;
            const auto found = std::find(model.begin(), model.end(), wanted);
            ASSERT_EQ(array.IndexOf(wanted), found == model.end() ? -1 : static_cast<int>(found - model.begin()));
        } else if (op == 8) {
            // Copy a range of another array in: Count becomes start + len.
            std::vector<Item> source(static_cast<std::size_t>(1 + random() % 12));
            for (Item& item : source)
                item = MakeItem(random);
            other.CopyFrom(source);
            const int len = static_cast<int>(random() % (source.size() + 1));
            const int from = static_cast<int>(random() % (source.size() - static_cast<std::size_t>(len) + 1));
            const int start = static_cast<int>(random() % static_cast<unsigned>(count + 1));
            array.CopyFrom(other, start, from, len);
            model.resize(static_cast<std::size_t>(start + len));
            std::copy_n(source.begin() + from, len, model.begin() + start);
        } else if (random() % 8 == 0) {
            array.Clear(random() % 2 == 0);
            model.clear();
        }
        ExpectSame(array, model, step);
    }
    array.Dispose();
    other.Dispose();
}

// An entry of the store under test: the list header and a payload that names the add that wrote it.
struct Entry {
    ListEntry header;
    std::int32_t payload;
    std::int32_t check;
};

// The slot table: what each slot holds, and the reuse order the store must follow.
struct SlotModel {
    std::vector<std::optional<std::int32_t>> slots; // by slot; empty when free
    std::vector<int> freed;                         // the free list, most recent last
    int usecount = 0;

    int Add(std::int32_t payload) {
        int slot;
        if (freed.empty()) {
            slot = usecount++;
            if (slots.size() < static_cast<std::size_t>(usecount))
                slots.resize(static_cast<std::size_t>(usecount));
        } else {
            slot = freed.back();
            freed.pop_back();
        }
        slots[static_cast<std::size_t>(slot)] = payload;
        return slot;
    }
    bool Remove(int slot) {
        if (slot < 0 || slot >= usecount || !slots[static_cast<std::size_t>(slot)])
            return false;
        slots[static_cast<std::size_t>(slot)].reset();
        if (slot + 1 == usecount)
            --usecount;
        else
            freed.push_back(slot);
        return true;
    }
    int Count() const { return usecount - static_cast<int>(freed.size()); }
};

TEST_P(DifferentialTest, EntryStoreAgreesWithASlotTable) {
    std::mt19937 random(99);
    auto* store = AllocatorManager::Alloc<EntryBuffer>(Kind(), true);
    store->Init(Kind(), sizeof(Entry), 3);
    SlotModel model;
    std::vector<Entry*> addresses; // by slot, as first handed out
    std::int32_t nextPayload = 1;
    for (int step = 0; step < 4000; ++step) {
        const int op = static_cast<int>(random() % 7);
        if (op <= 3) {
            if (store->isFull())
                store->AllocMore(store->capacity * 2, Kind());
            int offset = -2;
            auto* entry = reinterpret_cast<Entry*>(store->AddNewEntry<ListEntry>(offset, nextPayload % 1000));
            entry->payload = nextPayload;
            entry->check = ~nextPayload;
            ASSERT_EQ(offset, model.Add(nextPayload)) << "step " << step;
            if (addresses.size() <= static_cast<std::size_t>(offset))
                addresses.resize(static_cast<std::size_t>(offset) + 1, nullptr);
            if (!addresses[static_cast<std::size_t>(offset)])
                addresses[static_cast<std::size_t>(offset)] = entry;
            ASSERT_EQ(addresses[static_cast<std::size_t>(offset)], entry) << "step " << step;
            ++nextPayload;
        } else if (op <= 5) {
            // Live, free, never-used and negative slots alike.
            const int slot = static_cast<int>(random() % static_cast<unsigned>(store->capacity + 2)) - 1;
            const bool removed = store->RemoveEntry<ListEntry>(slot) != nullptr;
            ASSERT_EQ(removed, model.Remove(slot)) << "step " << step << " slot " << slot;
        } else if (random() % 20 == 0) {
            store->Clear();
            model = SlotModel{};
        }
        ASSERT_EQ(store->count(), model.Count()) << "step " << step;
        ASSERT_EQ(store->usecount, model.usecount) << "step " << step;
        for (int slot = 0; slot < model.usecount; ++slot) {
            auto* entry = reinterpret_cast<Entry*>(store->GetEntry<ListEntry>(slot));
            const auto& held = model.slots[static_cast<std::size_t>(slot)];
            ASSERT_EQ(entry != nullptr, held.has_value()) << "step " << step << " slot " << slot;
            if (held) {
                ASSERT_EQ(entry, addresses[static_cast<std::size_t>(slot)]) << "step " << step;
                ASSERT_EQ(entry->payload, *held) << "step " << step;
                ASSERT_EQ(entry->check, ~*held) << "step " << step;
                ASSERT_EQ(entry->header._hash, *held % 1000) << "step " << step;
            }
        }
    }
    EXPECT_GT(store->capacity, 3);
    store->Dispose();
    AllocatorManager::Free(store);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DifferentialTest, ::testing::ValuesIn(testing::kKinds), Vorex::Testing::CaseName{});

} // namespace
} // namespace framework::Native::core
