// The terrain quadtree through the real asset seam and the real lightmap manager: the tree's numbers and asset
// names, rebuilds only on leaving the buffered regions, the low-quality tree, what never loads, the coarse-to-fine
// swap checked frame by frame, cancelled batches that show nothing and give their loads and lightmaps back, the
// unload before the runtime asset, single and batch tiles placed alike under a moved terrain root, and refused
// runtime assets and tiles.
#include "world/terrain/TerrainQuadTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "engine/assets/AssetProxy.h"
#include "engine/instances/tests/LayerFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Renderer.h"
#include "world/config/BigWorldPaths.h"
#include "world/lightmap/tests/LightmapTiles.h"
#include "world/terrain/SLMaterialManager.h"
#include "world/terrain/tests/SLMaterialTestFixture.h"

using namespace Elvora;

namespace {

// Works on the real singletons for the tree and the lightmaps, so whatever a test leaves in them
// would reach the next one. A test adjusts `lod` before calling Start, which derives the tile
// templates from it, and then moves the viewer with View and answers loads either one at a time or
// through Deliver.
class TerrainQuadTreeTest : public EngineTesting::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        // The manager outlives a test, so a low-quality flag set by an earlier one has to be
        // cleared here.
        Tree().SetLowQuality(false);
        world.sceneName = "W";
        // Different on each axis and not zero, so a position check notices an offset that was
        // dropped or swapped.
        world.offset = {100, 5, 200};
        world.lightmapCountX = 1;
        world.terrainMaterialPath = "T";
        // 8 x 8 leaves of 64: root LOD 3 (no tile of its own), leaves LOD 0.
        lod = std::make_shared<TerrainLODData>("runtime");
        lod->setting = TerrainLODSetting(512, 3, 0, 2);
        lod->setting.MaxSLMatLOD = 1;
        // One count of 0 for each of the 64 leaves. The length has to fit the leaf grid, or the
        // runtime asset is refused.
        lod->codedIDs.assign(64, 0);
        auto table = std::make_shared<LightmapBlockData>("table");
        table->sceneName = "W";
        loader->assets[BigWorldPaths::LightmapTable("W")] = table;
        loader->assets[BigWorldPaths::LightmapTile("W", 0, 0)] = WorldTesting::TileOf(2);
        LightmapManager::Instance().Init(std::string("W"));
        ASSERT_TRUE(loader->Answer(BigWorldPaths::LightmapTable("W")));
    }
    void TearDown() override {
        // The tree goes first, so its blocks let go of their lightmaps while that manager still
        // has them. Deliver then lets outstanding loads finish, and only after that can the
        // loader's hand-outs and releases be expected to balance.
        Tree().OnUnloadScene();
        LightmapManager::Instance().UnloadAll();
        Deliver();
        EXPECT_TRUE(loader->Balanced());
        LayerTest::TearDown();
    }
    static TerrainQuadTreeManager& Tree() { return TerrainQuadTreeManager::Instance(); }

    // Registers a tile template for every block of every level (position: the block's corner, relative to the
    // terrain root) and starts the scene with the runtime asset arriving.
    void Start(bool lowQuality = false) {
        const int depth = lod->setting.RootLOD - lod->setting.MinLOD + 1;
        const float leaf = float(lod->setting.TileSize() << lod->setting.MinLOD);
        // Level 1 is the root and level `depth` the leaves. With depth 4 and leaves of 64, level 2
        // has 2 x 2 blocks of 64 * 4 = 256 and carries LOD 4 + 0 - 2 = 2.
        for (int level = 1; level <= depth; ++level) {
            const int n = 1 << (level - 1);
            const float size = leaf * float(1 << (depth - level));
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    auto tile = Platform::SceneObject::Create("tile");
                    tile->GetTransform()->SetLocalPosition({float(x) * size, 0, float(y) * size});
                    auto renderer = tile->AddComponent<Platform::MeshRenderer>();
                    renderer->SetSharedMaterial(baseMat);
                    tile->AddComponent<TerrainLightmapInfo>()->lightmapIndex = 1;
                    templates.push_back(tile);
                    // The root gets a template too, although MaxLOD leaves it out, so a tree that
                    // wrongly asked for it would be caught loading it.
                    loader->assets[Name(x + y * n, depth + lod->setting.MinLOD - level)] = tile;
                }
        }
        loader->assets[TerrainQuadTreeManager::RuntimeAssetPath("W")] = lod;
        Tree().OnLoadScene(world);
        // Has to come before the runtime asset is answered, because the tree is built on its
        // arrival and the quality decides how deep it goes.
        Tree().SetLowQuality(lowQuality);
        ASSERT_TRUE(loader->Answer(TerrainQuadTreeManager::RuntimeAssetPath("W")));
        Frame();
        ASSERT_TRUE(Tree().initSceneDone);
    }
    // `index` counts from 0 but the name counts from 1, padded to at least two digits: (0, 0)
    // gives SLTerrain3W_01_LOD0.prefab and index 99 gives 100.
    static std::string Name(int index, int lodNumber) {
        char text[64];
        std::snprintf(text, sizeof text, "SLTerrain3W_%02d_LOD%d.prefab", index + 1, lodNumber);
        return text;
    }
    // The viewer at terrain-local (x, z).
    void View(float x, float z, float far = 200) { Tree().Update({x + world.offset.x, 0, z + world.offset.z}, far); }
    // Walks down from the root, taking one bit of x and y per level, highest first; the child slot
    // is the x bit plus twice the y bit. Level 4, (2, 1) goes through slots 0, 1 and 2. Null means
    // the tree ends above the wanted level.
    BlockPtr Find(int level, int x, int y) const {
        BlockPtr block = Tree().terrainQuadTreeRoot;
        for (int l = 2; l <= level && block; ++l) {
            const int shift = level - l;
            const int i = ((x >> shift) & 1) + (((y >> shift) & 1) << 1);
            block = block->children ? (*block->children)[std::size_t(i)] : nullptr;
        }
        return block;
    }
    // Every block showing a tile (by asset name).
    std::set<std::string> Shown() const {
        std::set<std::string> names;
        std::function<void(const BlockPtr&)> walk = [&](const BlockPtr& b) {
            // Parents and children are both visited, so a coarse tile shown together with its
            // replacements would put all of them in the set.
            if (b->terrainObject)
                names.insert(b->AssetPath());
            if (b->children)
                for (const auto& c : *b->children)
                    walk(c);
        };
        if (Tree().terrainQuadTreeRoot)
            walk(Tree().terrainQuadTreeRoot);
        return names;
    }
    // The tiles that are to replace this block's own one, in batch order. Empty when the block has
    // no batch.
    static std::vector<std::string> BatchOf(const TerrainQuadBlock& block) {
        std::vector<std::string> paths;
        if (block.subTerrainProxies && block.subTerrainProxies->subblocks)
            for (const auto& b : *block.subTerrainProxies->subblocks)
                paths.push_back(b->AssetPath());
        return paths;
    }
    // Blocks holding a request for the one lightmap tile.
    std::size_t Askers() const {
        // Counts handlers on the tree's side and checks the sum against the lightmap manager's own
        // list, so each call also tests that the two agree. A tile the manager does not hold
        // counts as 0 askers. The tree must exist.
        std::size_t n = 0;
        std::function<void(const BlockPtr&)> walk = [&](const BlockPtr& b) {
            n += b->lightmapHandler ? 1 : 0;
            if (b->children)
                for (const auto& c : *b->children)
                    walk(c);
        };
        walk(Tree().terrainQuadTreeRoot);
        const auto* tile = LightmapManager::Instance().Tile(0);
        EXPECT_EQ(tile ? tile->handlers.size() : 0u, n) << "the manager's askers are the blocks' handlers";
        return n;
    }

    TerrainBlockData world;
    std::shared_ptr<TerrainLODData> lod;
    // Tiles start out with this material, so a switch to the splat material shows as a different
    // pointer.
    std::shared_ptr<Platform::Material> baseMat = std::make_shared<Platform::Material>("Terrain", "base");
    std::vector<std::shared_ptr<Platform::SceneObject>> templates;
};

