// The growable unmanaged buffer and the three locked pools: whole-step growth, copies in and out, LIFO reuse, the
// pools' edge cases, and eight real threads sharing the writers' buffer pool.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "client/serialization/io/ExtensibleBuffer.h"
#include "client/serialization/mgr/ArrayPool.h"
#include "client/serialization/mgr/BufferPool.h"
#include "client/serialization/mgr/ObjectPool.h"
#include "client/serialization/shared/Exceptions.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/WaitUntil.h"

namespace {

using Kavo::Shared::IO::ExtensibleBuffer;
using Kavo::Shared::Mgr::ArrayPool;
using Kavo::Shared::Mgr::BufferPool;
using Kavo::Shared::Mgr::ObjectPool;

using ByteBuffer = ExtensibleBuffer<std::uint8_t>;
constexpr std::int32_t kBlock = 65535; // the step of writer and reader buffers

// The pools are reached through static calls, so what one test leaves in them would reach the
// next. Checks such as a null Peak() or a Count() of 2 rely on starting from empty pools.
class Pools : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST(ExtensibleBuffer, GrowsInWholeStepsKeepingItsContents) {
    ByteBuffer buffer(kBlock);
    EXPECT_EQ(buffer.TotalLength(), kBlock);
    EXPECT_EQ(buffer.ExpandSize(), kBlock);
    EXPECT_EQ(buffer.SizeOfT(), 1);
    // The pattern wraps at 256 (i = 37 gives 259, stored as 3), and neighbouring bytes differ, so
    // contents shifted by a growth would show in the loop below.
    for (std::int32_t i = 0; i < kBlock; ++i)
        buffer.Set(i, static_cast<std::uint8_t>(i * 7));
    EXPECT_EQ(buffer.TotalLength(), kBlock) << "the last index of the block fits without growing";

    buffer.EnsureCapacity(kBlock); // an index equal to the capacity: one step
    EXPECT_EQ(buffer.TotalLength(), 2 * kBlock);
    // The argument is an index, not a length: 5 * 65535 + 3 lies in the sixth block, so the two
    // blocks present become six.
    buffer.EnsureCapacity(5 * kBlock + 3); // several steps beyond: all of them at once
    EXPECT_EQ(buffer.TotalLength(), 6 * kBlock);
    buffer.EnsureCapacity(100);
    EXPECT_EQ(buffer.TotalLength(), 6 * kBlock) << "never shrinks";
    for (std::int32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i * 7)) << i;

    ExtensibleBuffer<std::int32_t> integers;
    EXPECT_EQ(integers.TotalLength(), ExtensibleBuffer<std::int32_t>::DefaultBufferSize);
    EXPECT_EQ(integers.SizeOfT(), 4);
    // Set grows the buffer by itself. The 256 expected next counts elements, as 256 bytes would
    // hold just 64 of these integers and leave index 128 outside.
    integers.Set(128, -5);
    EXPECT_EQ(integers.TotalLength(), 256);
    EXPECT_EQ(integers[128], -5);
    EXPECT_THROW(ByteBuffer(0), Kavo::Shared::ArgumentOutOfRangeException) << "a zero step could never grow";
}

