// The streaming scene and the block decoding: blocks load at the radius and unload once out of it, 50 cells a
// frame, a column's 16th cell is dropped, a refused block file leaves the scene as it was, the current cell's
// block unloading shows what it culled, and the grass query reads the bits under the lock while the camera moves.
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"
#include "world/pvs/PrecomputedVisibilityAgent.h"
#include "world/pvs/PrecomputedVisibilitySceneBlockLoader.h"
#include "world/pvs/tests/PvsFixtures.h"
#include "world/pvs/tests/PvsRuntimeFixture.h"

using namespace PVS;
using namespace PVS::Testing;

namespace {

std::shared_ptr<PvsTextAsset> Asset(std::vector<std::uint8_t> bytes, std::string name = "block_pvs_0") {
    return std::make_shared<PvsTextAsset>(
        PvsTextAsset{std::move(name), std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))});
}

// One 4 x 4 block of 16 columns, so a 120-cell block file fits (8 cells per column).
StreamingBaseDesc OneBlock() {
    return Fixtures::Streaming(4, 4, 4, 100);
}

std::vector<CellDesc> SpreadCells(int t) {
    std::vector<CellDesc> cells;
    for (int i = 0; i < t; ++i) {
        const int col = i % 16, level = i / 16;
        cells.push_back({{(col % 4) * 10 + 5.f, 5.f + 10.f * float(level), (col / 4) * 10 + 5.f}, 10, {~0ull, ~0ull}});
    }
    return cells;
}

struct Streaming : PvsRuntime {
    StreamingBaseDesc StreamingDesc() override { return OneBlock(); }
    void TearDown() override {
        PvsRuntime::TearDown();
        PrecomputedVisibilitySceneBlockLoader::SetReceiver(nullptr);
    }
    // A scene and a bare asset loader (its Load driven by hand, one call per frame).
    void Make(const StreamingBaseDesc& d) {
        scene = std::make_unique<PrecomputedVisibilitySceneAsync>(WriteStreamingBaseFile(d));
        ASSERT_TRUE(scene->IsLoaded());
        auto o = Platform::SceneObject::Create("loader");
        objects.push_back(o);
        bare = o->AddComponent<PVSAssetLoader>();
        bare->SetEnabled(false); // frames are stepped by hand
        scene->SetLoader(bare.get());
    }
    std::int64_t Cells() const { return scene->CellsReceived(); }
    std::unique_ptr<PrecomputedVisibilitySceneAsync> scene;
    std::shared_ptr<PVSAssetLoader> bare;
};

TEST_F(Streaming, BlocksDecodeFiftyCellsAFrameOneAfterAnother) {
    Make(OneBlock());
    bare->LoadBlock(Asset(WriteBlockFile(SpreadCells(120))), 0);
    bare->LoadBlock(Asset(WriteBlockFile(SpreadCells(0))), 0);
    std::vector<std::int64_t> perFrame;
    for (int f = 0; f < 6; ++f) {
        const auto before = Cells();
        bare->Load();
        perFrame.push_back(Cells() - before);
        if (f == 3) {
            EXPECT_TRUE(bare->IsLoading()); // the 4th frame finished the first and took the next
        }
    }
    EXPECT_EQ(perFrame, (std::vector<std::int64_t>{50, 50, 20, 0, 0, 0}));
    EXPECT_EQ(bare->BlocksDecoded(), 2); // the empty block: one empty group in frame 5, finished in frame 6
    EXPECT_FALSE(bare->IsLoading());
    EXPECT_EQ(scene->BlockState(0, 0), BlockStatus::Loaded);
    EXPECT_EQ(scene->NumCells(0, 0), 8);
}

TEST_F(Streaming, SixteenthCellOfAColumnIsDroppedWithTheMessage) {
    Make(OneBlock());
    Platform::LogCapture log;
    bare->LoadBlock(Asset(Fixtures::BlockBytes(16, 2, 1, 2)), 0);
    bare->Load();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "try add more cells than 15 at AllCells[2, 1]"));
    EXPECT_EQ(scene->NumCells(1, 2), 15);
}

