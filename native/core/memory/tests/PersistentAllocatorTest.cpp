// The persistent allocator and its heaps: carving, splitting and merging by the worked cases, heap growth and
// its limit, a randomized run against a shadow map that checks every heap invariant after each step, and
// heap creation raced by several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <latch>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "native/core/memory/NativeExceptions.h"
#include "native/core/memory/PersistentAllocator.h"
#include "native/core/memory/tests/MemoryTestSupport.h"
#include "platform/testing/NamedCase.h"

namespace framework::Native::core {
namespace {

using testing::HeapProblem;

MemChunk* ChunkOf(NativePtr data) {
    return reinterpret_cast<MemChunk*>(data.ToPointer() - MemChunk::HEADER);
}

// One heap, driven directly.
class MemHeapTest : public testing::FreshLayer {
protected:
    void SetUp() override {
        FreshLayer::SetUp();
        target.fill(-1);
    }
    void TearDown() override {
        heap.Dispose();
        FreshLayer::TearDown();
    }
    void Make(int size) { heap.Init(size, 0, target.data()); }
    int Offset(MemChunk* chunk) { return static_cast<int>(chunk->rootPtr() - heap.mem()); }
    bool FiledUnder(MemChunk* chunk, int dataSize) { return testing::FiledUnder(heap, chunk, dataSize); }

