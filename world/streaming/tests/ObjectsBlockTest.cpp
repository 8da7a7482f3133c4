// Object blocks through the big-world manager's tick on the real engine layer: slots padded into slices, the load
// and unload bands, no work for a still player, sub-blocks brought in once and again after leaving, removals in
// one update skipping none, and a block whose data is missing or of another type logged and skipped.
#include "world/streaming/ObjectsBlock.h"

#include <cmath>
#include <gtest/gtest.h>

#include "engine/actors/tests/ActorFixture.h"
#include "platform/log/Log.h"
#include "world/config/BigWorldPaths.h"
#include "world/config/PVSConvert.h"
#include "world/streaming/BigWorldManager.h"
#include "world/streaming/ObjectsBlockManager.h"

using namespace Elvora;

namespace {

class ObjectsBlockTest : public EngineTesting::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        BigWorldManager::SetLoader(loader);
        config = std::make_shared<TerrainBlockData>();
        config->sceneName = "W";
        config->blockCountX = config->blockCountZ = 4;
        config->blockSize = {100, 100};
        config->worldSize = {400, 100, 400};
        loader->assets["opt_rock_h.prefab"] = EngineTesting::Placed(EngineTesting::InlineAsset(EngineTesting::Info(1)));
        root = Data(-1);
    }
    void TearDown() override {
        World().Destroy();
        World().SetObjectUpdateFrameInterval(3);
        Frame();
        loader->AnswerAll();
        Frame();
        BigWorldManager::SetLoader(nullptr);
        ActorTest::TearDown();
    }
    static BigWorldManager& World() { return BigWorldManager::Instance(); }
    static ObjectsBlockManager& Blocks() { return ObjectsBlockManager::Instance(); }
    static std::shared_ptr<BigWorldObjectsBlockData> Data(float cull, Platform::Vector2 center = {}) {
        auto d = std::make_shared<BigWorldObjectsBlockData>("block");
        d->cullDistance = cull;
        d->centerPos = center;
        return d;
    }
    // The world distance along x at which the metric reads `metric`.
    static float At(float metric) {
        const auto c = World().GetMainCameraPosition();
        const float unit = World().CalcPerspectiveSqrDistance({c.x + 1, c.y, c.z});
        return std::sqrt(metric / unit);
    }
    static void Rock(BigWorldObjectsBlockData& block, float x, float cull) {
        BlockObjectData o;
        o.assetPath = "rock.fbx";
        o.UpdateOptimizePath();
        o.boundsCenterPos = {x, 0, 0};
        o.cullDistance = cull;
        o.manifestId = PVSConvert::ConvertManifestID(PVSConvert::ContvertBlockIndex(0, 0),
                                                     static_cast<std::uint32_t>(block.objects.size() + 1));
        o.visibilityID = 70000;
        block.objects.push_back(o);
    }
    // Starts the world with `root` as its root block, camera and player at the origin, and lets the data arrive.
    void Start() {
        loader->assets[BigWorldPaths::RootObjectBlock("W")] = root;
        World().Init(BigWorldRuntimeConfig{config, camera, 300}, ArtCode::TATools::PerformanceLevel::High);
        World().Start();
        World().Update({0, 0, 0}, {0, 0, 0});
        ASSERT_TRUE(loader->Answer(BigWorldPaths::RootObjectBlock("W")));
        Frame();
    }
    // One tick with player and camera at x.
    void Tick(float x) {
        World().Update({x, 0, 0}, {x, 0, 0});
        Frame();
    }
    static int Loaded(const ObjectsBlock& b) {
        int n = 0;
        for (auto* p : b.Actors())
            n += p != nullptr;
        return n;
    }
    std::shared_ptr<TerrainBlockData> config;
    std::shared_ptr<BigWorldObjectsBlockData> root;
};

TEST_F(ObjectsBlockTest, TenObjectsAtIntervalThreeFillTwelveSlotsInThreeSlices) {
    for (int i = 0; i < 9; ++i)
        Rock(*root, 1, 50);
    Rock(*root, 1, -5); // never streamed by distance
    Start();
    const ObjectsBlock& b = *Blocks().Blocks().at(0);
    ASSERT_EQ(b.ActorDatas().size(), 12u);
    EXPECT_FALSE(b.ActorDatas()[9].isActive);
    EXPECT_FALSE(b.ActorDatas()[10].isActive);
    EXPECT_FALSE(b.ActorDatas()[11].isActive);
    EXPECT_EQ(Loaded(b), 9) << "every slice checked once when the data arrives";
    EXPECT_EQ(b.Actors()[9], nullptr);
    // Far away: each moving tick unloads one slice of four slots.
    float far = 1000;
    for (const int left : {5, 1, 0}) {
        Tick(far += 10);
        EXPECT_EQ(Loaded(b), left);
    }
}

