/*
 * Checks the single-threaded and the concurrent byte-array pool side by side, since both are
 * expected to follow the same size classes. The first tests pin down lengths, reuse, the filing of
 * arrays made elsewhere and the refusal of negative counts. The later ones cover what only the
 * concurrent pool has: a table sized from the largest buffer, counts beyond that table, and many
 * threads sharing a few classes.
 */
#include "framework/core/pool/ByteArrayPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/core/pool/ConcurrentByteArrayPool.h"

using Vorex::Core::ConcurrentByteArrayPool;
using Vorex::Framework::ByteArrayPool;

namespace {

struct LengthCase {
    int count;
    std::size_t length;
};

// With step exponent 10: power-of-two classes below 1024 bytes, then classes of 1024 bytes each.
const LengthCase kLengthCases[] = {
    {0, 15},      {15, 15},     {16, 31},     {100, 127},   {1023, 1023},
    {1024, 2047}, {2047, 2047}, {2048, 3071}, {4095, 4095}, {5000, 5119},
};

} // namespace

// Traced for 5000: 5000 >> 4 is 312, six halvings leave 4, and 4 + 6 is class 10, whose length is
// 5 * 1024 - 1 = 5119.
TEST(ByteArrayPoolTest, HandsOutTheClassLength) {
    ByteArrayPool pool;
    ConcurrentByteArrayPool shared(1 << 20);
    for (const auto& c : kLengthCases) {
        EXPECT_EQ(pool.GetByteArray(c.count).size(), c.length) << c.count;
        EXPECT_EQ(shared.GetByteArray(c.count).size(), c.length) << c.count;
    }
}

TEST(ByteArrayPoolTest, StepExponentBelowFiveFallsBackToTen) {
    EXPECT_EQ(ByteArrayPool(4).StepExponent(), 10);
    EXPECT_EQ(ByteArrayPool(12).StepExponent(), 12);
    // 2048 >> 4 is 128, which takes eight halvings to reach 0, giving class 8 and length 4095.
    // With exponent 10 the same count would get 3071.
    EXPECT_EQ(ByteArrayPool(12).GetByteArray(2048).size(), 4095u); // still a power-of-two class under 4096
}

// Every class, the large ones included, takes back the array it handed out and hands it out again.
TEST(ByteArrayPoolTest, GetReturnGetReusesTheSameArrayInEveryClass) {
    for (int step : {10, 12}) {
        ByteArrayPool pool(step);
        ConcurrentByteArrayPool shared(1 << 16);
        for (int count = 0; count <= 40000; count += 37) {
            auto buffer = pool.GetByteArray(count);
            // Moving a vector keeps its heap block, so an equal data() address later proves that
            // the same array came back.
            const auto* data = buffer.data();
            pool.ReturnByteArray(std::move(buffer));
            // This array is not returned, so each round starts with its class empty and the reused
            // array can only be the one just handed back.
            auto again = pool.GetByteArray(count);
            EXPECT_EQ(again.data(), data) << "step " << step << " count " << count;

            auto sharedBuffer = shared.GetByteArray(count);
            const auto* sharedData = sharedBuffer.data();
            shared.ReturnByteArray(std::move(sharedBuffer));
            EXPECT_EQ(shared.GetByteArray(count).data(), sharedData) << count;
        }
    }
}

// Arrays the pool never made are filed where they can serve every count of the class.
TEST(ByteArrayPoolTest, ForeignArraysNeverServeALargerCount) {
    // A 2000-byte array filed under class 7 could be handed out for a count of 2047 and be too
    // short; the size checks below would catch that.
    ByteArrayPool pool;
    ConcurrentByteArrayPool shared(1 << 16);
    std::mt19937 random(7);
    // 20000 stays well inside the table built for 65536, so the concurrent pool does not throw for
    // any drawn size.
    std::uniform_int_distribution<int> sizes(0, 20000);
    for (int i = 0; i < 2000; ++i) {
        pool.ReturnByteArray(std::vector<std::uint8_t>(static_cast<std::size_t>(sizes(random))));
        shared.ReturnByteArray(std::vector<std::uint8_t>(static_cast<std::size_t>(sizes(random))));
    }
    for (int i = 0; i < 2000; ++i) {
        const int count = sizes(random);
        EXPECT_GE(pool.GetByteArray(count).size(), static_cast<std::size_t>(count));
        EXPECT_GE(shared.GetByteArray(count).size(), static_cast<std::size_t>(count));
    }
    pool.ReturnByteArray(std::vector<std::uint8_t>(10)); // shorter than the smallest class: dropped
    EXPECT_EQ(pool.PooledCount(0), 0u);
}

