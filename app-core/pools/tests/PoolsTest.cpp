// Tests of the object pools: callbacks and counts, the container pools, the type registry of pools, the
// self-pooling bases, the array pool's visible lengths, and the concurrent pools under real threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app-core/pools/CommonObjectPool.h"
#include "app-core/pools/ConcurrentObjectPool.h"
#include "app-core/pools/ContainerPools.h"
#include "app-core/pools/ObjectPool.h"
#include "app-core/pools/PoolObjectItem.h"
#include "app-core/pools/UnsafeArrayPool.h"

using namespace OrbCore;

namespace {

// Must be default-constructible, because a pool given no create callback makes its objects with
// std::make_shared<T>().
struct Thing {
    int value = 0;
};

struct Counted {
    int gets = 0;
    int releases = 0;
};

// The ECS component type's size: 12 bytes.
struct ComponentType {
    int typeIndex = 0;
    int flags = 0;
    int size = 0;
};

} // namespace

TEST(ObjectPool, ConstructionMakesObjectsInAdvanceThroughTheCallbacks) {
    Counted c;
    // The constructor takes all three objects before it gives any back. Releasing each at once
    // would let the next Get reuse it, and only one object would be made.
    ObjectPool<Thing> pool([&](Thing&) { ++c.gets; }, [&](Thing&) { ++c.releases; }, {}, 3);
    EXPECT_EQ(c.gets, 3);
    EXPECT_EQ(c.releases, 3);
    EXPECT_EQ(pool.countAll(), 3);
    EXPECT_EQ(pool.countInactive(), 3);
    EXPECT_EQ(pool.countActive(), 0);
    std::set<Thing*> distinct;
    std::vector<std::shared_ptr<Thing>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(pool.Get());
        distinct.insert(held.back().get());
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(pool.countAll(), 3);
    // The free stack is empty after three Gets, so this one makes a fourth object. With nothing
    // free, countActive is 4 - 0 = 4.
    held.push_back(pool.Get());
    EXPECT_EQ(pool.countAll(), 4);
    EXPECT_EQ(pool.countActive(), 4);
}

TEST(ObjectPool, DoubleReleaseStoresOnceAndNullIsIgnored) {
    Counted c;
    int made = 0;
    ObjectPool<Thing> pool(
        Action<Thing>(), [&](Thing&) { ++c.releases; },
        [&] {
            ++made;
            return std::make_shared<Thing>();
        },
        0);
    auto thing = pool.Get();
    EXPECT_EQ(made, 1);
    pool.Release(thing);
    // The release callback runs before the check for a repeated release, so it counts 2 while only
    // one object is stored. The check compares with the top of the stack only.
    pool.Release(thing);
    EXPECT_EQ(c.releases, 2);
    EXPECT_EQ(pool.countInactive(), 1);
    pool.Release(nullptr);
    EXPECT_EQ(c.releases, 2);
    EXPECT_EQ(pool.PopPoolItem(), thing);
    EXPECT_EQ(pool.PopPoolItem(), nullptr);
    // PopPoolItem emptied the stack, so the object goes back first to give Clear something to
    // drop. Clear leaves countAll at 1, since that counts objects made, not objects kept.
    pool.Release(thing);
    pool.Clear();
    EXPECT_EQ(pool.countInactive(), 0);
    EXPECT_EQ(pool.countAll(), 1);
}

