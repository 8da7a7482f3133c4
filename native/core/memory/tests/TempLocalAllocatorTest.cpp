// The per-thread temporary heap: a thread claims its slot once per version, threads bump in regions of their
// own without overlapping, their records count every block, and the frame's end releases every slot's
// fallback blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "native/core/memory/TempLocalAllocator.h"
#include "native/core/memory/tests/MemoryTestSupport.h"
#include "platform/testing/NamedCase.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;

// Each thread's LocalIndex, asked twice, on threads started together.
std::vector<std::pair<int, int>> ClaimOnThreads(TempLocalAllocator& local, int threads) {
    std::vector<std::pair<int, int>> got(static_cast<std::size_t>(threads));
    std::barrier start(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            start.arrive_and_wait();
            const int first = local.LocalIndex();
            got[static_cast<std::size_t>(t)] = {first, local.LocalIndex()};
        });
    }
    for (auto& thread : pool)
        thread.join();
    return got;
}

TEST_F(ManagerTest, ThreadClaimsItsSlotOncePerVersion) {
    TempLocalAllocator local(4);
    local.Init(1048576, 0);
    EXPECT_EQ(local.claimedSlots(), 0);
    EXPECT_EQ(local.LocalIndex(), 0);
    EXPECT_EQ(local.LocalIndex(), 0); // the same slot: no second claim
    EXPECT_EQ(local.claimedSlots(), 1);

    std::set<int> slots{0};
    for (const auto& [first, second] : ClaimOnThreads(local, 3)) {
        EXPECT_EQ(first, second);
        slots.insert(first);
    }
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(local.claimedSlots(), 4);
    // A fifth thread finds every slot taken and shares the overflow slot.
    const auto late = ClaimOnThreads(local, 1);
    EXPECT_EQ(late[0].first, local.threadCount());
    EXPECT_EQ(local.claimedSlots(), 5);

    // A new version: nothing is claimed until a thread allocates, and then once.
    local.Clear(TempLocalAllocator::NextVersion());
    EXPECT_EQ(local.claimedSlots(), 0);
    EXPECT_EQ(local.LocalIndex(), 0);
    EXPECT_EQ(local.LocalIndex(), 0);
    EXPECT_EQ(local.claimedSlots(), 1);

    // A value claimed in one allocator names no slot in another.
    TempLocalAllocator other(2);
    other.Init(1048576, 0);
    EXPECT_EQ(other.claimedSlots(), 0);
    EXPECT_EQ(other.LocalIndex(), 0);
    EXPECT_EQ(other.claimedSlots(), 1);
    other.Dispose();
    local.Dispose();
}

TEST_F(ManagerTest, RecordsCountEveryBlockAcrossBatches) {
    const int blocks = 3 * AllocRecorderTemp::kBatch + 5;
    for (int i = 0; i < blocks; ++i) {
        AllocatorManager::Alloc(8, AllocatorType::Temp);
        ASSERT_EQ(AllocatorManager::tempRecorder().count(), i + 1);
    }
    AllocatorManager::ClearTemp();
    EXPECT_EQ(AllocatorManager::tempRecorder().count(), 0);
}

// A batch ends where a segment of the table ends and where the ids wrap: every record is where the table looks
// for it, and the ids run on without a 0.
TEST_F(ManagerTest, BatchesEndWhereATableSegmentOrTheIdRangeEnds) {
    AllocRecorderTemp& table = AllocatorManager::tempRecorder();
    table.SetIdIndexForTests(0xFFFFFFFFu - 300);
    std::uint8_t outside[8] = {};
    table.Add(outside); // a record of its own: the batches start one slot off the segments' boundaries
    const int blocks = 2 * 512 + 3;
    std::vector<NativePtr> made;
    for (int i = 0; i < blocks; ++i)
        made.push_back(AllocatorManager::Alloc(8, AllocatorType::Temp));
    std::uint32_t expected = 0xFFFFFFFFu - 298;
    for (int i = 0; i < blocks; ++i) {
        ASSERT_TRUE(AllocatorManager::MemValidate(made[static_cast<std::size_t>(i)].ToPointer())) << "block " << i;
        ASSERT_EQ(HeaderOf(made[static_cast<std::size_t>(i)]).id, expected) << "block " << i;
        expected = expected == 0xFFFFFFFFu ? 1u : expected + 1;
    }
    EXPECT_EQ(table.count(), blocks + 1);
    AllocatorManager::ClearTemp();
    EXPECT_FALSE(AllocatorManager::MemValidate(made.back().ToPointer()));
}