TEST_F(TerrainQuadTreeTest, TheTreeHasTheWorkedNumbersAndAssetNames) {
    // Root LOD 5 over min LOD 0 gives 6 levels and 32 leaves a side, each 1024 / 32 = 32 units
    // wide. No tile templates are needed, as the viewer is not moved.
    lod->setting = TerrainLODSetting(1024, 5, 0, 5);
    lod->codedIDs.assign(32 * 32, 0);
    loader->assets[TerrainQuadTreeManager::RuntimeAssetPath("W")] = lod;
    Tree().OnLoadScene(world);
    ASSERT_TRUE(loader->Answer(TerrainQuadTreeManager::RuntimeAssetPath("W")));
    Frame();
    EXPECT_EQ(Tree().depth, 6);
    EXPECT_EQ(Tree().leafBlockSize, 32.0f);
    EXPECT_EQ(Tree().GetLevelBlockSize(1), 1024.0f);
    const BlockPtr leaf = Find(6, 2, 1);
    ASSERT_TRUE(leaf);
    // Row 1 of 32 blocks plus column 2 is 34, and the name adds one. Block (3, 3) is 3 * 32 + 3 =
    // 99, hence the three-digit 100.
    EXPECT_EQ(leaf->BlockIndex(), 34);
    EXPECT_EQ(leaf->Lod(), 0);
    EXPECT_EQ(leaf->AssetPath(), "SLTerrain3W_35_LOD0.prefab");
    EXPECT_EQ(Tree().terrainQuadTreeRoot->AssetPath(), "SLTerrain3W_01_LOD5.prefab");
    EXPECT_EQ(Find(6, 3, 3)->AssetPath(), "SLTerrain3W_100_LOD0.prefab");
    EXPECT_EQ(Find(2, 1, 0)->AssetPath(), "SLTerrain3W_02_LOD4.prefab");
    // 100 / 32 and 40 / 32 rounded down give block (3, 1).
    EXPECT_EQ(Tree().CalcBlockVectorInLevel({100, 40}, 6), (Int2{3, 1}));
}