TEST(PoolMgr, DisposeAllClearsRegisteredPoolsAndForgetsThem) {
    // Static pools used by earlier tests may still be registered, so the first check is relative
    // to this count. DisposeAll empties the whole registry, so later checks use absolute numbers.
    const int before = PoolMgr::Count();
    {
        ObjectPool<Thing> first(Action<Thing>(), Action<Thing>(), {}, 2);
        ObjectPool<Thing> second(Action<Thing>(), Action<Thing>(), {}, 1);
        EXPECT_EQ(PoolMgr::Count(), before + 2);
        PoolMgr::DisposeAll();
        EXPECT_EQ(first.countInactive(), 0);
        EXPECT_EQ(second.countInactive(), 0);
        EXPECT_EQ(PoolMgr::Count(), 0);
        // Clear dropped both stored objects, so this Get makes a new one and Release stores it.
        // Being out of the registry does not stop a pool from working.
        first.Release(first.Get());
        EXPECT_EQ(first.countInactive(), 1) << "the pool still works";
        // The first two pools are no longer registered, so only this one counts. When the scope
        // ends, RemovePool finds nothing to erase for the other two.
        ObjectPool<Thing> third(Action<Thing>(), Action<Thing>(), {}, 0);
        EXPECT_EQ(PoolMgr::Count(), 1);
    }
    EXPECT_EQ(PoolMgr::Count(), 0) << "a destroyed pool leaves the registry";
}

TEST(ListPool, FirstGetMakesFourListsAndReleasedListsComeBackEmpty) {
    // The pool is static and shared by all users of ListPool<int> in the process, so it is dropped
    // first to make the counts below start from zero.
    ListPool<int>::Clear();
    auto list = ListPool<int>::Get();
    ASSERT_NE(ListPool<int>::s_ListPool(), nullptr);
    EXPECT_EQ(ListPool<int>::s_ListPool()->countAll(), 4);
    EXPECT_GE(list->capacity(), 6u);
    list->push_back(5);
    ListPool<int>::Release(list);
    // The free stack is last in, first out, so the list just released is the one handed out again,
    // emptied by the release callback.
    auto again = ListPool<int>::Get();
    EXPECT_EQ(again, list);
    EXPECT_TRUE(again->empty());

    ListPool<int>::Clear();
    ListPool<int>::Release(again); // the pool is gone: ignored
    EXPECT_EQ(ListPool<int>::s_ListPool(), nullptr);
    auto fresh = ListPool<int>::Get();
    // The new pool made 4 lists and handed out one, which leaves 3 free.
    EXPECT_EQ(ListPool<int>::s_ListPool()->countInactive(), 3);
    ListPool<int>::Release(nullptr);
    ListPool<int>::Clear();
}

TEST(ContainerPools, DictionaryAndStackPoolsEmptyWhatTheyTakeBack) {
    using Maps = DictionaryPool<int, std::string>;
    // DictionaryPool has no call that drops its pool, so one may already exist from earlier use.
    // The count of 1 holds only when this test is the first user.
    const bool fresh = Maps::s_DicPool() == nullptr;
    auto map = Maps::Get();
    if (fresh) {
        EXPECT_EQ(Maps::s_DicPool()->countAll(), 1) << "one map made in advance";
    }
    (*map)[1] = "one";
    Maps::Release(map);
    EXPECT_TRUE(Maps::Get()->empty());
    auto stack = StackPool<int>::Get();
    stack->push(3);
    StackPool<int>::Release(stack);
    auto back = StackPool<int>::Get();
    EXPECT_EQ(back, stack);
    EXPECT_TRUE(back->empty());
}

TEST(CommonObjectPool, RegisteredTypesReuseUnregisteredOnesAreFresh) {
    CommonObjectPool::Clear();
    auto a = CommonObjectPool::Get<Thing>();
    CommonObjectPool::Release(a);
    // The variable a still owns the first object, so its address cannot be reused and different
    // pointers prove different objects.
    EXPECT_NE(CommonObjectPool::Get<Thing>(), a);

    // The callbacks below refer to these locals, while the registration outlives a single call.
    // The type must therefore be unregistered before the test returns.
    int firstGets = 0;
    int secondGets = 0;
    CommonObjectPool::Register<Thing>(
        false, [&](Thing&) { ++firstGets; }, Action<Thing>());
    CommonObjectPool::Register<Thing>(
        false, [&](Thing&) { ++secondGets; }, Action<Thing>());
    EXPECT_TRUE(CommonObjectPool::HasRegister<Thing>());
    EXPECT_EQ(firstGets, 1) << "the object made in advance";
    auto thing = CommonObjectPool::Get<Thing>();
    CommonObjectPool::Release(thing);
    EXPECT_EQ(CommonObjectPool::Get<Thing>(), thing);
    // Both Gets above ran under the first registration. The second Register neither replaced its
    // callback nor made an object of its own.
    EXPECT_EQ(secondGets, 0);
    CommonObjectPool::UnRegister<Thing>();
    EXPECT_FALSE(CommonObjectPool::HasRegister<Thing>());
    CommonObjectPool::Clear();
}

