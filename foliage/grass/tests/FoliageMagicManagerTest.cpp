/*
 * Checks the manager's registry of grass components, the placing of blocks in a shared world, the
 * cache of material copies and the tile map built from placement. Tests set offset and size on
 * components made on the stack, then register raw pointers with the manager directly, without
 * OnEnable. Registration order matters: a later block takes the first one's world, and the first
 * component to claim a tile keeps it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"
#include "foliage/grass/FoliageMap.h"
#include "foliage/grass/tests/EngineTest.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {
namespace {

class FoliageMagicManagerTest : public EngineTest {
protected:
    // One instance serves all the tests, and their exact counts hold only if its registry and
    // material list start out empty.
    FoliageMagicManager& manager = FoliageMagicManager::Instance();
};

// Makes a square block `size` metres a side. The offset is two-dimensional, so its second number
// is the z position. Tests call this before registering the block.
void Place(FoliageMagic& f, float x, float z, float size) {
    f.m_FoliageOffset = {x, z};
    f.m_FoliageSize = {size, 10, size};
}

TEST_F(FoliageMagicManagerTest, ASecondRegistrationChangesNothingAndRemovalEmptiesTheRegistry) {
    FoliageMagic a;
    Place(a, 0, 0, 500);
    manager.AddFoliageMagic(&a);
    // Taken after the first registration, so any patch marked dirty by the repeated one would show
    // as a difference.
    const auto dirty = a.AllPatchDirtyCount();
    manager.AddFoliageMagic(&a);
    EXPECT_EQ(1u, manager.FoliageMagics().size());
    EXPECT_EQ(1u, manager.ObjectList().size());
    EXPECT_EQ(dirty, a.AllPatchDirtyCount());
    manager.RemoveFoliageMagic(&a);
    EXPECT_TRUE(manager.FoliageMagics().empty());
    EXPECT_TRUE(manager.ObjectList().empty());
}

TEST_F(FoliageMagicManagerTest, SyncGivesColumnAndRowAgainstTheWorldOffsetAndJoiningTakesTheFirstWorld) {
    FoliageMagic a;
    Place(a, -500, 0, 500);
    manager.AddFoliageMagic(&a);
    manager.SyncBigWorldInfo({-1000, -1000}, true);
    EXPECT_TRUE(a.m_BigWorld);
    // Column = (-500 + 1000) / 500 = 1 and row = (0 + 1000) / 500 = 2.
    EXPECT_EQ(1, a.m_World_X);
    EXPECT_EQ(2, a.m_World_Z);

    // A block that joins later takes the first block's world and its own column and row.
    FoliageMagic b;
    Place(b, 500, -1000, 500);
    // A joining block also makes the blocks already there mark their patches dirty, so this count
    // has to rise.
    const auto dirtyA = a.AllPatchDirtyCount();
    manager.AddFoliageMagic(&b);
    EXPECT_TRUE(b.m_BigWorld);
    // Column = (500 + 1000) / 500 = 3 and row = (-1000 + 1000) / 500 = 0.
    EXPECT_EQ(3, b.m_World_X);
    EXPECT_EQ(0, b.m_World_Z);
    EXPECT_GT(a.AllPatchDirtyCount(), dirtyA);
}

TEST_F(FoliageMagicManagerTest, BigWorldCheckJoinsEveryBlockAndAsksOnceForAWorldOffset) {
    FoliageMagic a, b;
    Place(a, 0, 0, 500);
    Place(b, 500, 0, 500);
    manager.BigWorldCheck(); // nothing registered: nothing to join
    manager.AddFoliageMagic(&a);
    manager.AddFoliageMagic(&b);
    // Opened after the blocks are registered, so the count below covers the check alone.
    Platform::LogCapture log;
    manager.BigWorldCheck();
    EXPECT_TRUE(a.m_BigWorld && b.m_BigWorld);
    EXPECT_EQ(0, a.m_World_X);
    EXPECT_EQ(1, b.m_World_X);
    const char* ask = "多实例FoliageMagic 需要设置WorldOffset!!!， 如果世界左下角是0-0，忽略!!!";
    // Two blocks join, yet the request is logged once for the whole check, not once per block.
    EXPECT_EQ(1u, log.Count(Platform::LogLevel::Info));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, ask));
    log.Clear();
    manager.BigWorldCheck(); // every block is already part of the world
    EXPECT_FALSE(log.Has(Platform::LogLevel::Info, ask));
}

TEST_F(FoliageMagicManagerTest, InstanceMaterialKeepsOneCopyPerMaterialMeshAndPath) {
    auto mat = std::make_shared<Platform::Material>("Grass", "grass");
    mat->SetFloat("_Cutoff", 0.5f);
    auto mesh = std::make_shared<Platform::Mesh>("blade");
    auto other = std::make_shared<Platform::Mesh>("tuft");

    auto indirect = manager.InstanceMaterial(mat, mesh, true);
    // The pointer is dereferenced below, so a null has to end the test here.
    ASSERT_NE(nullptr, indirect);
    EXPECT_NE(mat, indirect);
    EXPECT_EQ(0.5f, indirect->GetFloat("_Cutoff"));
    // A copy carries the keyword of its own draw path and not the other's, which is why the two
    // paths cannot share one copy.
    EXPECT_TRUE(indirect->IsKeywordEnabled("INSTNCED_INDIRECT"));
    EXPECT_FALSE(indirect->IsKeywordEnabled("COMBINE_MESH"));
    EXPECT_EQ(indirect, manager.InstanceMaterial(mat, mesh, true));

    auto combined = manager.InstanceMaterial(mat, mesh, false);
    EXPECT_NE(indirect, combined);
    EXPECT_TRUE(combined->IsKeywordEnabled("COMBINE_MESH"));
    EXPECT_FALSE(combined->IsKeywordEnabled("INSTNCED_INDIRECT"));
    EXPECT_NE(indirect, manager.InstanceMaterial(mat, other, true));
    // The entries are mat with mesh for each of the two paths, and mat with other for the indirect
    // path.
    EXPECT_EQ(3u, manager.InstanceMaterialList().size());

    // A destroyed copy is made again in the same entry.
    Platform::Object::DestroyImmediate(indirect);
    auto again = manager.InstanceMaterial(mat, mesh, true);
    EXPECT_NE(indirect, again);
    EXPECT_FALSE(again->IsDestroyed());
    EXPECT_EQ(3u, manager.InstanceMaterialList().size());

    Platform::LogCapture log;
    // A null material gives a null result and an error in the log, not an exception.
    EXPECT_EQ(nullptr, manager.InstanceMaterial(nullptr, mesh, true));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Foliage 资源错误 材质 = null"));
}

TEST_F(FoliageMagicManagerTest, TileMapRoundsHalvesToEvenAndTheFirstComponentKeepsATile) {
    FoliageMagic origin, east, half, sameTile, west;
    Place(origin, 0, 0, 100);
    Place(east, 100, 0, 100);
    Place(half, 250, 50, 100);
    Place(sameTile, 240, 40, 100);
    Place(west, -150, -100, 100);
    // Order matters: half is registered before sameTile and so keeps the tile (2, 0) that both
    // round to.
    for (FoliageMagic* f : {&origin, &east, &half, &sameTile, &west})
        manager.AddFoliageMagic(f);
    // Tiles are counted from origin in steps of its size, so east at 100 m lands on 100 / 100 = 1.
    FoliageMap map = FoliageMap::CreateFromPlacement(origin);
    EXPECT_EQ(&origin, map.GetFoliageMagic(0, 0));
    EXPECT_EQ(&east, map.GetFoliageMagic(1, 0));
    EXPECT_EQ(&half, map.GetFoliageMagic(2, 0));   // 2.5 -> 2, 0.5 -> 0; the later (2.4, 0.4) finds it taken
    EXPECT_EQ(&west, map.GetFoliageMagic(-2, -1)); // -1.5 -> -2
    EXPECT_EQ(nullptr, map.GetFoliageMagic(3, 0));
    // Five components fill four tiles, because sameTile gets none.
    EXPECT_EQ(4u, map.m_FoliageTiles.size());

    // sameTile lost its tile but is still registered, so it is collected too.
    EXPECT_EQ(5u, FoliageUtility::CollectFoliageMagics().size());
    Vorex::Testing::FreshProcess();
    // The five components are still alive here, so the empty result shows that collecting relies
    // on registration, not on which objects exist.
    EXPECT_TRUE(FoliageUtility::CollectFoliageMagics().empty());
}

} // namespace
} // namespace Foliage