struct FrameCase : Vorex::Testing::NamedCase {
    int threads;
    int blocksPerThread;
    int minSize;
    int maxSize;
    bool fallsBack; // the frame needs more than the 1 MiB heap
};

class TempThreadsTest : public ManagerTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(TempThreadsTest, ThreadsBumpWithoutOverlapAndTheFrameEndReleasesAll) {
    const FrameCase& c = GetParam();
    struct Block {
        NativePtr ptr;
        int size;
        std::uint8_t fill;
    };
    std::vector<std::vector<Block>> blocks(static_cast<std::size_t>(c.threads));
    for (int frame = 0; frame < 3; ++frame) {
        std::barrier start(c.threads);
        std::vector<std::thread> pool;
        for (int t = 0; t < c.threads; ++t) {
            pool.emplace_back([&, t] {
                std::mt19937 random(static_cast<unsigned>(100 * frame + t));
                auto& mine = blocks[static_cast<std::size_t>(t)];
                mine.clear();
                start.arrive_and_wait();
                for (int i = 0; i < c.blocksPerThread; ++i) {
                    const int size = c.minSize + static_cast<int>(random() % (c.maxSize - c.minSize + 1));
                    const auto fill = static_cast<std::uint8_t>(1 + random() % 255);
                    const NativePtr p = AllocatorManager::Alloc(size, AllocatorType::Temp);
                    std::memset(p.ToPointer(), fill, static_cast<std::size_t>(size));
                    mine.push_back({p, size, fill});
                }
            });
        }
        for (auto& thread : pool)
            thread.join();

        int total = 0;
        int heapBytes = 0;
        std::set<std::uint32_t> ids;
        for (const auto& mine : blocks) {
            for (const Block& b : mine) {
                ASSERT_TRUE(std::all_of(b.ptr.ToPointer(), b.ptr.ToPointer() + b.size,
                                        [&](std::uint8_t v) { return v == b.fill; }))
                    << "a block was overwritten by another thread's in frame " << frame;
                ASSERT_TRUE(AllocatorManager::MemValidate(b.ptr.ToPointer()));
                ids.insert(HeaderOf(b.ptr).id);
                ++total;
                if (Temp().Contains(b.ptr.ToPointer(), b.size))
                    heapBytes += ((b.size + 7) & ~7) + BlockHeader::SIZE;
            }
        }
        EXPECT_EQ(static_cast<int>(ids.size()), total);
        EXPECT_EQ(AllocatorManager::tempRecorder().count(), total);
        EXPECT_EQ(Temp().position(), heapBytes);
        EXPECT_EQ(Temp().fallbackCount() > 0, c.fallsBack);
        EXPECT_EQ(AllocatorManager::recorder().Count(), Temp().fallbackCount()); // fallbacks are persistent blocks

        AllocatorManager::ClearTemp();
        EXPECT_EQ(AllocatorManager::tempRecorder().count(), 0);
        EXPECT_EQ(Temp().position(), 0);
        EXPECT_EQ(Temp().fallbackCount(), 0);
        EXPECT_EQ(AllocatorManager::recorder().Count(), 0);
        for (const auto& mine : blocks) {
            for (const Block& b : mine)
                ASSERT_FALSE(AllocatorManager::MemValidate(b.ptr.ToPointer()));
        }
    }
}

const FrameCase kFrameCases[] = {
    {"SmallBlocksFitTheHeap", 8, 500, 8, 256, false},
    {"LargeBlocksOverflowTheHeap", 8, 64, 3000, 5000, true},
    {"MoreThreadsThanSlots", TempAllocator::kThreadSlots + 4, 20, 8, 64, false},
    // Enough blocks on the threads sharing the overflow slot that a bump there without its lock would overlap.
    {"ThreadsBeyondTheSlotsAllocateTogether", TempAllocator::kThreadSlots + 4, 100, 8, 64, false},
};
INSTANTIATE_TEST_SUITE_P(Frames, TempThreadsTest, ::testing::ValuesIn(kFrameCases), Vorex::Testing::CaseName{});

} // namespace
} // namespace framework::Native::core
