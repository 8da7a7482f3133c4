// The free-chunk catalogue and its pool: size classes, the three index levels with recycled level-3 arrays,
// the sorted page list, and the lists underneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "native/core/memory/Catalogue.h"
#include "native/core/memory/NList.h"
#include "native/core/memory/Page.h"
#include "native/core/memory/Pool.h"
#include "native/core/memory/tests/MemoryTestSupport.h"
#include "platform/testing/NamedCase.h"

namespace framework::Native::core {
namespace {

// A catalogue and pool for one heap size, with chunk headers to file (only their headers are touched).
class CatalogueTest : public testing::FreshLayer {
protected:
    void SetUp() override {
        FreshLayer::SetUp();
        target.fill(-1);
    }
    void TearDown() override {
        if (made) {
            catalogue.Dispose();
            pool.Dispose();
        }
        FreshLayer::TearDown();
    }
    void Make(int heapSize) {
        pool.Init(target.data());
        catalogue.Init(heapSize);
        made = true;
    }
    // Files `chunk` with `dataSize`, as a heap does when the chunk is released.
    Page* File(MemChunk& chunk, int dataSize) {
        chunk = {0, dataSize, 0, ChunkState::Using};
        PageFindContext context;
        Page* page = catalogue.FindOrCreatePage(dataSize, context, pool);
        Word* word = pool.RentPoolWord();
        word->mem = &chunk;
        page->WriteWord(word, context.lineOffset);
        return page;
    }
    Page* Find(int dataSize) {
        PageFindContext context;
        return catalogue.FindPage(dataSize, context);
    }
    std::vector<int> Order() {
        std::vector<int> numbers;
        for (Page* p = catalogue.maxPage(); p; p = p->next)
            numbers.push_back(p->pageNumber());
        return numbers;
    }

    // Files and deletes pages of random numbers below `numbers` in a random order, checking after each step
    // that the list holds exactly the live numbers in descending order.
    void ChurnKeepsTheListSorted(unsigned seed, int numbers, int steps) {
        std::mt19937 random(seed);
        std::map<int, std::pair<Page*, MemChunk*>> live;
        for (int step = 0; step < steps; ++step) {
            if (live.size() < chunks.size() && (live.empty() || random() % 100 < 60)) {
                const int number = static_cast<int>(random() % static_cast<unsigned>(numbers));
                if (live.contains(number))
                    continue;
                MemChunk* chunk = nullptr;
                for (MemChunk& c : chunks) {
                    if (std::none_of(live.begin(), live.end(), [&](const auto& e) { return e.second.second == &c; }))
                        chunk = &c;
                }
                live[number] = {File(*chunk, Page::LineSize(number, 0)), chunk};
            } else {
                auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
                pool.ReturnPoolWord(it->second.first->EraseWord(it->second.second, 0));
                catalogue.DeletePage(it->second.first, pool);
                live.erase(it);
            }
            std::vector<int> expected;
            for (auto it = live.rbegin(); it != live.rend(); ++it)
                expected.push_back(it->first);
            ASSERT_EQ(Order(), expected) << "after step " << step;
        }
    }

