#include "framework/core/collections/detail/OpenCells.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

using Vorex::Core::Collections::detail::OpenCells;

namespace {

// Items reached through list positions, as an owner that erases through its index keeps them. Every item of a
// table gets the same hash, so all share one probe run and each operation has to walk and mend it.
struct ListIndex {
    std::list<std::string> items;
    OpenCells<std::string, std::list<std::string>::iterator> cells;

    static auto Same(const std::string& key) {
        return [&key](const std::string& item) { return item == key; };
    }
    bool Add(const std::string& key, std::uint64_t hash) {
        items.push_back(key);
        if (cells.TryPlace(hash, std::prev(items.end()), Same(key)))
            return true;
        items.pop_back();
        return false;
    }
    bool Has(const std::string& key, std::uint64_t hash) const { return cells.Used(cells.Find(hash, Same(key))); }
    bool Erase(const std::string& key, std::uint64_t hash) {
        const std::size_t cell = cells.Find(hash, Same(key));
        if (!cells.Used(cell))
            return false;
        items.erase(cells.ItemAt(cell));
        cells.Vacate(cell);
        return true;
    }
};

} // namespace

// A hash of 0 (an integer key 0) is an item like any other, though an empty cell is told by its hash.
TEST(OpenCellsTest, TryPlaceRefusesAKeyThatIsThereAndKeepsHashZeroItems) {
    for (const std::uint64_t hash : {std::uint64_t{0}, std::uint64_t{7}}) {
        SCOPED_TRACE(hash);
        ListIndex run;
        EXPECT_FALSE(run.Has("a", hash)); // no cells yet
        ASSERT_TRUE(run.Add("a", hash));
        ASSERT_TRUE(run.Add("b", hash));
        EXPECT_FALSE(run.Add("a", hash));
        EXPECT_EQ(run.cells.Count(), 2);
        EXPECT_EQ(run.items.size(), 2u);
        EXPECT_TRUE(run.Has("a", hash));
        EXPECT_TRUE(run.Has("b", hash));
        EXPECT_FALSE(run.Has("c", hash));
    }
}

// Erasing from the front, middle and end of one probe run, past a growth, leaves every other item found and the
// positions kept by the cells still the list's own.
TEST(OpenCellsTest, ErasingFromAProbeRunKeepsTheRestFoundThroughGrowth) {
    ListIndex run;
    constexpr int kItems = 40; // grows the table from 16 cells twice
    for (int i = 0; i < kItems; ++i)
        ASSERT_TRUE(run.Add(std::to_string(i), 3));
    for (const int gone : {0, 20, kItems - 1}) {
        ASSERT_TRUE(run.Erase(std::to_string(gone), 3));
        EXPECT_FALSE(run.Erase(std::to_string(gone), 3));
    }
    EXPECT_EQ(run.cells.Count(), kItems - 3);
    for (int i = 0; i < kItems; ++i) {
        const bool gone = i == 0 || i == 20 || i == kItems - 1;
        EXPECT_EQ(run.Has(std::to_string(i), 3), !gone) << i;
    }
    for (const std::string& key : run.items)
        EXPECT_EQ(*run.cells.ItemAt(run.cells.Find(3, ListIndex::Same(key))), key);
}
