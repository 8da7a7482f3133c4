#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "foliage/grass/FoliageData.h"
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

// A streamed block writes its cells patch by patch; the patches must end as a walk over the block's rows, cell by
// cell, leaves them: the same local layer numbers (a layer already in a patch keeps its number), counts and dirty
// flags, and no patch taken for a part of the block without grass, whether a patch reads the block in place or holds
// a copy (one already holding a layer, or one the block covers in part). Blocks of 8, 4 and 2 cells (one block over
// four patches, one a patch, four a patch) over patches of 4, and of 32 and 16 over patches of 16 (rows long enough
// to be read in chunks); one layer first appears in a block's last row.
TEST_F(FoliagePatchStoreTest, AStreamedBlockLeavesThePatchesAsACellByCellWalkDoes) {
    struct Case {
        int blockCount, D, block, S;
    } cases[] = {{1, 8, 0, 4}, {2, 4, 3, 4}, {4, 2, 5, 4}, {4, 2, 10, 4}, {1, 32, 0, 16}, {2, 16, 2, 16}};
    const std::uint8_t layers[] = {0, 3, 7, 9, 31, 20};
    for (const Case& c : cases) {
        const int S = c.S, side = 2 * c.S;
        grass.m_PatchSamples = S;
        grass.m_Resolution = side;
        grass.InitFoliagePatch();
        BlockDetailData detail(c.D, 4 * c.D * c.D);
        std::vector<std::uint8_t> entries;
        for (int i = 0; i < c.D * c.D; ++i) {
            std::uint32_t bits = 0;
            if (i % 5 != 2) // some cells without grass
                for (int m = 0; m < 5; ++m)
                    if ((i * 7 + m * 3) % 4 == 0)
                        bits |= 1u << layers[m];
            if (i % 5 != 2 && i / c.D == c.D - 1 && i % 3 == 0)
                bits |= 1u << layers[5];
            detail.m_BitLayer[static_cast<std::size_t>(i)] = bits;
            detail.m_DataOffset[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(entries.size());
            // A cell may hold fewer entries than its bits (the rest read as absent); some counts are 0.
            const int n = std::popcount(bits) - (i % 3 == 1 && bits ? 1 : 0);
            for (int k = 0; k < n; ++k)
                entries.push_back(static_cast<std::uint8_t>((i + k) % 6));
        }
        std::copy(entries.begin(), entries.end(), detail.m_ViewDatas.begin());
        detail.m_ViewDataRealLen = static_cast<std::int32_t>(entries.size());

        FoliageMagic walked;
        walked.m_PatchSamples = S;
        walked.m_PatchCount = 2;
        walked.m_Resolution = side;
        walked.InitFoliagePatch();
        for (FoliageMagic* g : {&grass, &walked}) { // a layer already in patch (1, 0)
            const std::uint8_t layer = 9, count = 4;
            g->SetLayer(S + 3, 0, &layer, &count, 1);
        }
        grass.SetFoliageBlockData(c.block, detail, c.blockCount, c.D);
        const int x0 = c.block % c.blockCount * c.D, z0 = c.block / c.blockCount * c.D;
        for (int z = 0; z < c.D; ++z)
            for (int x = 0; x < c.D; ++x) {
                const int i = x + c.D * z;
                const std::uint32_t bits = detail.m_BitLayer[static_cast<std::size_t>(i)];
                if (!bits)
                    continue;
                const std::uint32_t o = detail.m_DataOffset[static_cast<std::size_t>(i)], end = detail.CellEnd(i);
                std::vector<std::uint8_t> cellLayers, counts;
                for (int m = 0; m < 32 && o + cellLayers.size() < end; ++m)
                    if (bits & (1u << m)) {
                        counts.push_back(detail.m_ViewDatas[o + cellLayers.size()]);
                        cellLayers.push_back(static_cast<std::uint8_t>(m));
                    }
                walked.SetLayer(x0 + x, z0 + z, cellLayers.data(), counts.data(),
                                static_cast<std::int32_t>(cellLayers.size()));
            }
        for (std::size_t p = 0; p < 4; ++p) {
            const FoliagePatch* ours = grass.m_Patches[p].get();
            const FoliagePatch* theirs = walked.m_Patches[p].get();
            ASSERT_EQ(theirs == nullptr, ours == nullptr) << c.D << " " << c.block << " patch " << p;
            if (!ours)
                continue;
            EXPECT_EQ(theirs->layerIndices, ours->layerIndices) << c.D << " " << c.block << " patch " << p;
            FoliagePatch counts = *ours; // a patch wholly inside the block reads it in place: its counts as a copy
            counts.Materialize();
            EXPECT_EQ(theirs->numberOfObjects, counts.numberOfObjects) << c.D << " " << c.block << " patch " << p;
            EXPECT_EQ(theirs->dirty, ours->dirty) << c.D << " " << c.block << " patch " << p;
        }
        for (const std::uint8_t layer : layers) // what readers of the patches see
            EXPECT_EQ(walked.GetLayer(0, 0, side, side, layer), grass.GetLayer(0, 0, side, side, layer))
                << c.D << " " << c.block;
        // The same block again changes nothing, so no patch turns dirty.
        for (auto& patch : grass.m_Patches)
            if (patch)
                patch->dirty = false;
        grass.SetFoliageBlockData(c.block, detail, c.blockCount, c.D);
        for (auto& patch : grass.m_Patches)
            EXPECT_FALSE(patch && patch->dirty) << c.D << " " << c.block;
        grass.RecycleAllPatches();
        walked.RecycleAllPatches();
        grass.InitFoliagePatch();
    }
}

} // namespace
} // namespace Foliage