TEST_F(TerrainQuadTreeTest, ShapesTouchingAtAnEdgeDoNotIntersect) {
    // Spans -1 to 1 on both axes, so a 2-wide rectangle at x = 2 shares just the edge x = 1.
    const Rectangle a({0, 0}, 2, 2);
    EXPECT_FALSE(a.IntersectWith(Rectangle({2, 0}, 2, 2)));
    EXPECT_TRUE(a.IntersectWith(Rectangle({1.9f, 0}, 2, 2)));
    // Contain counts a rectangle's border as inside, unlike IntersectWith and unlike the circle's
    // Contain below.
    EXPECT_TRUE(a.Contain({1, 1}));
    EXPECT_FALSE(a.IntersectWith(Circle({2, 0}, 1)));
    // The nearest point of the rectangle is its corner (1, 1), about 0.707 away and so within
    // 0.75.
    EXPECT_TRUE(a.IntersectWith(Circle({1.5f, 1.5f}, 0.75f)));
    EXPECT_FALSE(Circle({0, 0}, 1).Contain({1, 0}));
    EXPECT_FALSE(Circle({0, 0}, 1).IntersectWith(Circle({2, 0}, 1)));
    // The form with four numbers takes the low corner and then the high one: x from 1 to 5 gives
    // centre 3 and width 4.
    const Rectangle corners(1, 2, 5, 4);
    EXPECT_EQ(corners.center.x, 3.0f);
    EXPECT_EQ(corners.wdith, 4.0f);
}

