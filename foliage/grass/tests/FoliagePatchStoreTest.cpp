#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "foliage/grass/FoliageMagic.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two by two patches of 4 x 4 cells; data-file blocks of 4 cells a side (one patch each).
class FoliagePatchStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        grass.m_PatchSamples = 4;
        grass.m_PatchCount = 2;
        grass.m_Resolution = 8;
        grass.m_DataGranularity = 4;
        grass.m_FoliageOffset = {100, 200};
        grass.m_FoliageSize = {80, 10, 80};
        grass.InitFoliagePatch();
    }
    void TearDown() override {
        grass.RecycleAllPatches();
        grass.SetPrototypes({});
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    void Cell(int x, int y, std::uint8_t layer, std::uint8_t count) { grass.SetLayer(x, y, &layer, &count, 1); }
    FoliagePatch* Slot(int px, int pz) { return grass.m_Patches[static_cast<std::size_t>(px + pz * 2)].get(); }
    std::unique_ptr<Platform::Engine> engine;
    FoliageMagic grass;
};

TEST_F(FoliagePatchStoreTest, ARectangleAcrossFourPatchesReadsBackInPlace) {
    Bytes grid(16);
    std::iota(grid.begin(), grid.end(), std::uint8_t{1});
    grass.SetLayer(2, 2, 4, 4, 5, grid);
    EXPECT_EQ(grid, grass.GetLayer(2, 2, 4, 4, 5));
    for (int p = 0; p < 4; ++p) {
        ASSERT_NE(nullptr, Slot(p % 2, p / 2));
        EXPECT_TRUE(Slot(p % 2, p / 2)->dirty);
        EXPECT_TRUE(grass.IsHaveData(5, p % 2, p / 2));
    }
    const Bytes whole = grass.GetLayer(0, 0, 8, 8, 5);
    EXPECT_EQ(1, whole[2 + 8 * 2]);  // first byte of the grid, patch (0, 0)
    EXPECT_EQ(4, whole[5 + 8 * 2]);  // end of its first row, patch (1, 0)
    EXPECT_EQ(13, whole[2 + 8 * 5]); // start of its last row, patch (0, 1)
    EXPECT_EQ(16, whole[5 + 8 * 5]); // last byte, patch (1, 1)
    EXPECT_EQ(0, whole[1 + 8 * 2]);
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 5, 6}), grass.GetPatchNumofObjects(5, 0, 0));
    EXPECT_TRUE(grass.GetLayer(0, 0, 8, 8, 6) == Bytes(64, 0));
}

TEST_F(FoliagePatchStoreTest, LocalLayerNumbersFollowFirstAppearanceAndZeroRectanglesRemoveLayers) {
    Cell(1, 1, 9, 3);
    Cell(2, 1, 3, 4);
    Cell(0, 0, 7, 1);
    FoliagePatch* patch = Slot(0, 0);
    EXPECT_EQ(Bytes({9, 3, 7}), patch->layerIndices);
    EXPECT_EQ(1, patch->numberOfObjects[static_cast<std::size_t>(grass.GetIndex(0, 0, 2))]);
    EXPECT_EQ(3u * 16, patch->numberOfObjects.size());

    // A partial zero rectangle keeps a layer that has grass elsewhere in the patch, and removes it once the rest
    // of the patch is zero too.
    Cell(3, 3, 9, 2);
    patch->dirty = false;
    grass.SetLayer(0, 0, 2, 2, 9, Bytes(4, 0));
    EXPECT_TRUE(patch->dirty);
    EXPECT_TRUE(grass.IsHaveData(9, 0, 0));
    grass.SetLayer(3, 3, 1, 1, 9, Bytes(1, 0));
    EXPECT_FALSE(grass.IsHaveData(9, 0, 0));
    EXPECT_EQ(Bytes({3, 7}), patch->layerIndices);
    // ...and one covering the whole patch removes it.
    grass.SetLayer(0, 0, 4, 4, 3, Bytes(16, 0));
    EXPECT_FALSE(grass.IsHaveData(3, 0, 0));
    EXPECT_EQ(Bytes({7}), patch->layerIndices);
    EXPECT_EQ(1, patch->numberOfObjects[static_cast<std::size_t>(grass.GetIndex(0, 0, 0))]);
}

TEST_F(FoliagePatchStoreTest, TheLastCellAndTheFarEdgeBelongToTheLastPatch) {
    Cell(7, 7, 0, 6);
    ASSERT_NE(nullptr, Slot(1, 1));
    EXPECT_TRUE(grass.IsHaveData(0, 1, 1));
    EXPECT_FALSE(grass.IsHaveData(0, 1));

    auto layer = std::make_shared<FoliageLayer>();
    layer->m_PerUnitNum = 8;
    layer->m_Asset = Platform::SceneObject::Create("tuft");
    grass.SetPrototypes({std::make_shared<FoliagePrototype>(layer)});
    // u = w = 1 lies on cell (7, 7), not on a ninth cell past the patch.
    auto info = grass.GetFoliageInfo({180, 0, 280});
    ASSERT_EQ(1u, info.size());
    EXPECT_FLOAT_EQ(6.0f / 8.0f, info[0].m_Weight);
    EXPECT_EQ(layer->m_Asset.get(), info[0].mGrassPrefab);
    EXPECT_EQ(1u, grass.GetFoliageInfo({500, 0, 900}).size()); // beyond the area: clamped to the edge
    EXPECT_TRUE(grass.GetFoliageInfo({100, 0, 200}).empty());
}

TEST_F(FoliagePatchStoreTest, WritesPastTheAreaTouchNothing) {
    Cell(8, 0, 0, 5);
    Cell(0, -1, 0, 5);
    grass.SetLayer(8, 8, 2, 2, 0, Bytes(4, 1));
    grass.SetLayer(0, 0, 4, 4, 0, Bytes(3, 1)); // a grid shorter than its rectangle
    for (const auto& slot : grass.m_Patches)
        EXPECT_EQ(nullptr, slot);
}

TEST_F(FoliagePatchStoreTest, FreeingABlockPoolsItsPatchesAndAReusedPatchStartsEmpty) {
    DataStructPool<FoliagePatch>::Instance().Clear();
    Cell(5, 1, 2, 9); // block 1 = patch (1, 0)
    Cell(1, 5, 2, 9); // block 2 = patch (0, 1)
    FoliagePatch* freed = Slot(1, 0);
    grass.FreeBlockData(1);
    EXPECT_EQ(nullptr, Slot(1, 0));
    EXPECT_NE(nullptr, Slot(0, 1));
    grass.FreeBlockData(-1);
    grass.FreeBlockData(7); // past the blocks: nothing
    EXPECT_NE(nullptr, Slot(0, 1));

    FoliagePatch* reused = grass.GetPatch(0, 0);
    EXPECT_EQ(freed, reused);
    EXPECT_TRUE(reused->layerIndices.empty());
    EXPECT_TRUE(reused->numberOfObjects.empty());
}

} // namespace
} // namespace Foliage
