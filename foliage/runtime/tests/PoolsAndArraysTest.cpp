/*
 * Pins down the rules the foliage code relies on in its pools, arrays and global defaults: spares
 * come back oldest first and unreset, arrays grow up to a fixed limit, and removal does not keep
 * order. The pools are shared instances, so the pool test empties its own before counting on what
 * it hands out.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/render/DataStructPool.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/render/Shader.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {
namespace {

struct Spare {
    int tag = 0;
};
struct EngineSpare {
    int tag = 0;
};

TEST(DataStructPool, HandsOutTheOldestSpareAsItWasAndClearInstanceEmptiesThePoolsOfBothLayers) {
    auto& pool = DataStructPool<Spare>::Instance();
    pool.Clear();
    auto made = pool.Allocation(); // empty: a new one
    ASSERT_NE(nullptr, made);
    auto a = std::make_unique<Spare>(Spare{1});
    auto b = std::make_unique<Spare>(Spare{2});
    // Kept as a raw pointer because the move below empties a; it identifies the object when it
    // comes back.
    Spare* aSeen = a.get();
    pool.Recycle(std::move(a));
    pool.Recycle(std::move(b));
    auto first = pool.Allocation();
    EXPECT_EQ(aSeen, first.get());
    EXPECT_EQ(1, first->tag); // handed out as recycled
    EXPECT_EQ(2, pool.Allocation()->tag);

    // One spare goes into each layer's pool, so the zero counts below show that ClearInstance
    // emptied both.
    pool.Recycle(std::move(first));
    ElvoraEngine::DataStructPool<EngineSpare>::Instance().Recycle(std::make_unique<EngineSpare>());
    DataStructPoolManager::ClearInstance();
    EXPECT_EQ(0u, pool.FreeCount());
    EXPECT_EQ(0u, ElvoraEngine::DataStructPool<EngineSpare>::Instance().FreeCount());
}

TEST(DynamicArray, GrowsByDoublingToTheBatchLimitAndRefusesBeyondIt) {
    DynamicArray<int> array(4, 1023);
    std::vector<int> capacities{array.Capacity()};
    for (int i = 0; i < 1023; ++i) {
        array.Add(i);
        if (array.Capacity() != capacities.back())
            capacities.push_back(array.Capacity());
    }
    // Doubling 512 would give 1024, so the last step is cut to the limit of 1023.
    EXPECT_EQ((std::vector<int>{4, 8, 16, 32, 64, 128, 256, 512, 1023}), capacities);
    EXPECT_THROW(array.Add(1023), std::length_error);
    EXPECT_EQ(1023, array.Count());
    EXPECT_EQ(1022, array[1022]);
}

TEST(DynamicArray, RemoveSwapsTheLastInAndDoesNothingOnAnEmptyArray) {
    DynamicArray<int> array(4, 1023);
    array.Remove(0); // empty: the count stays 0 and the next add lands in slot 0
    EXPECT_EQ(0, array.Count());
    array.Add(7);
    EXPECT_EQ(7, array.Data()[0]);
    for (int v : {8, 9})
        array.Add(v);
    // 7, 8, 9 becomes 9, 8: the last item fills the gap.
    array.Remove(0);
    EXPECT_EQ(2, array.Count());
    EXPECT_EQ(9, array[0]);
    // The value comes first, then the index: with two items held, index 10 lands in slot 2.
    array.Fill(5, 10); // past the count: appended at the end
    EXPECT_EQ(5, array[2]);
}

TEST(GlobalDefine, PropertyIdsAreTheEnginesAndTheSwitchesStartOn) {
    Vorex::Testing::FreshProcess();
    EXPECT_EQ(Platform::Shader::PropertyToID("_TexWidth"), GlobalDefine::_TexWidth);
    EXPECT_EQ(Platform::Shader::PropertyToID("_InstanceTex"), GlobalDefine::_InstanceTex);
    // The two names differ by a suffix only, so a mix-up of their ids would be easy to miss.
    EXPECT_NE(GlobalDefine::_Lightmap, GlobalDefine::_LightmapInd);
    EXPECT_TRUE(GlobalDebug::Foliage_Enable());
    EXPECT_TRUE(GlobalDebug::Tree_Enable());
    EXPECT_EQ(3, GlobalDefine::InstancedCombine());
    TupleSet<int, float> pair(1, 2.5f);
    EXPECT_EQ(1, pair.item1);
    EXPECT_EQ(2.5f, pair.item2);
}

} // namespace
} // namespace Foliage
