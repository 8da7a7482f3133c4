// Containers owned by different threads grow at the same time through the one allocator manager (as the ECS
// core's jobs fill their own growable arrays on worker threads), and a container filled on one thread is handed
// to another through its pointer. Each container is changed by one thread at a time; only the manager is shared.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeList.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;

constexpr int kThreads = 4;
constexpr int kItems = 3000;

// What one worker builds and checks in `kind`; false at the first disagreement.
bool BuildAndCheck(int worker, AllocatorType kind) {
    NativeArrayFix<int> array(1, kind);
    NativeHashMap<int, int> map(1, kind);
    NativeList<int> list(1, kind);
    for (int i = 0; i < kItems; ++i) {
        const int value = worker * 1000000 + i;
        array.Add(value);
        map[value] = i;
        list.InsertAt(value, i / 2);
    }
    bool same = array.Count() == kItems && map.Count() == kItems && list.Count() == kItems;
    for (int i = 0; same && i < kItems; ++i) {
        const int value = worker * 1000000 + i;
        int found = -1;
        same = array[i] == value && map.TryGetValueCopy(value, found) && found == i && list.IndexOf(value) >= 0;
    }
    array.Dispose();
    map.Dispose();
    list.Dispose();
    return same;
}

TEST_F(ManagerTest, ContainersOfDifferentThreadsGrowAtOnce) {
    std::barrier start(kThreads);
    std::vector<char> results(kThreads, 0);
    {
        std::vector<std::jthread> workers;
        for (int w = 0; w < kThreads; ++w) {
            workers.emplace_back([&, w] {
                start.arrive_and_wait();
                results[w] = BuildAndCheck(w, w % 2 ? AllocatorType::System : AllocatorType::Persistent);
            });
        }
    }
    for (int w = 0; w < kThreads; ++w)
        EXPECT_TRUE(results[w]) << "worker " << w;
    EXPECT_EQ(testing::RecordedBlocks(), 0);
}

TEST_F(ManagerTest, AContainerHandedToAnotherThreadThroughItsPointer) {
    NativePtr handed;
    // Hand-off: the worker's writes are visible here after the join.
    std::jthread([&] {
        NativeHashMap<int, int> map(1, AllocatorType::Persistent);
        for (int k = 0; k < 500; ++k)
            map[k] = k * 2;
        handed = map.ToPtr();
    }).join();
    auto map = NativeHashMap<int, int>::ConvertFrom(handed);
    EXPECT_EQ(map.Count(), 500);
    map[500] = 1000; // grows in the kind it resolves from the block
    EXPECT_EQ(map.allocator(), AllocatorType::Persistent);
    for (int k = 0; k <= 500; ++k)
        EXPECT_EQ(map[k], k * 2) << k;
    map.Dispose();
}

} // namespace
} // namespace framework::Native::core