namespace {
struct Shape {
    // A virtual member makes the type polymorphic, which is what lets the run-time type Circle be
    // found through a Shape pointer.
    virtual ~Shape() = default;
    int id = 0;
};
struct Circle : Shape {
    double r = 0;
};
} // namespace

TEST(CommonObjectPool, ReleaseObjectFindsThePoolOfTheRunTimeType) {
    CommonObjectPool::Clear();
    // The value -1 is a marker: seeing it later proves that the release callback registered for
    // Circle ran.
    CommonObjectPool::Register<Circle>(true, Action<Circle>(), [](Circle& c) { c.r = -1; });
    auto circle = CommonObjectPool::Get<Circle>();
    circle->r = 2;
    std::shared_ptr<Shape> asShape = circle;
    CommonObjectPool::ReleaseObject(asShape);
    EXPECT_EQ(circle->r, -1);
    EXPECT_EQ(CommonObjectPool::Get<Circle>(), circle);
    CommonObjectPool::ReleaseObject(std::shared_ptr<Shape>());
    CommonObjectPool::Clear();
}

namespace {
struct Pooled : PoolObjectItem<Pooled> {
    // Counts calls of PoolObjectItem::Get only. The pool's own get callback is empty, so the
    // object made in advance adds a release but no get.
    int gets = 0;
    int releases = 0;
    void OnGet() override { ++gets; }
    void OnRelease() override { ++releases; }
};
struct ConcurrentPooled : ConcurrentObjectPoolItem<ConcurrentPooled> {
    std::atomic<int> releases{0};
    void OnRelease() override { ++releases; }
};
} // namespace

TEST(PoolObjectItem, DirectObjectsAreNotStoredPooledOnesComeBack) {
    auto direct = std::make_shared<Pooled>();
    // The flag is false here, so Release calls OnRelease directly and never touches the pool,
    // which need not exist yet.
    direct->Release();
    EXPECT_EQ(direct->releases, 1);
    EXPECT_FALSE(direct->IsGetFromPool());

    auto item = Pooled::Get();
    EXPECT_TRUE(item->IsGetFromPool());
    EXPECT_EQ(item->gets, 1);
    EXPECT_NE(item, direct);
    const int before = item->releases; // 1 when it was made in advance
    item->Release();
    EXPECT_EQ(item->releases, before + 1);
    EXPECT_TRUE(item->IsGetFromPool());
    EXPECT_EQ(Pooled::Get(), item);
    EXPECT_EQ(item->gets, 2);

    auto c = ConcurrentPooled::Get();
    c->Release();
    // Exactly 1 means the object had not been released before, unlike the item above, which was
    // released once when its pool was built.
    EXPECT_EQ(c->releases.load(), 1);
    EXPECT_EQ(ConcurrentPooled::Get(), c);
}