    std::array<std::int32_t, 8> target{};
    MemHeap heap;
};

TEST_F(MemHeapTest, FirstChunkIsCarvedAtTheStart) {
    Make(10485760);
    MemChunk* chunk = heap.RentMem(16);
    EXPECT_EQ(chunk->dataPtr(), heap.mem() + 16);
    EXPECT_EQ(chunk->_prev, 0);
    EXPECT_EQ(chunk->_dataSize, 16);
    EXPECT_EQ(chunk->_state, ChunkState::Using);
    EXPECT_EQ(heap.allocPos(), 32);
    std::memset(chunk->dataPtr(), 0x5A, 16);
    heap.ReturnMem(chunk);
    EXPECT_EQ(heap.allocPos(), 0);
    EXPECT_EQ(heap.lastAllocPos(), 0);
    EXPECT_TRUE(std::all_of(heap.mem(), heap.mem() + 32, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(heap.maxAllocSize(), 32);
}

TEST_F(MemHeapTest, ReleasingBThenCMergesBackIntoTheUntouchedRegion) {
    Make(10485760);
    MemChunk* a = heap.RentMem(32);
    MemChunk* b = heap.RentMem(64);
    MemChunk* c = heap.RentMem(48);
    const int aStart = Offset(a);
    const int bStart = Offset(b);
    heap.ReturnMem(b);
    EXPECT_EQ(b->_state, ChunkState::Unused);
    EXPECT_TRUE(FiledUnder(b, 64));
    EXPECT_EQ(HeapProblem(heap), "");
    heap.ReturnMem(c); // merges into B, which then ends the carved region
    EXPECT_FALSE(FiledUnder(b, 64));
    EXPECT_EQ(heap.catalogue().maxPage(), nullptr);
    EXPECT_EQ(heap.allocPos(), bStart);
    EXPECT_EQ(heap.lastAllocPos(), aStart);
    EXPECT_EQ(HeapProblem(heap), "");
    heap.ReturnMem(a);
    EXPECT_EQ(heap.allocPos(), 0);
    EXPECT_EQ(heap.lastAllocPos(), 0);
}

TEST_F(MemHeapTest, FreeNeighboursOnBothSidesMergeIntoOne) {
    Make(10485760);
    MemChunk* a = heap.RentMem(32);
    MemChunk* b = heap.RentMem(64);
    MemChunk* c = heap.RentMem(96);
    MemChunk* d = heap.RentMem(16);
    heap.ReturnMem(a);
    heap.ReturnMem(c);
    heap.ReturnMem(b); // absorbed into A, then C into A
    EXPECT_EQ(a->_dataSize, 32 + 64 + 96 + 2 * 16);
    EXPECT_TRUE(FiledUnder(a, a->_dataSize));
    EXPECT_EQ(d->_prev, a->allocSize());
    EXPECT_EQ(HeapProblem(heap), "");
    EXPECT_EQ(heap.catalogue().pageCount(), 1);
}

TEST_F(MemHeapTest, SmallSurplusIsHandedOutWhole) {
    // X (48) | Y (16) | Z filling the rest: releasing X leaves only a 48-byte chunk and no untouched room.
    Make(4096);
    MemChunk* x = heap.RentMem(48);
    heap.RentMem(16);
    heap.RentMem(4096 - 64 - 32 - 16);
    ASSERT_EQ(heap.remainSize(), 0);
    heap.ReturnMem(x);
    MemChunk* got = heap.RentMem(32);
    EXPECT_EQ(got, x);
    EXPECT_EQ(got->_dataSize, 48);
    EXPECT_EQ(got->_state, ChunkState::Using);
    EXPECT_EQ(heap.catalogue().maxPage(), nullptr);
    EXPECT_EQ(HeapProblem(heap), "");
}

TEST_F(MemHeapTest, LargeFreeChunkIsSplitAndTheRestFiled) {
    Make(4096);
    MemChunk* big = heap.RentMem(1024);
    MemChunk* after = heap.RentMem(16);
    heap.RentMem(4096 - 1040 - 32 - 16);
    heap.ReturnMem(big);
    MemChunk* got = heap.RentMem(64);
    EXPECT_EQ(got, big);
    EXPECT_EQ(got->_dataSize, 64);
    auto* rest = reinterpret_cast<MemChunk*>(got->rootPtr() + 80);
    EXPECT_EQ(rest->_dataSize, 1024 - 80);
    EXPECT_EQ(rest->_prev, 80);
    EXPECT_EQ(rest->_state, ChunkState::Unused);
    EXPECT_TRUE(FiledUnder(rest, 944));
    EXPECT_EQ(after->_prev, rest->allocSize());
    EXPECT_EQ(HeapProblem(heap), "");
}

TEST_F(MemHeapTest, UntouchedRoomComesBeforeAFiledChunk) {
    Make(10485760);
    MemChunk* a = heap.RentMem(64);
    heap.RentMem(16);
    heap.ReturnMem(a);
    const int end = heap.allocPos();
    MemChunk* got = heap.RentMem(64);
    EXPECT_EQ(Offset(got), end);
    EXPECT_TRUE(FiledUnder(a, 64));
}

TEST_F(MemHeapTest, LargerClassesServeWhenTheWantedOneIsEmpty) {
    Make(8192);
    MemChunk* big = heap.RentMem(2048); // page 15
    heap.RentMem(16);
    MemChunk* mid = heap.RentMem(160); // page 1
    heap.RentMem(16);
    heap.RentMem(8192 - 2064 - 32 - 176 - 32 - 16);
    heap.ReturnMem(big);
    heap.ReturnMem(mid);
    // Page 1 has only 160; 176 is above it on the same page: the head (page 15) serves it.
    MemChunk* got = heap.RentMem(176);
    EXPECT_EQ(got, big);
    EXPECT_TRUE(FiledUnder(mid, 160));
    // Nothing is larger than the head's chunks.
    EXPECT_EQ(heap.RentMem(4096), nullptr);
    EXPECT_EQ(HeapProblem(heap), "");
}

TEST_F(MemHeapTest, ProfileDescribesHeapPoolAndCatalogue) {
    Make(10485760);
    MemChunk* a = heap.RentMem(32);
    heap.RentMem(16);
    heap.ReturnMem(a);
    std::string text;
    heap.ProfileInfo(text);
    EXPECT_EQ(text.rfind("==============Heap_0============\nAddress:[", 0), 0u) << text;
    for (const char* part :
         {" Total:[10485760] Alloc:[80] LastAlloc:[48]", "\n=========Pool=========\nLevel3PoolCount: 63",
          "\n=========Catalogue=========\nLevel1[288]:(0,-1,", "Pages[1]:\n0:PageNumber:0 Lv3Array:Addr:",
          "SizeRange:[16,128] TotalWord:1 Lines:[index-size-count]\t\n(0-16-0)\t\n(1-32-1)"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    }
    EXPECT_EQ(a->ToString().find("(Addr:"), 0u);
    EXPECT_NE(a->ToString().find(" DataSize:32 state:Unused)"), std::string::npos);
}

// The bytes a chunk reads when it is handed out, against a model of the heap's memory kept by the clearing rules
// alone: a released chunk merged into a free predecessor is cleared whole, an absorbed free successor is cleared
// whole, and a chunk given back to the untouched region is cleared whole; every other byte keeps what its last
// user wrote. The heap is zero-filled when made, so the model knows every byte: each handed-out chunk must read
// as the model says, and the untouched room must read zero up to the heap's end.
TEST_F(MemHeapTest, HandedOutChunksReadWhatTheClearingRulesLeave) {
    constexpr int kSize = 65536;
    Make(kSize);
    std::vector<std::uint8_t> model(kSize, 0);
    auto clear = [&](MemChunk* c) {
        const int at = Offset(c);
        std::fill(model.begin() + at, model.begin() + at + c->allocSize(), 0);
    };
    std::mt19937 random(5);
    std::vector<MemChunk*> live;
    for (int step = 0; step < 6000; ++step) {
        if (live.empty() || random() % 100 < 52) {
            const int r = static_cast<int>(random() % 100);
            const int size = 16 * (1 + static_cast<int>(random() % (r < 70 ? 16 : 256)));
            const int untouched = heap.allocPos();
            bool fresh = false;
            MemChunk* c = heap.RentMem(size, fresh);
            if (!c)
                continue;
            const int at = Offset(c) + MemChunk::HEADER;
            // Fresh (no fill needed) exactly when carved from the untouched room, which the model holds zero.
            ASSERT_EQ(fresh, Offset(c) == untouched) << "at step " << step;
            for (int i = 0; i < c->_dataSize; ++i) {
                ASSERT_EQ(c->dataPtr()[i], model[static_cast<std::size_t>(at + i)])
                    << "byte " << i << " of a chunk of " << c->_dataSize << " at step " << step;
            }
            const auto fill = static_cast<std::uint8_t>(1 + random() % 255);
            std::memset(c->dataPtr(), fill, static_cast<std::size_t>(c->_dataSize));
            std::fill(model.begin() + at, model.begin() + at + c->_dataSize, fill);
            live.push_back(c);
        } else {
            const std::size_t i = random() % live.size();
            MemChunk* c = live[i];
            live[i] = live.back();
            live.pop_back();
            MemChunk* pre = c->prevChunk();
            MemChunk* next = c->GetNextChunk(heap.endChunk());
            MemChunk* merged = c;
            int mergedAlloc = c->allocSize();
            if (pre && pre->_state == ChunkState::Unused) {
                clear(c);
                merged = pre;
                mergedAlloc += pre->allocSize();
            }
            if (next && next->_state == ChunkState::Unused) {
                mergedAlloc += next->allocSize();
                clear(next);
            }
            const int mergedAt = Offset(merged);
            const bool givenBack = mergedAt + mergedAlloc == heap.allocPos();
            heap.ReturnMem(c);
            if (givenBack) {
                std::fill(model.begin() + mergedAt, model.begin() + mergedAt + mergedAlloc, 0);
            }
            ASSERT_EQ(HeapProblem(heap), "") << "after step " << step;
            ASSERT_TRUE(std::all_of(heap.mem() + heap.allocPos(), heap.mem() + heap.totalSize(),
                                    [](std::uint8_t b) { return b == 0; }))
                << "untouched room not zero after step " << step;
        }
    }
    for (MemChunk* c : live)
        heap.ReturnMem(c);
    EXPECT_EQ(heap.allocPos(), 0);
    EXPECT_TRUE(std::all_of(heap.mem(), heap.mem() + heap.maxAllocSize(), [](std::uint8_t b) { return b == 0; }));
}

// Which chunk a request receives follows from the catalogue's rules alone (the same size class first, then the
// head page, splits and merges), so a fixed run of requests and releases must receive the same chunks, offset
// for offset, whatever the catalogue does inside to find them. The digest below was taken from a build whose
// catalogue located its neighbours by walking the page list; sizes reach 256 KiB, so the run files pages over
// many level-1 slots of its 4 MiB heap and keeps creating and deleting them.
TEST_F(MemHeapTest, ARandomRunReceivesTheSameChunksOffsetForOffset) {
    constexpr int kSize = 4 << 20;
    Make(kSize);
    std::mt19937 random(17);
    std::vector<MemChunk*> live;
    std::uint64_t digest = 14695981039346656037ull;
    auto mix = [&](int v) {
        for (int k = 0; k < 4; ++k) {
            digest ^= static_cast<std::uint8_t>(v >> (8 * k));
            digest *= 1099511628211ull;
        }
    };
    int fromCatalogue = 0;
    for (int step = 0; step < 40000; ++step) {
        if (live.empty() || random() % 100 < 51) {
            const int r = static_cast<int>(random() % 100);
            const int size = 16 * (1 + static_cast<int>(random() % (r < 75 ? 16 : r < 95 ? 512 : 16384)));
            const int untouched = heap.allocPos();
            MemChunk* c = heap.RentMem(size);
            mix(c ? Offset(c) : -1);
            if (!c)
                continue;
            mix(c->_dataSize);
            fromCatalogue += Offset(c) != untouched ? 1 : 0;
            live.push_back(c);
        } else {
            const std::size_t i = random() % live.size();
            heap.ReturnMem(live[i]);
            live[i] = live.back();
            live.pop_back();
        }
        if (step % 997 == 0) {
            ASSERT_EQ(HeapProblem(heap), "") << "after step " << step;
        }
    }
    EXPECT_GT(fromCatalogue, 10000); // the run lives on the catalogue, not on the untouched room
    EXPECT_EQ(digest, 12873586674413820384ull);
    for (MemChunk* c : live)
        heap.ReturnMem(c);
    EXPECT_EQ(heap.catalogue().pageCount(), 0);
}

class PersistentTest : public testing::FreshLayer {
protected:
    void TearDown() override {
        allocator.Dispose();
        FreshLayer::TearDown();
    }
    PersistentAllocator allocator;
};

struct GrowCase : Vorex::Testing::NamedCase {
    int request;  // after heap 0 is full
    int heapSize; // of the heap it creates
};

class HeapGrowthTest : public PersistentTest, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(HeapGrowthTest, NewHeapHoldsTheRequestAndItsHeader) {
    allocator.Init(10485760, 5242880);
    allocator.Alloc(10485760 - 16); // fills heap 0 exactly
    ASSERT_EQ(allocator.heap(0).remainSize(), 0);
    const NativePtr p = allocator.Alloc(GetParam().request);
    ASSERT_EQ(allocator.heapCount(), 2);
    EXPECT_EQ(allocator.heap(1).totalSize(), GetParam().heapSize);
    EXPECT_EQ(ChunkOf(p)->_heapIndex, 1);
    EXPECT_EQ(log->Lines().back(), "Warning:create mem heap:" + std::to_string(GetParam().heapSize) + " total:2");
}

const GrowCase kGrowCases[] = {
    {"Small", 16, 5242880},
    {"FitsTheGrowSize", 5242880 - 16, 5242880},
    {"AboveTheGrowSize", 5242880, 5242880 + 16},
    {"Unrounded", 6000001, 6000016 + 16},
};
INSTANTIATE_TEST_SUITE_P(Sizes, HeapGrowthTest, ::testing::ValuesIn(kGrowCases), Vorex::Testing::CaseName{});

TEST_F(PersistentTest, NinthHeapIsRefusedWithNothingChanged) {
    allocator.Init(10485760, 5242880);
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"Warning:create mem heap:10485760 total:1"}));
    std::vector<NativePtr> blocks{allocator.Alloc(10485760 - 16)};
    for (int i = 1; i < PersistentAllocator::MAX_HEAP_COUNT; ++i)
        blocks.push_back(allocator.Alloc(5242880 - 16));
    ASSERT_EQ(allocator.heapCount(), 8);
    try {
        allocator.Alloc(16);
        FAIL() << "a ninth heap was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "mem heap count is more than 8");
    }
    EXPECT_EQ(allocator.heapCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(allocator.heap(i).remainSize(), 0);
    allocator.Free(blocks[3]);
    EXPECT_EQ(ChunkOf(allocator.Alloc(16))->_heapIndex, 3);
    int heapSize = 0, allocSize = 0, freeSize = 0;
    allocator.GetProfileInfo(heapSize, allocSize, freeSize);
    EXPECT_EQ(heapSize, 10485760 + 7 * 5242880);
    EXPECT_EQ(allocSize, 10485760 + 6 * 5242880 + 32);
}

TEST_F(PersistentTest, SizesThatCannotRoundIntoAHeapAreRefused) {
    allocator.Init(10485760, 5242880);
    EXPECT_THROW(allocator.Alloc(0x7FFFFFFF), NativeMemAllocException);
    EXPECT_THROW(allocator.Alloc(-8), NativeMemAllocException);
    EXPECT_EQ(allocator.heapCount(), 1);
}

// A shadow of the live blocks (size, fill byte); every step is checked against it and the heap invariants.
struct ShadowCase : Vorex::Testing::NamedCase {
    unsigned seed;
    int steps;
};

class PersistentShadowTest : public PersistentTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(PersistentShadowTest, HeapsKeepTheirInvariantsAndLiveBytes) {
    // Small heaps, so the run crosses heaps, exhausts untouched room and lives on the catalogue.
    allocator.Init(32768, 32768);
    std::mt19937 random(GetParam().seed);
    struct Live {
        int size;
        std::uint8_t fill;
    };
    std::map<std::uint8_t*, Live> shadow;
    std::vector<std::uint8_t*> order;
    int liveBytes = 0;
    auto sizeOf = [&] {
        const int r = static_cast<int>(random() % 100);
        if (r < 60)
            return 1 + static_cast<int>(random() % 128);
        if (r < 95)
            return 129 + static_cast<int>(random() % 1024);
        return 1153 + static_cast<int>(random() % 6000);
    };
    for (int step = 0; step < GetParam().steps; ++step) {
        const bool alloc = shadow.empty() || (liveBytes < 60000 && random() % 100 < 55);
        if (alloc) {
            const int size = sizeOf();
            std::uint8_t* p = allocator.Alloc(size).ToPointer();
            ASSERT_NE(p, nullptr);
            ASSERT_FALSE(shadow.contains(p)) << "step " << step;
            const auto fill = static_cast<std::uint8_t>(random());
            std::memset(p, fill, static_cast<std::size_t>(size));
            shadow[p] = {size, fill};
            order.push_back(p);
            liveBytes += size;
        } else {
            const std::size_t i = random() % order.size();
            std::uint8_t* p = order[i];
            order[i] = order.back();
            order.pop_back();
            liveBytes -= shadow[p].size;
            shadow.erase(p);
            allocator.Free(NativePtr(p));
        }
        for (int h = 0; h < allocator.heapCount(); ++h)
            ASSERT_EQ(HeapProblem(allocator.heap(h)), "") << "heap " << h << " after step " << step;
        for (auto& [p, live] : shadow) {
            ASSERT_TRUE(std::all_of(p, p + live.size, [&](std::uint8_t b) { return b == live.fill; }))
                << "bytes of a live block changed at step " << step;
        }
    }
    EXPECT_GT(allocator.heapCount(), 1);
    for (std::uint8_t* p : order)
        allocator.Free(NativePtr(p));
    for (int h = 0; h < allocator.heapCount(); ++h) {
        EXPECT_EQ(allocator.heap(h).allocPos(), 0) << "heap " << h;
        EXPECT_EQ(allocator.heap(h).catalogue().pageCount(), 0);
    }
}

const ShadowCase kShadowCases[] = {{"Seed1", 1, 3000}, {"Seed7", 7, 3000}, {"Seed42", 42, 3000}};
INSTANTIATE_TEST_SUITE_P(Runs, PersistentShadowTest, ::testing::ValuesIn(kShadowCases), Vorex::Testing::CaseName{});

TEST_F(PersistentTest, ThreadsThatAllNeedANewHeapEachGetOne) {
    // Heap 0 is full, and every request needs a heap of its own: a thread that loses the creation race must
    // scan again and make another heap, never take a block from one without room.
    allocator.Init(10485760, 5242880);
    const NativePtr filler = allocator.Alloc(10485760 - 16);
    constexpr int kThreads = 6;
    std::latch start(kThreads);
    std::array<NativePtr, kThreads> got{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            got[static_cast<std::size_t>(t)] = allocator.Alloc(5242880 - 16);
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<int> heaps;
    for (NativePtr p : got) {
        ASSERT_FALSE(p.IsNull());
        ASSERT_EQ(ChunkOf(p)->_dataSize, 5242880 - 16);
        heaps.insert(ChunkOf(p)->_heapIndex);
    }
    EXPECT_EQ(heaps.size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(allocator.heapCount(), 1 + kThreads);
    for (NativePtr p : got)
        allocator.Free(p);
    allocator.Free(filler);
}

} // namespace
} // namespace framework::Native::core