TEST_F(Streaming, RefusedBlockFilesLeaveTheSceneAndLaterFilesLoad) {
    Make(OneBlock());
    Platform::LogCapture log;
    auto outside = SpreadCells(2);
    outside[1].center.x = 45; // column 4 of 4
    auto wide = SpreadCells(2);
    wide[1].words.assign(3, 0); // beyond the 2-word bit array
    const std::pair<std::vector<std::uint8_t>, const char*> bad[] = {{WriteBlockFile(outside), "cell centre x"},
                                                                     {WriteBlockFile(wide), "cell word count W"},
                                                                     {{5, 0, 0, 0, 1, 2}, "T"},
                                                                     {{}, "T"}};
    for (const auto& [bytes, field] : bad) {
        bare->LoadBlock(Asset(bytes, "bad_pvs_0"), 0);
        EXPECT_TRUE(
            log.HasContaining(Platform::LogLevel::Error, std::string("[PVS] bad file bad_pvs_0, field ") + field))
            << field;
        EXPECT_FALSE(bare->IsLoading());
    }
    EXPECT_EQ(Cells(), 0);
    bare->LoadBlock(Asset(WriteBlockFile(SpreadCells(3))), 0);
    bare->Load();
    EXPECT_EQ(Cells(), 3);
}

TEST(PrecomputedVisibilitySceneAsync, BlockAtExactlyTheRadiusIsInRange) {
    const Float3 centre{10, 0, 10};
    EXPECT_TRUE(PrecomputedVisibilitySceneAsync::CheckCollision({25, 0, 10}, 5, centre, 20));
    EXPECT_FALSE(PrecomputedVisibilitySceneAsync::CheckCollision({25.5f, 0, 10}, 5, centre, 20));
    EXPECT_TRUE(PrecomputedVisibilitySceneAsync::CheckCollision({13, 500, 13}, 0, centre, 20)); // height ignored
}

using StreamingRuntime = PvsRuntime;

TEST_F(StreamingRuntime, BlockLeavingRangeWhileLoadingUnloadsAfterItsLastGroup) {
    std::vector<CellDesc> full; // 15 cells in each of block 0's columns: two decoding frames
    for (int c = 0; c < 4; ++c) {
        const auto column = Fixtures::BlockCells(15, 2, c % 2, c / 2);
        full.insert(full.end(), column.begin(), column.end());
    }
    WriteFile(folder / "world_pvs_0.bytes", WriteBlockFile(full));
    Build(5);
    mgr->UpdatePlayerPos({5, 0, 5});
    Frame(); // base file, scene, block 0 requested
    auto* scene = mgr->VisibilityScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->BlockState(0, 0), BlockStatus::Loading);
    mgr->UpdatePlayerPos({35, 0, 35}); // out of block 0's range, into block 3's
    ASSERT_TRUE(RunUntil([&] { return scene->BlockState(0, 0) == BlockStatus::Unloaded; }));
    EXPECT_EQ(scene->NumCells(0, 0), 0);
    EXPECT_TRUE(RunUntil([&] { return scene->BlockState(1, 1) == BlockStatus::Loaded; }));
}

TEST_F(StreamingRuntime, CurrentCellsBlockUnloadingShowsWhatItCulled) {
    Build(5);
    auto id0 = AddItem(0);
    mgr->UpdatePlayerPos({5, 0, 5});
    mgr->UpdateCameraPos({5, 5, 5});
    ASSERT_TRUE(RunUntil([&] { return Hidden(id0); }));
    auto* scene = mgr->VisibilityScene();
    mgr->UpdatePlayerPos({35, 0, 35}); // the camera stays; its block unloads
    ASSERT_TRUE(RunUntil([&] { return scene->BlockState(0, 0) == BlockStatus::Unloaded; }));
    EXPECT_EQ(scene->CurrentCell(), nullptr);
    Frame();
    EXPECT_FALSE(Hidden(id0));
    // Back in range: the cell is found again and hides afresh.
    mgr->UpdatePlayerPos({5, 0, 5});
    EXPECT_TRUE(RunUntil([&] { return Hidden(id0); }));
}