TEST(ConcurrentObjectPool, ThreadsShareObjectsWithoutLosingOrDoublingThem) {
    std::atomic<int> gets{0};
    ConcurrentObjectPool<Thing> pool([&](Thing&) { ++gets; }, Action<Thing>());
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    std::atomic<int> clashes{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                auto a = pool.Get();
                auto b = pool.Get();
                // Each object is held by one thread at a time: a value written here is still ours below.
                a->value = t * kRounds + i + 1;
                // Each thread and round has its own number: thread 0 writes 1 to 20000, thread 1
                // writes 20001 to 40000. The + 1 keeps zero out, so the negated value always
                // differs from the one in a.
                b->value = -(t * kRounds + i + 1);
                if (a == b || a->value != t * kRounds + i + 1 || b->value != -(t * kRounds + i + 1))
                    ++clashes;
                pool.Release(std::move(a));
                pool.Release(std::move(b));
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    // Expects 4 * 20000 * 2 = 160000. This must come before the loop below, whose Gets run the
    // same callback.
    EXPECT_EQ(gets.load(), kThreads * kRounds * 2);
    std::set<Thing*> free;
    for (int i = 0; i < 2 * kThreads; ++i)
        free.insert(pool.Get().get());
    EXPECT_LE(free.size(), static_cast<size_t>(2 * kThreads));
}

TEST(ConcurrentObjectPool, NoDoubleReleaseCheck) {
    ConcurrentObjectPool<Thing> pool{Action<Thing>(), Action<Thing>()};
    auto thing = pool.Get();
    pool.Release(thing);
    pool.Release(thing);
    // Two releases stored the object twice, so two Gets return it and the third must give another.
    // Callers of this pool must release once per Get, or two holders share one object.
    EXPECT_EQ(pool.Get(), thing);
    EXPECT_EQ(pool.Get(), thing);
    EXPECT_NE(pool.Get(), thing);
    pool.Release(nullptr);
}

TEST(UnsafeArrayPool, VisibleLengthsAndReuseFollowTheGrowthRule) {
    // The expected lengths below depend on this size, because the growth rule divides by it.
    static_assert(sizeof(ComponentType) == 12);
    UnsafeArrayPool<ComponentType> pool;
    auto first = pool.Rent(42);
    EXPECT_EQ(first.Length, 42);
    // Nothing is free yet, so the real length is max(42, 128 / 12) = max(42, 10) = 42.
    EXPECT_EQ(first.realLength, 42);
    EXPECT_TRUE(pool.IsLeak());
    pool.Return(first);
    EXPECT_FALSE(pool.IsLeak());
    auto second = pool.Rent(20);
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(second.Length, 20);
    EXPECT_EQ(second.realLength, 42);
    pool.Return(second);
    auto third = pool.Rent(84);
    EXPECT_EQ(third.Length, 84);
    EXPECT_EQ(third.realLength, 84) << "max(84, (42 + 64) / 12)";
    EXPECT_EQ(pool.FreeCount(), 0) << "the small array was dropped";
    pool.Return(third);
    // The temporary pool owns the storage and dies at the end of this statement, so only the
    // view's numbers may be read afterwards.
    auto small = UnsafeArrayPool<ComponentType>().Rent(1);
    EXPECT_EQ(small.realLength, 128 / 12);
    EXPECT_EQ(pool.Rent(-1).data, nullptr);
    // Valid indexes are 0 to 83. The check throws before any element is read, which matters
    // because this array has already been returned.
    EXPECT_THROW(third[84], ArgumentOutOfRangeException);
}

TEST(UnsafeArrayPool, ForeignAndRepeatedReturnsAreIgnoredAndClearResets) {
    UnsafeArrayPool<int> pool;
    auto array = pool.Rent(5);
    for (int i = 0; i < 5; ++i)
        array[i] = i + 1;
    int outside[5] = {};
    // The address has no rent record, so nothing is stored. The pool takes ownership only of
    // storage it made itself, never of memory such as this local array.
    pool.Return(ArrayView<int>{outside, 5, 5});
    EXPECT_TRUE(pool.IsLeak());
    // Clearing covers the length recorded by Rent, here 5 of 32 real elements, not the Length in
    // the view passed in.
    pool.Return(array, true);
    pool.Return(array, true);
    EXPECT_EQ(pool.FreeCount(), 1);
    auto again = pool.Rent(5);
    EXPECT_EQ(again.data, array.data);
    for (int v : again)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(pool.Rent(0).data, nullptr) << "no free array: nothing is made";
    pool.Return(again);
    // A free array exists now, so Rent(0) takes it and records it as rented, with a visible length
    // of 0.
    EXPECT_EQ(pool.Rent(0).Length, 0);
}

TEST(UnsafeArrayPool, ReturnAllRentsAndSetArrayLength) {
    UnsafeArrayPool<int> pool;
    auto a = pool.Rent(3);
    auto b = pool.Rent(40);
    // The view is thrown away, but the pool's record still holds the storage, so ReturnAllRents
    // can recover it.
    pool.Rent(7);
    EXPECT_TRUE(pool.IsLeak());
    pool.ReturnAllRents();
    EXPECT_FALSE(pool.IsLeak());
    EXPECT_EQ(pool.FreeCount(), 3);
    try {
        // The real length of b is max(40, 128 / 4) = 40, so 41 is one too many. SetArrayLength
        // touches only the view's numbers, so using it after the return is harmless here.
        UnsafeArrayPool<int>::SetArrayLength(b, 41);
        FAIL() << "a visible length above the real length was taken";
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "length is larger than realLength");
    }
    UnsafeArrayPool<int>::SetArrayLength(a, 1);
    EXPECT_EQ(a.Length, 1);
    EXPECT_EQ(UnsafeArrayPool<int>::is32, sizeof(void*) == 4);
}