    std::array<std::int32_t, 8> target{};
    Pool pool;
    Catalogue catalogue;
    bool made = false;
    std::array<MemChunk, 64> chunks{};
};

struct SizeClassCase : Vorex::Testing::NamedCase {
    int dataSize;
    int page;
    int line;
    int level1, level2, level3; // in a 10 MiB heap
};

class SizeClassTest : public CatalogueTest, public ::testing::WithParamInterface<SizeClassCase> {};

TEST_P(SizeClassTest, SizeMapsToPageLineAndLevels) {
    const SizeClassCase& c = GetParam();
    EXPECT_EQ(Page::PageNumberOf(c.dataSize), c.page);
    EXPECT_EQ(Page::LineOf(c.dataSize), c.line);
    EXPECT_EQ(Page::LineSize(c.page, c.line), c.dataSize);
    Make(10485760);
    PageFindContext context;
    EXPECT_EQ(catalogue.FindPage(c.dataSize, context), nullptr);
    EXPECT_EQ(context.state, PageFindState::Level1);
    EXPECT_EQ((std::array<int, 4>{context.level1, context.level2, context.level3, context.lineOffset}),
              (std::array<int, 4>{c.level1, c.level2, c.level3, c.line}));
    EXPECT_EQ(catalogue.GetPageNumber(context), c.page);
}

const SizeClassCase kSizeClasses[] = {
    {"Smallest", 16, 0, 0, 0, 0, 0},
    {"EndOfPage0", 128, 0, 7, 0, 0, 0},
    {"StartOfPage1", 144, 1, 0, 0, 0, 1},
    {"Page8", 1040, 8, 0, 0, 1, 0},
    {"SecondLevel1", 288 * 128 + 16, 288, 0, 1, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Sizes, SizeClassTest, ::testing::ValuesIn(kSizeClasses), Vorex::Testing::CaseName{});

struct HeapSizeCase : Vorex::Testing::NamedCase {
    int heapSize;
    int level2Len; // 0: not stated, only the largest chunk's filing is checked
};

class CatalogueSizeTest : public CatalogueTest, public ::testing::WithParamInterface<HeapSizeCase> {};

TEST_P(CatalogueSizeTest, LevelsCoverTheLargestChunkTheHeapCanFile) {
    Make(GetParam().heapSize);
    if (GetParam().level2Len != 0) {
        EXPECT_EQ(catalogue.level2Len(), GetParam().level2Len);
        EXPECT_EQ(catalogue.level1Len(), 8 * GetParam().level2Len);
    }
    // A free chunk ahead of a last 32-byte chunk: the heap minus two headers and that chunk.
    const int largest = (GetParam().heapSize - 64) & ~15;
    Page* page = File(chunks[0], largest);
    File(chunks[1], 16);
    EXPECT_EQ(Find(largest), page);
    EXPECT_EQ(page->pageNumber(), Page::PageNumberOf(largest));
    EXPECT_EQ(Order(), (std::vector<int>{Page::PageNumberOf(largest), 0}));
}

// The levels of every page number the heap can file, on both sides of each level-1 slot's end, are the plain
// quotient and remainders by the level lengths.
TEST_P(CatalogueSizeTest, LevelsOfEveryPageNumberAreItsQuotientAndRemainders) {
    Make(GetParam().heapSize);
    const int l1 = catalogue.level1Len();
    const int last = Page::PageNumberOf((GetParam().heapSize - 64) & ~15);
    for (int page = 0; page <= last; ++page) {
        PageFindContext context;
        catalogue.FindPage(Page::LineSize(page, 7), context);
        ASSERT_EQ((std::array<int, 3>{context.level1, context.level2, context.level3}),
                  (std::array<int, 3>{page / l1, page % l1 / 8, page % l1 % 8}))
            << "page " << page << " of level-1 length " << l1;
        ASSERT_EQ(catalogue.GetPageNumber(context), page);
    }
}

// Numbers over the heap's whole range, the largest included, so new pages land before the head, after the
// tail and between pages many bitmap words apart.
TEST_P(CatalogueSizeTest, PagesStaySortedOverTheWholeNumberRange) {
    Make(GetParam().heapSize);
    ChurnKeepsTheListSorted(11, Page::PageNumberOf((GetParam().heapSize - 64) & ~15) + 1, 1500);
}

const HeapSizeCase kHeapSizes[] = {
    {"TenMiB", 10485760, 36},
    {"FiveMiB", 5242880, 26},
    // 8 MiB is 1024 units of 8 KiB, a square: rounding down alone would leave its largest chunks unfiled.
    {"JustAboveASquare", 8388608 + 4096, 0},
    {"SixtyFourMiB", 67108864, 91},
};
INSTANTIATE_TEST_SUITE_P(Heaps, CatalogueSizeTest, ::testing::ValuesIn(kHeapSizes), Vorex::Testing::CaseName{});

TEST_F(CatalogueTest, ReadWordTakesTheFirstFilledLineFromTheOffset) {
    Make(10485760);
    Page* page = File(chunks[0], 16); // line 0
    File(chunks[1], 16 * 6);          // line 5
    File(chunks[2], 16 * 6);          // line 5, on top
    EXPECT_EQ(page->wordCount(), 3);
    EXPECT_EQ(page->ReadWord(6), nullptr);
    Word* word = page->ReadWord(3);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->mem, &chunks[2]); // the most recently filed chunk of the smallest fitting size
    EXPECT_EQ(chunks[2]._state, ChunkState::Using);
    EXPECT_EQ(chunks[1]._state, ChunkState::Unused);
    EXPECT_EQ(page->wordCount(), 2);
    pool.ReturnPoolWord(word);
}

TEST_F(CatalogueTest, LastPageOfALevel3ArrayReturnsItToThePool) {
    Make(10485760);
    const int spare = pool.spareArrayCount();
    Page* page = File(chunks[0], 1040);
    EXPECT_EQ(pool.spareArrayCount(), spare - 1);
    const int level3Entries = catalogue.level3Count();
    pool.ReturnPoolWord(page->EraseWord(&chunks[0], 0));
    catalogue.DeletePage(page, pool);
    EXPECT_EQ(pool.spareArrayCount(), spare);
    EXPECT_EQ(catalogue.maxPage(), nullptr);

    PageFindContext context;
    EXPECT_EQ(catalogue.FindPage(1040, context), nullptr);
    EXPECT_EQ(context.state, PageFindState::Level2); // the level-2 entry is stale now
    // The range comes back on the same level-3 entry, with an array from the pool.
    Page* again = File(chunks[1], 1040 + 16);
    EXPECT_EQ(catalogue.level3Count(), level3Entries);
    EXPECT_EQ(pool.spareArrayCount(), spare - 1);
    EXPECT_EQ(Find(1040 + 16), again);
    EXPECT_EQ(Find(1040), again); // same page, other line
}

TEST_F(CatalogueTest, StaleEntryNamingARecycledArrayFindsNothing) {
    Make(10485760);
    // Two ranges that need their own level-3 arrays; the first array goes back to the pool and is rented
    // again for a third range, so the first range's entry names an array serving another entry.
    Page* a = File(chunks[0], 1040); // level-2 slot 1: level-3 entry 0
    Page* b = File(chunks[1], 16);   // level-2 slot 0: level-3 entry 1
    pool.ReturnPoolWord(a->EraseWord(&chunks[0], 0));
    catalogue.DeletePage(a, pool);
    Page* c = File(chunks[2], 288 * 128 + 16); // another level-1 slot: rents the array a's entry names
    EXPECT_EQ(Find(1040), nullptr);
    EXPECT_EQ(Find(16), b);
    EXPECT_EQ(Find(288 * 128 + 16), c);
    Page* back = File(chunks[3], 1040);
    EXPECT_EQ(Find(1040), back);
    EXPECT_EQ(Find(288 * 128 + 16), c);
    EXPECT_EQ(Order(), (std::vector<int>{288, 8, 0}));
}

TEST_F(CatalogueTest, PagesStaySortedAndTheHeadMovesOnDelete) {
    Make(10485760);
    std::vector<int> numbers = {5, 40, 1, 77, 12, 3, 60, 9, 25, 2, 90, 33, 0, 50};
    std::vector<Page*> pages;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        pages.push_back(File(chunks[i], Page::LineSize(numbers[i], 0)));
    std::vector<int> sorted = numbers;
    std::sort(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(Order(), sorted);

    auto remove = [&](std::size_t i) {
        pool.ReturnPoolWord(pages[i]->EraseWord(&chunks[i], 0));
        catalogue.DeletePage(pages[i], pool);
        sorted.erase(std::find(sorted.begin(), sorted.end(), numbers[i]));
    };
    remove(10); // the head, 90
    EXPECT_EQ(catalogue.maxPage()->pageNumber(), 77);
    remove(4);
    remove(12);
    EXPECT_EQ(Order(), sorted);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (std::find(sorted.begin(), sorted.end(), numbers[i]) != sorted.end()) {
            EXPECT_EQ(Find(Page::LineSize(numbers[i], 0)), pages[i]) << numbers[i];
        }
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (std::find(sorted.begin(), sorted.end(), numbers[i]) != sorted.end())
            remove(i);
    }
    EXPECT_EQ(catalogue.maxPage(), nullptr);
    EXPECT_EQ(catalogue.pageCount(), 0);
}

TEST_F(CatalogueTest, PagesStaySortedAcrossGroupsAndLevel1Slots) {
    // Page numbers spread over several level-1 slots of a 10 MiB heap (288 pages each) and over groups far
    // apart, created and deleted in a random order: the list stays sorted wherever a new page is linked in.
    Make(10485760);
    ChurnKeepsTheListSorted(3, 2000, 2000);
}

TEST_F(CatalogueTest, RemoveAndSwapMovesTheLastItem) {
    NList<NativePtr> list(1);
    for (std::intptr_t v = 1; v <= 4; ++v)
        list.Add(NativePtr(v)); // grows past its capacity of 1
    EXPECT_EQ(list.Capacity(), 4);
    NativePtr swap;
    EXPECT_FALSE(list.RemoveAndSwap(3, swap));
    EXPECT_TRUE(swap.IsNull());
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ToString(), "[1,2,3]");
    EXPECT_TRUE(list.RemoveAndSwap(0, swap));
    EXPECT_EQ(swap, NativePtr(3));
    EXPECT_EQ(list.ToString(), "[3,2]");
    list.Clear();
    EXPECT_EQ(list.ToString(), "Empty");
    list.Dispose();
    EXPECT_EQ(list.ToString(), "Null");
}

} // namespace
} // namespace framework::Native::core