TEST_F(StreamingRuntime, UnloadClearsThePoolForGood) {
    Build(5);
    Frame();
    ASSERT_NE(mgr->VisibilityScene(), nullptr);
    Platform::Object::DestroyImmediate(host);
    host.reset();
    auto& pool = PrecomputeVisibilityCellPool::Instance();
    EXPECT_EQ(pool.Size(), 0);
    pool.Recycle(pool.Get());
    EXPECT_EQ(pool.Size(), 0); // a cleared pool keeps nothing
    EXPECT_NE(pool.Get(), nullptr);

    ObjectPool<int> ints(1);
    ints.Recycle(std::make_unique<int>(1));
    ints.Recycle(std::make_unique<int>(2)); // full: doubles
    EXPECT_EQ(ints.Count(), 2);
    EXPECT_EQ(*ints.GetObject(), 2);
    ints.Clear();
    ints.Recycle(std::make_unique<int>(3));
    EXPECT_EQ(ints.Count(), 0); // capacity 0 doubles to 0
}

// A run leaves the pool cleared, the host's callbacks and the agent's scenes behind; a test that starts over as a
// new process gets a pool of the first capacity, no callbacks and an empty agent.
TEST_F(StreamingRuntime, TheProcessResetPutsThePoolCallbacksAndAgentBack) {
    Build(5);
    Frame();
    Platform::Object::DestroyImmediate(host);
    host.reset();
    bool woke = false;
    PVSMgr::sAwakeCallBack = [&] { woke = true; };
    auto& agent = PrecomputedVisibilityAgent<PrecomputedVisibilityCellRunTime>::Instance();
    agent.Load(agent.ConvertBlockID(0, 0), WriteGridBaseFile(Fixtures::SmallGrid()));
    agent.hideObjectsCallBack = [](const std::vector<std::int64_t>&) {};
    ASSERT_TRUE(agent.IsLoaded(0, 0));

    Vorex::Testing::FreshProcess();

    auto& pool = PrecomputeVisibilityCellPool::Instance();
    EXPECT_EQ(pool.Capacity(), PrecomputeVisibilityCellPool::CELL_POOL_CAPACITY);
    pool.Recycle(pool.Get());
    EXPECT_EQ(pool.Size(), 1) << "the pool keeps cells again";
    EXPECT_FALSE(agent.IsLoaded(0, 0));
    EXPECT_FALSE(agent.hideObjectsCallBack);
    EXPECT_FALSE(PVSMgr::sAwakeCallBack);
    loads.clear();
    Build(5);
    EXPECT_FALSE(woke);
    EXPECT_TRUE(loads.empty()) << "no host callbacks survive";
}

TEST_F(StreamingRuntime, GrassQueryReadsTheBitsWhileTheCameraMoves) {
    Build(100);
    mgr->UpdatePlayerPos({5, 0, 5});
    mgr->UpdateCameraPos({5, 5, 5});
    ASSERT_TRUE(RunUntil([&] { return mgr->VisibilityScene() && mgr->VisibilityScene()->CurrentCell(); }));
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0}, wrong{0};
    // The query thread: ids 0 and 1 are each culled by exactly one of the two cells the camera moves between.
    std::thread grass([&] {
        const std::int32_t ids[] = {0, 1, 2};
        while (!stop.load()) {
            bool results[] = {true, true, true};
            mgr->CheckGrassVisibility(ids, results, 3);
            if ((results[0] == results[1]) || !results[2])
                wrong.fetch_add(1);
            answers.fetch_add(1);
        }
    });
    for (int i = 0; i < 200 || answers.load() < 100; ++i) {
        mgr->UpdateCameraPos({i % 2 ? 15.f : 5.f, 5, 5});
        Frame();
    }
    stop = true;
    grass.join();
    EXPECT_EQ(wrong.load(), 0);
    // Mismatched arrays leave the results untouched.
    const std::int32_t ids[] = {0, 1};
    bool results[] = {true};
    mgr->CheckGrassVisibility(ids, results, 2);
    EXPECT_TRUE(results[0]);
}

} // namespace