TEST_F(TerrainQuadTreeTest, TheTreeIsRebuiltOnlyOnLeavingTheBufferedRegions) {
    Start();
    View(96, 96);
    EXPECT_EQ(Tree().counts.rebuilds, 1);
    struct Step {
        float x, z, far;
        int rebuilds;
    };
    // Snapped centre (128, 128), central square 128 +- 64; far circle 0.8 x 200 around (96, 96).
    for (const Step s : {Step{150, 100, 200, 1}, Step{191, 191, 200, 1}, Step{150, 100, 50, 1}, Step{193, 100, 50, 2},
                         Step{193, 130, 300, 2}}) {
        // The steps build on each other, as a rebuild moves both regions. (191, 191) is about 134
        // from (96, 96), inside 160; (193, 100) leaves the square at 192. A changed far distance
        // alone rebuilds nothing.
        View(s.x, s.z, s.far);
        EXPECT_EQ(Tree().counts.rebuilds, s.rebuilds) << s.x << "," << s.z;
    }
    // Far circle: radius 0.8 x 50 = 40 around (193, 100) after the second rebuild; (193, 142) is outside it.
    View(193, 142, 300);
    EXPECT_EQ(Tree().counts.rebuilds, 3);
}

TEST_F(TerrainQuadTreeTest, NothingCoarserThanMaxLODOrOutsideTheFarCircleLoads) {
    Start();
    View(32, 32, 300);
    Deliver();
    const auto shown = Shown();
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(loader->loads[Name(0, 3)], 0) << "the root is coarser than MaxLOD";
    // The count is tested because looking up the root's name above may itself have added an entry
    // of 0. The prefix leaves out lightmaps and the runtime asset.
    for (const auto& [path, count] : loader->loads)
        if (count > 0 && path.rfind("SLTerrain3", 0) == 0) {
            int index = 0, lodNumber = 0;
            // Turns the name back into a block: number 11 at LOD 1 is level 3 with 4 blocks a side
            // of 128, and 10 splits into column 2, row 2.
            std::sscanf(path.c_str(), "SLTerrain3W_%d_LOD%d", &index, &lodNumber);
            const int level = 4 - lodNumber, n = 1 << (level - 1);
            const float size = 512.0f / float(n);
            const Rectangle rect(
                TerrainQuadTreeManager::ConvertBlockVectorToRect({(index - 1) % n, (index - 1) / n}, size));
            EXPECT_TRUE(rect.IntersectWith(Circle({32, 32}, 300))) << path << " lies outside the far circle";
        }
    // Leaves near the viewer, LOD 1 tiles farther out; the level-3 block (2, 2) is past the circle.
    EXPECT_TRUE(shown.contains(Name(0, 0)));
    EXPECT_TRUE(shown.contains(Name(2, 1)));
    EXPECT_TRUE(shown.contains(Name(8, 1)));
    // Its nearest corner (256, 256) is 224 away on both axes, about 317 in all and past 300.
    // Blocks 2 and 8 are 224 away on one axis only.
    EXPECT_FALSE(shown.contains(Name(10, 1)));
    EXPECT_EQ(loader->loads[Name(10, 1)], 0);

    // The debug view: a cross, the central square, a 20-segment circle and a square per shown tile, which agree
    // with the terrain root's children.
    Platform::LogCapture log;
    Platform::Debug::ClearLines();
    Tree().DebugQuadTree({32, 32}, 1);
    EXPECT_EQ(Platform::Debug::Lines().size(), 4 + 4 + 20 + 4 * shown.size());
    EXPECT_FALSE(log.Has(Platform::LogLevel::Error, TerrainQuadTreeManager::kWrong));
    // Removed at once rather than at the end of the frame, so the root is already one child short
    // when the debug view compares. The stray keeps the number of shown tiles the same.
    Platform::Object::DestroyImmediate(Find(4, 0, 0)->terrainObject);
    Find(4, 0, 0)->terrainObject = Platform::SceneObject::Create("stray"); // not under the root
    Tree().DebugQuadTree({32, 32}, 1);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, TerrainQuadTreeManager::kWrong));
}