TEST_F(ObjectsBlockTest, LoadAndUnloadBandsAndAStillPlayerDoesNothing) {
    World().SetObjectUpdateFrameInterval(1);
    Rock(*root, 0, 10); // load within (10-1)^2, unload past (10+4)^2 of the metric
    Start();
    const ObjectsBlock& b = *Blocks().Blocks().at(0);
    ASSERT_EQ(Loaded(b), 1);
    Tick(-At(150)); // inside the band: stays
    EXPECT_EQ(Loaded(b), 1);
    Tick(-At(200)); // past the unload distance
    EXPECT_EQ(Loaded(b), 0);
    Tick(-At(150)); // coming back inside the band: stays out
    EXPECT_EQ(Loaded(b), 0);
    // The camera turning or moving while the player stands still costs nothing.
    World().Update({-At(150), 0, 0}, {0, 0, 0});
    EXPECT_EQ(Loaded(b), 0);
    const int index = b.UpdateFrameIndex();
    World().Update({-At(150), 0, 0}, {1, 0, 0});
    EXPECT_EQ(b.UpdateFrameIndex(), index);
    Tick(-At(70)); // within the load distance
    EXPECT_EQ(Loaded(b), 1);
}

TEST_F(ObjectsBlockTest, SubBlocksComeOnceLeaveAndReturnAndTwoRemovalsSkipNone) {
    for (int id : {1, 2, 3}) {
        BigWorldObjectsSubBlockInfo sub;
        sub.blockId = id;
        sub.cullDistance = id == 3 ? 1000 : 10;
        sub.assetPath = "sub" + std::to_string(id);
        root->subBlockInfos.push_back(sub);
        loader->assets[sub.assetPath] = Data(sub.cullDistance);
    }
    Start();
    Tick(0.5f);
    EXPECT_TRUE(Blocks().IsBlockVisible(1));
    EXPECT_FALSE(Blocks().IsBlockVisible(0)) << "the root is never among the visible blocks";
    EXPECT_EQ(Blocks().Blocks().size(), 4u);
    Tick(0.1f + 0.5f); // moves, but the sub-blocks are already in
    EXPECT_EQ(Blocks().Blocks().size(), 4u);
    for (int id : {1, 2, 3})
        ASSERT_TRUE(loader->Answer("sub" + std::to_string(id)));
    Frame();
    Tick(At(500)); // blocks 1 and 2, next to each other, both leave in one update; 3 stays
    ASSERT_EQ(Blocks().Blocks().size(), 2u);
    EXPECT_EQ(Blocks().Blocks()[1]->BlockID(), 3);
    EXPECT_FALSE(Blocks().IsBlockVisible(1));
    EXPECT_FALSE(Blocks().IsBlockVisible(2));
    Tick(0);
    EXPECT_TRUE(Blocks().IsBlockVisible(1)) << "a block that left may come again";
    EXPECT_EQ(loader->loads["sub1"], 2);
}

TEST_F(ObjectsBlockTest, BlockRootsAreMadeOnDemandUnderTheObjectRoot) {
    config->offset = {10, 5, 20};
    Start();
    const auto root = Blocks().GetBlockRoot(6); // x 2, z 1 of a 4-wide grid
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetSceneObject()->GetName(), "objects_21");
    EXPECT_EQ(root->GetParent(), Blocks().ObjectsRoot());
    EXPECT_EQ(root->GetPosition(), (Platform::Vector3{210, 5, 120}));
    EXPECT_EQ(Blocks().GetBlockRoot(6), root);
    EXPECT_EQ(Blocks().GetBlockRoot(16), Blocks().ObjectsRoot()) << "outside the grid: the object root itself";
    EXPECT_EQ(Blocks().GetBlockRoot(-3), Blocks().ObjectsRoot());
}

TEST_F(ObjectsBlockTest, MissingOrWrongTypedBlockDataIsLoggedAndTheRestStreams) {
    BigWorldObjectsSubBlockInfo bad, wrong;
    bad.blockId = 1;
    bad.cullDistance = 100;
    bad.assetPath = "missing";
    wrong = bad;
    wrong.blockId = 2;
    wrong.assetPath = "text";
    root->subBlockInfos = {bad, wrong};
    loader->assets["text"] = std::make_shared<Platform::Object>("text");
    Rock(*root, 0, 10);
    Start();
    Tick(0.5f);
    Platform::LogCapture log;
    ASSERT_TRUE(loader->Answer("missing"));
    ASSERT_TRUE(loader->Answer("text"));
    Frame();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(ObjectsBlock::kDataFailed) + "missing"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(ObjectsBlock::kDataFailed) + "text"));
    Tick(1);
    EXPECT_EQ(Loaded(*Blocks().Blocks().at(0)), 1);
}

} // namespace