TEST(ExtensibleBuffer, ViewsAndCopiesMoveTheRightBytes) {
    ByteBuffer buffer(16);
    // The view covers indices 10 to 17, so one step of 16 is added and the length becomes 32.
    auto view = buffer.AsSpan(10, 8); // reaches past 16: grows first
    EXPECT_EQ(buffer.TotalLength(), 32);
    // Index 10 now holds 1 and index 17 holds 8. The copies out further down rest on these values.
    std::iota(view.begin(), view.end(), std::uint8_t{1});
    EXPECT_EQ(buffer.ToArray(10, 8), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_THROW(buffer.AsSpan(0, -1), Kavo::Shared::ArgumentOutOfRangeException);
    std::span<std::uint8_t> whole = buffer;
    EXPECT_EQ(whole.size(), 32u);
    EXPECT_EQ(buffer.TotalLength(), 32) << "viewing the whole block does not grow it";

    const std::vector<std::uint8_t> source{9, 8, 7, 6, 5};
    // The arguments are source, source offset, buffer offset and count: 8, 7, 6 land at indices 40
    // to 42, which takes a third step of 16.
    buffer.CopyFrom(source, 1, 40, 3);
    EXPECT_EQ(buffer.TotalLength(), 48);
    EXPECT_EQ(buffer.ToArray(40, 3), (std::vector<std::uint8_t>{8, 7, 6}));
    buffer.CopyFrom(std::span<const std::uint8_t>(), 0, 0, 4); // no source: nothing copied
    EXPECT_EQ(buffer[10], 1);
    std::vector<std::uint8_t> out(2);
    buffer.CopyTo(out, 11, 4); // too short: replaced by one of 4
    EXPECT_EQ(out, (std::vector<std::uint8_t>{2, 3, 4, 5}));
    std::uint8_t raw[2];
    // A plain array cannot be replaced by a longer one, so it must already have room for the count
    // asked for.
    buffer.CopyTo(raw, 16, 2);
    EXPECT_EQ(raw[0], 7);
    EXPECT_EQ(raw[1], 8);
}

struct Counted {
    static inline std::atomic<int> made{0};
    Counted() { ++made; }
};

// The exchange lets exactly one constructor see true, even with several threads, so the first
// object made after arming fails and later ones succeed. The flag is static, hence the test arms
// it again itself.
struct ThrowsOnce {
    static inline std::atomic<bool> armed{true};
    ThrowsOnce() {
        if (armed.exchange(false))
            throw std::runtime_error("made badly");
    }
};

TEST_F(Pools, ObjectPoolHandsBackTheLastReturnedAndPeaksWithoutMaking) {
    Counted::made = 0;
    EXPECT_EQ(ObjectPool<Counted>::Peak(), nullptr);
    EXPECT_EQ(Counted::made, 0) << "peeking at an empty pool makes nothing";
    auto first = ObjectPool<Counted>::Request();
    auto second = ObjectPool<Counted>::Request();
    EXPECT_EQ(Counted::made, 2);
    Counted* firstAddress = first.get();
    Counted* secondAddress = second.get();
    // The order of the returns matters: the second object goes in last and so must come out first.
    // The null return after them must not add an entry.
    ObjectPool<Counted>::Return(std::move(first));
    ObjectPool<Counted>::Return(std::move(second));
    ObjectPool<Counted>::Return(nullptr);
    EXPECT_EQ(ObjectPool<Counted>::Count(), 2);
    EXPECT_EQ(ObjectPool<Counted>::Peak(), secondAddress);
    // The temporary owner destroys the object at the end of the statement instead of returning it,
    // so the next request has to reach the first object.
    EXPECT_EQ(ObjectPool<Counted>::Request().get(), secondAddress);
    EXPECT_EQ(ObjectPool<Counted>::Request().get(), firstAddress);
    EXPECT_EQ(Counted::made, 2);
}

TEST_F(Pools, AFailureInsideTheLockReleasesIt) {
    ThrowsOnce::armed = true;
    EXPECT_THROW(ObjectPool<ThrowsOnce>::Request(), std::runtime_error);
    // A lock left held would keep this request from ever ending.
    auto other = std::async(std::launch::async, [] { return ObjectPool<ThrowsOnce>::Request() != nullptr; });
    // The request runs on another thread because a recursive lock would let its own holder in
    // again and hide the fault. Waiting zero seconds merely polls the future, without blocking on
    // it.
    ASSERT_TRUE(Vorex::Testing::WaitUntil(
        [&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(other.get());
}

TEST_F(Pools, ArrayPoolFilesArraysByTheirLength) {
    std::vector<int> array = ArrayPool<int>::Request(8);
    EXPECT_EQ(array.size(), 8u);
    array[0] = 42;
    // Moving a vector hands over its storage, so finding this address again shows that the same
    // array came back and not an equal copy.
    const int* address = array.data();
    ArrayPool<int>::Return(std::move(array));
    std::vector<int> again = ArrayPool<int>::Request(8);
    EXPECT_EQ(again.data(), address);
    EXPECT_EQ(again[0], 42) << "a reused array keeps what its last user left";
    EXPECT_EQ(ArrayPool<int>::Request(4).size(), 4u) << "another length is another stack";
    // An array filed under a length it does not have comes out resized to that length.
    ArrayPool<int>::Return(5, std::vector<int>{1, 2, 3});
    EXPECT_EQ(ArrayPool<int>::Request(5), (std::vector<int>{1, 2, 3, 0, 0}));
}

TEST_F(Pools, BufferPoolTakesTheTopOnlyWhenItIsLongEnough) {
    BufferPool::ReturnBuffer(std::vector<std::uint8_t>(50, 0xAB));
    // The top array has 50 bytes, fewer than 100, so the pool must make a new one and leave the
    // top in place.
    const std::vector<std::uint8_t> hundred = BufferPool::RequestBuffer(100);
    EXPECT_EQ(hundred.size(), 100u);
    const std::vector<std::uint8_t> fifty = BufferPool::RequestBuffer(); // the 50-byte array stayed on top
    EXPECT_EQ(fifty.size(), 50u);
    EXPECT_EQ(fifty[0], 0xAB);

    BufferPool::ReturnBuffer(std::vector<std::uint8_t>(10, 0));
    // Both earlier arrays are still held here, so the 10-byte one is what the pool gives. The
    // caller has to remember that just the first 3 bytes are its data.
    const std::vector<std::uint8_t> copied = BufferPool::RequestBuffer(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(copied.size(), 10u) << "may be longer than asked for";
    EXPECT_EQ((std::vector<std::uint8_t>(copied.begin(), copied.begin() + 3)), (std::vector<std::uint8_t>{1, 2, 3}));
    // The length given limits the copy: two of the three source bytes are taken.
    const std::vector<std::uint8_t> cut = BufferPool::RequestBuffer(2, std::vector<std::uint8_t>{7, 8, 9});
    EXPECT_EQ(cut, (std::vector<std::uint8_t>{7, 8}));
}

TEST_F(Pools, EightThreadsTakeAndReturnWritersBuffers) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    std::mutex inUseMutex;
    std::set<ByteBuffer*> inUse;
    std::atomic<int> sharedAtOnce{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before those locals end.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::unique_ptr<ByteBuffer> buffer = ObjectPool<ByteBuffer>::Request();
                {
                    std::lock_guard lock(inUseMutex);
                    // The set holds the buffers now in use, so a failed insert means that another
                    // thread has this one at the same moment.
                    if (!inUse.insert(buffer.get()).second)
                        ++sharedAtOnce;
                }
                // Each thread writes its own pattern across a step boundary and reads it back.
                const std::int32_t start = buffer->TotalLength() - 64;
                // Writing starts 64 below the length read beforehand, so i = 64 is the first index
                // outside and makes the buffer grow in the middle of the loop.
                for (std::int32_t i = 0; i < 128; ++i)
                    buffer->Set(start + i, static_cast<std::uint8_t>(t * 31 + i));
                // At one offset the threads' values differ by multiples of 31, at most 7 * 31 =
                // 217, so they never coincide modulo 256 and a foreign write would show.
                for (std::int32_t i = 0; i < 128; ++i)
                    ASSERT_EQ((*buffer)[start + i], static_cast<std::uint8_t>(t * 31 + i));
                {
                    std::lock_guard lock(inUseMutex);
                    // The entry must go before the buffer is returned. Otherwise another thread
                    // could receive the buffer at once, find the old entry and count a sharing
                    // that never happened.
                    inUse.erase(buffer.get());
                }
                ObjectPool<ByteBuffer>::Return(std::move(buffer));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(sharedAtOnce, 0) << "a buffer was handed to two threads at once";
    EXPECT_GE(ObjectPool<ByteBuffer>::Count(), 1);
    // A thread holds one buffer at a time, so 8 buffers are enough for all 2400 requests.
    EXPECT_LE(ObjectPool<ByteBuffer>::Count(), kThreads) << "buffers are reused, not made per request";
}

} // namespace