TEST(ByteArrayPoolTest, NegativeCountIsOutOfRange) {
    ByteArrayPool pool;
    // This passes only if the exception raised can be caught as std::out_of_range.
    EXPECT_THROW(pool.GetByteArray(-1), std::out_of_range);
    ConcurrentByteArrayPool shared(1024);
    EXPECT_THROW(shared.GetByteArray(-1), std::out_of_range);
    EXPECT_THROW(ConcurrentByteArrayPool(-1), std::out_of_range);
}

TEST(ConcurrentByteArrayPoolTest, TableSizeFollowsTheLargestBuffer) {
    ConcurrentByteArrayPool oneMeg(1048576);
    EXPECT_EQ(oneMeg.StepExponent(), 10);
    // 1048576 >> 4 is 65536; six halvings leave 1024, so the class is 1030, and counting class 0
    // makes 1031 slots.
    EXPECT_EQ(oneMeg.SlotCount(), 1031);
    ConcurrentByteArrayPool fourMeg(4194304);
    EXPECT_EQ(fourMeg.StepExponent(), 12);
    EXPECT_EQ(fourMeg.SlotCount(), 1033);
    EXPECT_EQ(fourMeg.MaxBuffSize(), 4194304);
    EXPECT_GE(fourMeg.GetByteArray(4194304).size(), 4194304u);
}

TEST(ConcurrentByteArrayPoolTest, CountsAboveTheTableAreOutOfRange) {
    // 4096 is in class 10, so the table ends there and serves counts up to 5119. 8192 falls in
    // class 14, and an 8191-byte array is filed under class 13, so both are refused.
    ConcurrentByteArrayPool pool(4096);
    EXPECT_NO_THROW(pool.GetByteArray(4096));
    EXPECT_THROW(pool.GetByteArray(8192), std::out_of_range);
    EXPECT_THROW(pool.ReturnByteArray(std::vector<std::uint8_t>(8191)), std::out_of_range);
}

TEST(ConcurrentByteArrayPoolTest, EmptyClassAllocates) {
    ConcurrentByteArrayPool pool(4096);
    // Both arrays are held at once, so the second take finds the class empty and the two addresses
    // must differ. Their 127 bytes file them back under class 3, the class of 100.
    auto a = pool.GetByteArray(100);
    auto b = pool.GetByteArray(100);
    EXPECT_NE(a.data(), b.data());
    pool.ReturnByteArray(std::move(a));
    pool.ReturnByteArray(std::move(b));
    EXPECT_EQ(pool.PooledCount(pool.SizeClassOf(100)), 2);
}

// Several threads take and return arrays of a few shared classes at once: no array is ever held by two
// threads, every array is long enough, and nothing is lost.
TEST(ConcurrentByteArrayPoolTest, StressManyProducersAndConsumers) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    // These counts fall in classes 1, 3, 6 and 8, so adding up the pooled counts at the end counts
    // no array twice.
    const int counts[] = {20, 100, 700, 3000};
    ConcurrentByteArrayPool pool(1 << 14);
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::vector<std::uint8_t>> held;
            // Marks run from 1 to 8, one per thread, so a last byte changed by another holder
            // shows up at return time.
            const auto mark = static_cast<std::uint8_t>(t + 1);
            for (int i = 0; i < kRounds; ++i) {
                const int count = counts[(i + t) % 4];
                auto buffer = pool.GetByteArray(count);
                // New arrays are zero-filled and returned ones get a 0 first byte, so 0xFF here
                // means another thread still holds this array.
                if (buffer.size() < static_cast<std::size_t>(count) || buffer.front() == 0xFF)
                    failed = true;
                buffer.front() = 0xFF; // "held"; a second holder would see it
                buffer.back() = mark;
                held.push_back(std::move(buffer));
                if (held.size() > 3 || i % 5 == 0) {
                    for (auto& h : held) {
                        if (h.back() != mark)
                            failed = true;
                        // Must come before the return: once the array is pooled, another thread
                        // may already own it.
                        h.front() = 0;
                        pool.ReturnByteArray(std::move(h));
                    }
                    held.clear();
                }
            }
            for (auto& h : held) {
                h.front() = 0;
                pool.ReturnByteArray(std::move(h));
            }
        });
    // The flag and the pooled counts are final only once every thread has ended.
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(failed);
    int pooled = 0;
    for (int c : counts)
        pooled += pool.PooledCount(pool.SizeClassOf(c));
    EXPECT_GT(pooled, 0);
    // A thread holds at most four arrays from consecutive rounds, hence one per class. A class
    // allocates only when its queue is empty, so it never has more than 8 arrays, which makes 32
    // over four classes.
    EXPECT_LE(pooled, kThreads * 4);
}