TEST_F(TerrainQuadTreeTest, TheLowQualityTreeStopsOneLevelShortAndStillCollectsItsLeaves) {
    lod->isDynamicSL = true;
    Start(true);
    // The full tree ends at level 4; here level 3 has no children, so its blocks of 128 take the
    // leaves' role.
    EXPECT_TRUE(Find(3, 0, 0)->IsLeaf());
    View(32, 32, 150);
    ASSERT_TRUE(Tree().gatherBlocks);
    // Without this the loop below would also pass on an empty collection.
    EXPECT_FALSE(Tree().gatherBlocks->empty());
    for (const auto& [index, block] : *Tree().gatherBlocks)
        EXPECT_EQ(block->level, 3);
}

TEST_F(TerrainQuadTreeTest, ACoarseTileStaysUntilEveryReplacingTileArrivedThenAllSwitchInOneFrame) {
    Start();
    View(480, 480, 700); // far corner: the lower-left quarter shows its own level-2 tile
    Deliver();
    const BlockPtr quarter = Find(2, 0, 0);
    ASSERT_TRUE(quarter->terrainObject);
    ASSERT_EQ(quarter->LoadType(), TerrainLoadType::Self);
    const int rootChildren = TerrainQuadTreeManager::TerrainRoot()->ChildCount();

    View(32, 32, 700);
    // Read after the move, since it is the rebuild that gives the quarter its batch. The names are
    // copied, so they can still be checked once the batch has gone.
    const std::vector<std::string> batch = BatchOf(*quarter);
    ASSERT_GT(batch.size(), 1u);
    // Stops before the last tile, so each pass sees an incomplete batch. The frames after each
    // answer give a switch made too early time to show.
    for (std::size_t i = 0; i + 1 < batch.size(); ++i) {
        ASSERT_TRUE(loader->Answer(batch[i]));
        Frame();
        Frame();
        EXPECT_TRUE(quarter->terrainObject) << "after " << i + 1 << " of " << batch.size();
        EXPECT_EQ(quarter->LoadType(), TerrainLoadType::Self);
        EXPECT_EQ(TerrainQuadTreeManager::TerrainRoot()->ChildCount(), rootChildren) << "no replacing tile shown yet";
    }
    ASSERT_TRUE(loader->Answer(batch.back()));
    Frame();
    Frame();
    EXPECT_FALSE(quarter->terrainObject);
    EXPECT_EQ(quarter->LoadType(), TerrainLoadType::Child);
    const auto shown = Shown();
    for (const auto& path : batch)
        EXPECT_TRUE(shown.contains(path)) << path;
    // One swap for the whole batch, however many tiles it had.
    EXPECT_EQ(Tree().counts.tilesSwapped, 1);
}

TEST_F(TerrainQuadTreeTest, ACancelledBatchShowsNoneOfItsTilesAndGivesBackItsLoadsAndLightmaps) {
    Start();
    View(480, 480, 700);
    Deliver();
    const BlockPtr quarter = Find(2, 0, 0);
    ASSERT_TRUE(quarter->terrainObject);
    // The baseline to return to: the batch adds askers, and cancelling it must remove exactly
    // those.
    const std::size_t askersBefore = Askers();

    View(32, 32, 700);
    const std::vector<std::string> batch = BatchOf(*quarter);
    ASSERT_GT(batch.size(), 1u);
    EXPECT_GT(Askers(), askersBefore) << "the batch's blocks asked for their lightmaps";
    // Just one tile is answered, so the cancellation meets both a tile that has arrived and loads
    // still under way.
    ASSERT_TRUE(loader->Answer(batch.front()));
    Frame();
    Frame();
    View(480, 480, 700); // back: the quarter is its own tile again and the batch is cancelled
    // The batch's remaining loads are answered after the cancellation, so late arrivals have to be
    // given back as well.
    Deliver();
    EXPECT_TRUE(quarter->terrainObject);
    EXPECT_FALSE(quarter->subTerrainProxies);
    for (const auto& path : batch) {
        EXPECT_FALSE(Shown().contains(path)) << path;
        // Compared with the number handed out rather than a fixed one, which covers tiles that
        // arrived before and after the cancellation.
        EXPECT_EQ(loader->released[path], loader->handedOut[path]) << path;
    }
    EXPECT_EQ(Askers(), askersBefore) << "the cancelled batch's lightmaps were let go";
}

