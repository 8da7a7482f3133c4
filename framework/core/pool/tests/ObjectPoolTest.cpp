/*
 * Exercises the three object pools: the plain one, its locked form and the list pool with an
 * optional maximum. Hooks that count calls or mark elements make visible when a pool runs them and
 * whether an element has two holders. Identity is checked by comparing shared pointers, so a test
 * keeps its own copy wherever returning an element clears the caller's reference.
 */
#include "framework/core/pool/ObjectPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/core/pool/ThreadSafeObjectPool.h"
#include "framework/core/pool/VorexObjPool.h"
#include "platform/log/Log.h"

using namespace Vorex::Core;
using Vorex::Framework::VorexObjPool;

namespace {

struct Item {
    int value = 0;
};

} // namespace

TEST(ObjectPoolTest, ReusesReleasedElementAndRunsHooks) {
    int gets = 0, releases = 0;
    ObjectPool<Item> pool([&](const auto&) { ++gets; },
                          [&](const auto& item) {
                              ++releases;
                              item->value = 0;
                          });
    auto first = pool.Get();
    first->value = 7;
    EXPECT_EQ(pool.countActive(), 1);
    // Release takes its argument by value, so first still points to the element and can be
    // compared with the next one handed out.
    pool.Release(first);
    EXPECT_EQ(pool.countInactive(), 1);
    auto again = pool.Get();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->value, 0);
    EXPECT_EQ(pool.countAll(), 1);
    // The get hook runs for a newly made element as well as for a reused one.
    EXPECT_EQ(gets, 2);
    EXPECT_EQ(releases, 1);
}

TEST(ObjectPoolTest, RepeatedReleaseIsCaughtOnlyAtTheTop) {
    Platform::LogCapture log;
    ObjectPool<Item> pool;
    auto a = pool.Get();
    auto b = pool.Get();
    pool.Release(a);
    pool.Release(a); // top is a: reported, pooled again all the same
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, kObjectPoolReleasedTwiceMessage));
    EXPECT_EQ(pool.countInactive(), 2);
    pool.Release(b);
    pool.Release(a); // a is not the top: not noticed
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 1u);
    EXPECT_EQ(pool.countInactive(), 4);
    EXPECT_EQ(pool.countAll(), 2);
    // Two elements were made but four entries are on the stack, since repeated releases are pooled
    // too: 2 - 4 = -2.
    EXPECT_EQ(pool.countActive(), -2);
}

TEST(ObjectPoolTest, NullReleaseIsRefused) {
    Platform::LogCapture log;
    ObjectPool<Item> pool;
    pool.Release(nullptr);
    EXPECT_EQ(pool.countInactive(), 0);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, kObjectPoolNullReleaseMessage));
    // The refused null never reached the stack, so Get makes a new element.
    EXPECT_NE(pool.Get(), nullptr);
}

TEST(ThreadSafeObjectPoolTest, HooksMayUseThePoolAgain) {
    ThreadSafeObjectPool<Item>* self = nullptr;
    int seenActive = -1;
    // The hook captures self by reference, so it sees the address assigned after construction. It
    // runs while Get holds the lock and countActive takes that lock again, which works only
    // because the mutex is re-entrant.
    ThreadSafeObjectPool<Item> pool([&](const auto&) { seenActive = self->countActive(); });
    self = &pool;
    pool.Get();
    // The element is counted before the hook runs, so the hook already sees it as active.
    EXPECT_EQ(seenActive, 1);
}

TEST(ThreadSafeObjectPoolTest, ManyThreadsShareThePool) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> inUse{0};
    std::atomic<bool> shared{false};
    ThreadSafeObjectPool<Item> pool(
        [&](const auto& item) {
            // Both hooks run under the pool's lock, so the plain int needs no atomic. A value
            // still at 1 would mean the element was handed out before its release.
            if (item->value != 0)
                shared = true;
            item->value = 1;
            ++inUse;
        },
        [&](const auto& item) {
            item->value = 0;
            --inUse;
        });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                auto item = pool.Get();
                pool.Release(item);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(shared); // no element was handed to two holders at once
    EXPECT_EQ(inUse, 0);
    // A new element is made only when the stack is empty, and each thread holds at most one at a
    // time, so 8 threads never need more than 8.
    EXPECT_LE(pool.countAll(), kThreads);
    EXPECT_EQ(pool.countInactive(), pool.countAll());
    EXPECT_EQ(pool.countActive(), 0);
}

TEST(VorexObjPoolTest, MaximumKeepsTheCallersReferenceOfARefusedReturn) {
    int returns = 0;
    auto pool = VorexObjPool<Item>::CreatePool(
        {}, [&](const auto&) { ++returns; }, {}, 2);
    std::vector<std::shared_ptr<Item>> items{pool->Rent(), pool->Rent(), pool->Rent()};
    // Iterates by reference because Return clears the very pointer it is given; a copy would leave
    // items untouched.
    for (auto& item : items)
        pool->Return(item);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(items[0], nullptr);
    EXPECT_EQ(items[1], nullptr);
    EXPECT_NE(items[2], nullptr); // not pooled, hook not run
    EXPECT_EQ(returns, 2);
}

TEST(VorexObjPoolTest, SetMaxCountZeroEmptiesButKeepsTheLimit) {
    auto pool = VorexObjPool<Item>::CreatePool({}, {}, {}, 2);
    auto a = pool->Rent(), b = pool->Rent(), c = pool->Rent();
    pool->Return(a);
    pool->Return(b);
    pool->SetMaxCount(0);
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->MaxCount(), 2);
    // The pool was just emptied, so both are new elements. Returning c and d then fills the two
    // places, and e is refused and stays with the caller.
    auto d = pool->Rent(), e = pool->Rent();
    pool->Return(c);
    pool->Return(d);
    pool->Return(e);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_NE(e, nullptr);
    // A lower maximum trims at once from the end, so d is dropped and c remains.
    pool->SetMaxCount(1);
    EXPECT_EQ(pool->Count(), 1);
}

TEST(VorexObjPoolTest, RentsLastReturnedThenFromTheFactory) {
    int made = 0, rented = 0;
    auto pool = VorexObjPool<Item>::CreatePool([&](const auto&) { ++rented; }, {},
                                               [&] {
                                                   auto item = std::make_shared<Item>();
                                                   item->value = ++made;
                                                   return item;
                                               });
    auto a = pool->Rent();
    auto b = pool->Rent();
    // Return sets b to null, so this copy is what the next rented element is compared with.
    auto bCopy = b;
    pool->Return(a);
    pool->Return(b);
    // b was returned last and is therefore on top. The factory is not called again, so made stays
    // at 2 while the rent hook runs a third time.
    EXPECT_EQ(pool->Rent(), bCopy);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(rented, 3);
}

TEST(VorexObjPoolTest, NullReturnIsLoggedAndDefaultIsPerType) {
    Platform::LogCapture log;
    std::shared_ptr<Item> none;
    VorexObjPool<Item>::Default().Return(none);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, Vorex::Framework::kVorexObjPoolNullReturnMessage));
    EXPECT_EQ(&VorexObjPool<Item>::Default(), &VorexObjPool<Item>::Default());
    auto item = VorexObjPool<Item>::Default().Rent();
    auto copy = item;
    VorexObjPool<Item>::Default().Return(item);
    // The default pool outlives this test. The rented reference is dropped here, so the element
    // does not stay in the pool.
    EXPECT_EQ(VorexObjPool<Item>::Default().Rent(), copy);
}