TEST(UnsafeArrayPool, ConcurrentPoolNeverHandsOneArrayToTwoThreads) {
    auto& pool = UnsafeArrayPool<int>::SharedPoolConcurrent();
    constexpr int kThreads = 4;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                // Sizes run from 1 to 30 and a new array holds at least 128 / 4 = 32, so none is
                // dropped as too small and the threads keep exchanging the same arrays.
                auto array = pool.Rent(1 + (i % 30));
                for (int& v : array)
                    v = t;
                for (int v : array)
                    if (v != t)
                        ++clashes;
                pool.Return(array);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    // IsLeak reads its counter without the lock. The joins above make the final stores of all
    // threads visible here.
    EXPECT_FALSE(pool.IsLeak());
}

TEST(UnsafeArrayPool, ManyRentsReturnedInAnyOrderAreEachFoundOnce) {
    // Enough arrays to make the rent records collide and grow their table; returns in shuffled order, each
    // twice, exercise the removal that closes gaps in a collision run.
    UnsafeArrayPool<int> pool;
    std::vector<ArrayView<int>> rented;
    // Nothing is returned meanwhile, so each Rent makes an array. The record table starts with 128
    // slots and doubles when an insert would pass three quarters: at the 97th record to 256, at
    // the 193rd to 512.
    for (int i = 0; i < 300; ++i)
        rented.push_back(pool.Rent(1 + i % 7));
    // A fixed seed keeps the generator's sequence the same in each run, though the array
    // addresses, and so the collisions, may vary.
    std::mt19937 rng(3);
    std::shuffle(rented.begin(), rented.end(), rng);
    for (size_t i = 0; i < rented.size(); ++i) {
        pool.Return(rented[i]);
        pool.Return(rented[i]);
        ASSERT_EQ(pool.FreeCount(), static_cast<int>(i + 1)) << "return " << i << " was lost or doubled";
        ASSERT_EQ(pool.IsLeak(), i + 1 < rented.size());
    }
    std::set<int*> again;
    // Each array holds 32 elements, so Rent(1) never replaces one. The 300 Gets empty the free
    // stack, and an array stored twice would leave the set smaller.
    for (size_t i = 0; i < rented.size(); ++i)
        again.insert(pool.Rent(1).data);
    std::set<int*> before;
    for (const auto& view : rented)
        before.insert(view.data);
    EXPECT_EQ(again, before) << "every returned array is handed out again, none twice";
}