TEST_F(TerrainQuadTreeTest, UnloadingBeforeTheRuntimeAssetArrivesLeavesTheManagerEmpty) {
    loader->assets[TerrainQuadTreeManager::RuntimeAssetPath("W")] = lod;
    Tree().OnLoadScene(world);
    // Set by OnLoadScene itself, before the runtime asset is there, so the unload has something to
    // reset.
    EXPECT_EQ(Tree().farCoe, 0.8f);
    Tree().OnUnloadScene();
    // The load is still answered after the unload. The manager must build nothing from it and
    // release it once.
    ASSERT_TRUE(loader->Answer(TerrainQuadTreeManager::RuntimeAssetPath("W")));
    Frame();
    Frame();
    EXPECT_FALSE(Tree().initSceneDone);
    EXPECT_FALSE(Tree().terrainQuadTreeRoot);
    EXPECT_EQ(Tree().sceneName, "");
    EXPECT_EQ(Tree().maxLOD, -1);
    EXPECT_EQ(Tree().farCoe, 1.0f);
    EXPECT_FALSE(TerrainQuadTreeManager::TerrainRoot());
    EXPECT_EQ(loader->released[TerrainQuadTreeManager::RuntimeAssetPath("W")], 1);
    // Without a tree, Update must leave the counters as they are.
    View(32, 32);
    EXPECT_EQ(Tree().counts.rebuilds, 0);
}

TEST_F(TerrainQuadTreeTest, SingleAndBatchTilesLandAtTheSamePlaceUnderAMovedTerrainRoot) {
    Start();
    View(480, 480, 700);
    Deliver();
    const BlockPtr quarter = Find(2, 0, 0);
    ASSERT_TRUE(quarter->terrainObject);
    // The quarter's corner is the terrain's origin, so its world position is the root's offset
    // itself.
    const auto single = quarter->terrainObject->GetTransform()->GetPosition();
    EXPECT_FLOAT_EQ(single.x, world.offset.x);
    EXPECT_FLOAT_EQ(single.z, world.offset.z);
    View(32, 32, 700);
    const BlockPtr leaf = Find(4, 2, 1);
    const auto batch = BatchOf(*quarter);
    // Makes sure the leaf arrives through the batch; otherwise the comparison would test the
    // single path twice.
    ASSERT_NE(std::find(batch.begin(), batch.end(), leaf->AssetPath()), batch.end());
    Deliver();
    ASSERT_TRUE(leaf->terrainObject);
    const auto batched = leaf->terrainObject->GetTransform()->GetPosition();
    // Leaf (2, 1) of size 64 has its corner at (128, 64) relative to the root, which adds the
    // offset once.
    EXPECT_FLOAT_EQ(batched.x, world.offset.x + 128);
    EXPECT_FLOAT_EQ(batched.y, world.offset.y);
    EXPECT_FLOAT_EQ(batched.z, world.offset.z + 64);
}

