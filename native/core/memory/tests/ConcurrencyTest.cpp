// Several threads allocate and free blocks of all three kinds, frame after frame, while another validates
// the blocks they show it; the main table and the temporary table grow under the validator's lock-free reads.
// At the end every block is accounted for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "native/core/memory/SystemAllocator.h"
#include "native/core/memory/tests/MemoryTestSupport.h"

namespace framework::Native::core {
namespace {

struct Block {
    NativePtr ptr;
    int size;
    AllocatorType kind;
    std::uint8_t fill;
    bool shown = false; // on show to the validator: taken back before it is freed
};

// Blocks a worker shows the validator; a worker takes a block back before it frees it.
class Exhibits {
public:
    // Keeps at most kLimit blocks on show, so that taking one back stays cheap; marks the block when it is.
    void Show(Block& block) {
        std::lock_guard lock(m_mutex);
        block.shown = m_blocks.size() < kLimit;
        if (block.shown)
            m_blocks.push_back(block);
    }
    // Only a block on show takes the lock the validator holds through its rounds.
    void Withdraw(const Block& block) {
        if (!block.shown)
            return;
        const NativePtr ptr = block.ptr;
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const Block& b) { return b.ptr == ptr; });
        if (it != m_blocks.end()) {
            *it = m_blocks.back();
            m_blocks.pop_back();
        }
    }
    // Checks every shown block while none of them can be freed; returns the failures.
    int CheckAll() {
        std::lock_guard lock(m_mutex);
        int failures = 0;
        for (const Block& b : m_blocks) {
            if (!AllocatorManager::MemValidate(b.ptr.ToPointer()) || AllocatorManager::GetAllocator(b.ptr) != b.kind)
                ++failures;
        }
        return failures;
    }

private:
    static constexpr std::size_t kLimit = 256;
    std::mutex m_mutex;
    std::vector<Block> m_blocks; // under m_mutex
};

bool Intact(const Block& b) {
    const std::uint8_t* p = b.ptr.ToPointer();
    return std::all_of(p, p + b.size, [&](std::uint8_t v) { return v == b.fill; });
}

using ConcurrencyTest = testing::ManagerTest;

TEST_F(ConcurrencyTest, ThreadsShareTheManagerAndEveryBlockIsAccountedFor) {
    constexpr int kWorkers = 4;
    constexpr int kFrames = 16;
    constexpr int kOpsPerFrame =
        1600; // enough temporary blocks per frame, and live blocks overall, to grow both tables
    Exhibits exhibits;
    std::atomic<int> workersDone{0};
    std::atomic<int> corrupted{0};
    std::atomic<int> invalid{0};
    std::atomic<int> validations{0};
    std::atomic<bool> finished{false};
    // The frame ends when every worker and the validator have arrived: no temporary block is in use then.
    std::barrier frame(kWorkers + 1, [&]() noexcept {
        AllocatorManager::ClearTemp();
        workersDone.store(0);
    });

    auto worker = [&](int id) {
        std::mt19937 random(1234u + static_cast<unsigned>(id));
        std::vector<Block> kept; // persistent and system blocks, across frames
        for (int f = 0; f < kFrames; ++f) {
            std::vector<Block> temps;
            for (int op = 0; op < kOpsPerFrame; ++op) {
                const unsigned r = random() % 100;
                if (r < 15 && !kept.empty()) {
                    const std::size_t i = random() % kept.size();
                    const Block b = kept[i];
                    kept[i] = kept.back();
                    kept.pop_back();
                    exhibits.Withdraw(b);
                    if (!Intact(b))
                        ++corrupted;
                    AllocatorManager::Free(b.ptr);
                    continue;
                }
                Block b;
                if (r < 60) {
                    b.kind = AllocatorType::Temp;
                    // Now and then one that does not fit the heap's rest, to take the fallback.
                    b.size = op % 397 == 0 ? 200000 : 8 + static_cast<int>(random() % 248);
                } else if (r < 88) {
                    b.kind = AllocatorType::Persistent;
                    b.size = 16 + static_cast<int>(random() % 512);
                } else {
                    b.kind = AllocatorType::System;
                    b.size = 16 + static_cast<int>(random() % 496);
                }
                b.fill = static_cast<std::uint8_t>(random());
                b.ptr = AllocatorManager::Alloc(b.size, b.kind);
                std::memset(b.ptr.ToPointer(), b.fill, static_cast<std::size_t>(b.size));
                if (op % 16 == 0)
                    exhibits.Show(b);
                (b.kind == AllocatorType::Temp ? temps : kept).push_back(b);
            }
            for (const Block& b : temps) {
                exhibits.Withdraw(b);
                if (!Intact(b))
                    ++corrupted;
                if (random() % 2 == 0)
                    AllocatorManager::Free(b.ptr); // a no-op for temporary memory
            }
            ++workersDone;
            frame.arrive_and_wait();
        }
        for (const Block& b : kept) {
            exhibits.Withdraw(b);
            if (!Intact(b))
                ++corrupted;
            AllocatorManager::Free(b.ptr);
        }
    };
    auto validator = [&] {
        for (int f = 0; f < kFrames; ++f) {
            // Validates while this frame's workers run; waits on their arrival, not on time.
            do {
                invalid += exhibits.CheckAll();
                ++validations;
                std::this_thread::yield(); // lets the workers take the exhibits' lock between rounds
            } while (workersDone.load() < kWorkers);
            frame.arrive_and_wait();
        }
        finished = true;
    };

    std::vector<std::thread> threads;
    for (int id = 0; id < kWorkers; ++id)
        threads.emplace_back(worker, id);
    threads.emplace_back(validator);
    for (auto& t : threads)
        t.join();

    EXPECT_TRUE(finished.load());
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(invalid.load(), 0);
    EXPECT_GE(validations.load(), kFrames);
    // The tables grew while the validator read them.
    EXPECT_GT(AllocatorManager::recorder().capacity(), AllocatorManager::kRecordCapacity);
    EXPECT_GT(AllocatorManager::tempRecorder().capacity(), AllocatorManager::kTempRecordCapacity);
    // Every block is accounted for: no record is left, every heap is empty again, no system block is live.
    AllocatorManager::ClearTemp();
    EXPECT_EQ(AllocatorManager::recorder().Count(), 0);
    for (int h = 0; h < Persistent().heapCount(); ++h) {
        EXPECT_EQ(Persistent().heap(h).allocPos(), 0) << "heap " << h;
        EXPECT_EQ(testing::HeapProblem(Persistent().heap(h)), "");
    }
    EXPECT_EQ(dynamic_cast<SystemAllocator*>(AllocatorManager::AllocatorOf(AllocatorType::System))->liveCount(), 0u);
    AllocatorManager::Dispose();
}

} // namespace
} // namespace framework::Native::core