TEST_F(TerrainQuadTreeTest, ARefusedRuntimeAssetBuildsNothingAndATileWithoutRendererStillStreams) {
    Platform::LogCapture log;
    // An object of the wrong type: it loads but cannot be read as terrain data.
    loader->assets[TerrainQuadTreeManager::RuntimeAssetPath("W")] = std::make_shared<Platform::Material>();
    Tree().OnLoadScene(world);
    ASSERT_TRUE(loader->Answer(TerrainQuadTreeManager::RuntimeAssetPath("W")));
    Frame();
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "is not a terrain runtime asset"));
    EXPECT_FALSE(Tree().initSceneDone);
    // Each refused attempt is unloaded before the next, so that one starts from an empty manager.
    Tree().OnUnloadScene();

    // 63 counts for 64 leaves. The entry is put back further down, before the valid start.
    lod->codedIDs.pop_back();
    loader->assets[TerrainQuadTreeManager::RuntimeAssetPath("W")] = lod;
    Tree().OnLoadScene(world);
    ASSERT_TRUE(loader->Answer(TerrainQuadTreeManager::RuntimeAssetPath("W")));
    Frame();
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error,
                                  "codedIDs: worldInfo's codedIDs does not match number of world's block"));
    EXPECT_FALSE(Tree().initSceneDone);
    Tree().OnUnloadScene();

    lod->codedIDs.push_back(0);
    Start();
    auto bare = Platform::SceneObject::Create("bare");
    // Replaces the template Start has just registered, so it has to come after that call.
    loader->assets[Name(0, 0)] = bare;
    View(32, 32, 150);
    Deliver();
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, TerrainQuadBlock::kNoRenderer));
    EXPECT_TRUE(Find(4, 0, 0)->terrainObject) << "placed, without a material switch";
    // The neighbour is shown as well: one tile without a renderer does not hold back the others.
    EXPECT_TRUE(Shown().contains(Name(1, 0)));
}

TEST_F(TerrainQuadTreeTest, NearLeavesTakeTheSplatMaterialOnceItHoldsTheirMapsAndTheFixedManagerNeverSwitches) {
    for (const bool dynamic : {true, false}) {
        lod->isDynamicSL = dynamic;
        lod->textureNames = {"t0"};
        lod->tiles = {{4, 4, 0, 0}};
        lod->codedIDs.clear();
        for (int k = 0; k < 64; ++k)
            lod->codedIDs.insert(lod->codedIDs.end(), {1, 0});
        auto slMat = WorldTesting::SLMaterial();
        loader->assets["T/W_SLTerrainMat.mat"] = slMat;
        for (int k = 0; k < 64; ++k) {
            loader->assets["T/IDMaps/MixID_" + std::to_string(k % 8) + "_" + std::to_string(k / 8)] =
                WorldTesting::StampedMap(float(k));
            loader->assets["T/WeightMaps/MixWeight_" + std::to_string(k % 8) + "_" + std::to_string(k / 8)] =
                WorldTesting::StampedMap(float(k));
        }
        loader->assets["T/Texture/t0"] = WorldTesting::StampedArray(0);
        loader->assets["T/Normal/t0_normal"] = WorldTesting::StampedArray(1);
        Start();
        View(32, 32, 300);
        // Loads come in stages, since the maps are asked for only when the material is there.
        // Several rounds let each stage finish and start the next.
        for (int i = 0; i < 4; ++i)
            Deliver();
        int switched = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const BlockPtr leaf = Find(4, x, y);
                if (!leaf->terrainObject)
                    continue;
                const auto mat = leaf->terrainObject->GetComponent<Platform::MeshRenderer>()->GetSharedMaterial();
                // 192 / 64 = 3, so columns and rows 0 to 2 are near; the strip from -64 to 0 lies
                // off the terrain.
                const bool near = x < 3 && y < 3; // the near field [-64, 192) around the snapped centre (64, 64)
                EXPECT_EQ(mat == slMat, dynamic && near) << x << "," << y << (dynamic ? " dynamic" : " fixed");
                switched += mat == slMat;
            }
        // 3 x 3 leaves. The loop skips leaves without a tile, so this count also proves that the
        // near ones were shown.
        EXPECT_EQ(switched, dynamic ? 9 : 0);
        // The second pass changes `lod` and starts again, so the first must be unloaded and its
        // loads settled here.
        Tree().OnUnloadScene();
        Deliver();
    }
}

} // namespace
