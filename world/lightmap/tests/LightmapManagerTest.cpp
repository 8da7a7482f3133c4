// Lightmap tiles through the real asset seam: one load for many askers, freed runs of the scene's table reused
// and its tail cut off, requests before the tile table queued, and bad indices, failed and wrong-typed tiles
// answered with no lightmap while the rest streams.
#include "world/lightmap/LightmapManager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/instances/tests/LayerFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/LightProbes.h"
#include "platform/render/LightmapSettings.h"
#include "world/config/BigWorldPaths.h"
#include "world/lightmap/tests/LightmapTiles.h"

using namespace Elvora;
using Handle = LightmapManager::Handle;

namespace {

using WorldTesting::TileOf;

// World "W" has a grid of 3 by 2, so valid tile indices are 0 to 5, counted along x first: index =
// z * 3 + x. Tile (0, 1) is index 3 and tile (2, 1) is index 5.
class LightmapManagerTest : public EngineTesting::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        auto table = std::make_shared<LightmapBlockData>("table");
        table->sceneName = "W";
        table->lightmapCountX = 3;
        table->lightmapCountZ = 2;
        loader->assets[BigWorldPaths::LightmapTable("W")] = table;
        // Each triple is x, z and the number of lightmaps. The sizes matter to the reuse test:
        // tile 2 needs exactly the three slots tile 0 frees, and tile 3 needs one more. Tiles (1,
        // 1) and (2, 1) get no asset here.
        for (const auto& [x, z, n] : {std::tuple{0, 0, 3}, {1, 0, 2}, {2, 0, 3}, {0, 1, 4}})
            loader->assets[BigWorldPaths::LightmapTile("W", x, z)] = TileOf(n);
    }
    void TearDown() override {
        // The manager is a singleton shared by the tests, and a test may end with tiles still
        // held. They are let go first, and a frame passes, before the loader's balance is read.
        Manager().UnloadAll();
        Frame();
        EXPECT_TRUE(loader->Balanced());
        LayerTest::TearDown();
    }
    static LightmapManager& Manager() { return LightmapManager::Instance(); }
    // Starts the manager and lets the tile table arrive.
    void Start() {
        // The explicit std::string picks the Init that requests the table through the loader; the
        // other overload takes a table already in hand and needs no answer.
        Manager().Init(std::string("W"));
        Arrive(BigWorldPaths::LightmapTable("W"));
    }
    void Arrive(const std::string& path) {
        // Answers one pending request for the path, so a path requested twice needs two calls. A
        // failed ASSERT leaves this helper but not the calling test.
        ASSERT_TRUE(loader->Answer(path)) << path;
        Frame();
    }
    static std::string Tile(int x, int z) { return BigWorldPaths::LightmapTile("W", x, z); }
    Handle Ask(int index, std::vector<std::string>* order = nullptr, std::string name = {}) {
        if (!order)
            return Manager().LoadAsset(index);
        // The callback keeps the raw pointer, so the vector must live until the tile is answered
        // or the handle is let go. The name travels as the callback's parameter and must be stored
        // as std::string, since any_cast throws on any other type.
        return Manager().LoadAsset(
            index, [order](std::any p) { order->push_back(std::any_cast<std::string>(p)); }, name);
    }
};

TEST_F(LightmapManagerTest, TwoAskersShareOneLoadAndAreAnsweredInOrderWithOneStart) {
    Start();
    std::vector<std::string> order;
    // Both requests are made before the tile arrives, so the second joins the load the first began
    // and the load count stays at 1.
    const Handle first = Ask(0, &order, "first"), second = Ask(0, &order, "second");
    EXPECT_FALSE(first->isLoaded);
    EXPECT_EQ(loader->loads[Tile(0, 0)], 1);
    Arrive(Tile(0, 0));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(first->startIndex, 0);
    EXPECT_EQ(second->startIndex, 0);
    // The tile is already in the table, so the returned handle carries the answer itself. A caller
    // must check isLoaded after LoadAsset and not rely on the callback alone.
    const Handle late = Ask(0, &order, "late");
    EXPECT_TRUE(late->isLoaded);
    EXPECT_EQ(late->startIndex, 0);
    EXPECT_EQ(order.size(), 2u) << "a loaded handle gets no callback";
    EXPECT_EQ(loader->loads[Tile(0, 0)], 1);
}

TEST_F(LightmapManagerTest, AFreedRunIsReusedAndTheTableShrinksWhenTheLastAskerLetsGo) {
    Start();
    // Tile 0 has three lightmaps and takes slots 0 to 2; tile 1 has two and takes slots 3 and 4,
    // which makes five.
    const Handle a = Ask(0), b = Ask(1);
    Arrive(Tile(0, 0));
    Arrive(Tile(1, 0));
    EXPECT_EQ(a->startIndex, 0);
    EXPECT_EQ(b->startIndex, 3);
    EXPECT_EQ(Platform::LightmapSettings::Lightmaps().size(), 5u);

    // The sole asker leaves, so the tile is released at once. Its slots are emptied but stay in
    // the table, because tile 1 behind them must keep start index 3.
    Manager().UnloadAsset(0, a);
    EXPECT_EQ(loader->released[Tile(0, 0)], 1);
    EXPECT_EQ(Platform::LightmapSettings::Lightmaps().size(), 5u);
    EXPECT_EQ(Platform::LightmapSettings::Lightmaps()[0].lightmapColor, nullptr);
    const Handle c = Ask(2); // three lightmaps: fits the freed run
    Arrive(Tile(2, 0));
    EXPECT_EQ(c->startIndex, 0);
    // With slots 0 to 4 all taken again, the four lightmaps go to slots 5 to 8, and the table
    // grows to nine.
    const Handle d = Ask(3); // four do not: after the end
    Arrive(Tile(0, 1));
    EXPECT_EQ(d->startIndex, 5);
    EXPECT_EQ(Platform::LightmapSettings::Lightmaps().size(), 9u);

    // Letting go of d cuts slots 5 to 8 and leaves five; letting go of b then cuts slots 3 and 4
    // and leaves the three that c holds.
    Manager().UnloadAsset(3, d);
    Manager().UnloadAsset(1, b);
    EXPECT_EQ(Platform::LightmapSettings::Lightmaps().size(), 3u) << "free slots at the end are cut off";
    // Releasing the same handle twice must change nothing, or slots that another tile holds could
    // be freed.
    Manager().UnloadAsset(1, b); // a handle the tile no longer holds
    EXPECT_EQ(Platform::LightmapSettings::Lightmaps().size(), 3u);
    Manager().UnloadAsset(2, c);
    EXPECT_TRUE(Platform::LightmapSettings::Lightmaps().empty());
}

TEST_F(LightmapManagerTest, AskersBeforeTheTableArrivesAreServedWhenItDoes) {
    std::vector<std::string> order;
    Manager().Init(std::string("W"));
    // Index 40 cannot be judged before the grid is known, so it waits in the queue like the others
    // instead of failing here.
    const Handle early = Ask(1, &order, "early"), gone = Ask(1, &order, "gone"), outside = Ask(40, &order, "outside");
    // Letting go of a queued request takes it out of the queue: "gone" never appears in the order
    // below, although its tile does load for "early".
    Manager().UnloadAsset(1, gone);
    EXPECT_FALSE(early->isLoaded);
    Platform::LogCapture log;
    Arrive(BigWorldPaths::LightmapTable("W"));
    EXPECT_EQ(order, (std::vector<std::string>{"outside"})) << "the index outside the grid is answered at once";
    EXPECT_EQ(outside->startIndex, -1);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(LightmapManager::kOutsideGrid) + "40"));
    Arrive(Tile(1, 0));
    EXPECT_EQ(order, (std::vector<std::string>{"outside", "early"}));
    // The start index follows arrival and not tile index: tile 1 is the first tile in the table,
    // so it begins at slot 0.
    EXPECT_EQ(early->startIndex, 0);
    EXPECT_EQ(loader->loads[Tile(1, 0)], 1);
}

// A table answer for a world that was unloaded, or whose request a newer Init replaced, sets nothing up: later
// askers still wait for the current table. Both a table that arrives and one that fails to load.
TEST_F(LightmapManagerTest, ATableAnswerAfterUnloadAllOrANewerInitIsIgnored) {
    const std::string path = BigWorldPaths::LightmapTable("W");
    for (const bool found : {true, false}) {
        SCOPED_TRACE(found ? "the table arrives" : "the table fails to load");
        auto table = loader->assets[path];
        // With its asset removed, the pending request is answered as a failure, which must be
        // ignored just as a late table is.
        if (!found)
            loader->assets.erase(path);
        Manager().Init(std::string("W"));
        Manager().UnloadAll();
        Arrive(path);
        Frame(); // a failure reaches its callback a frame after the answer
        EXPECT_FALSE(Manager().HasTable());
        // This request is made with no Init in force. It has to survive the two Init calls below
        // and be served by the table of the second.
        const Handle waiting = Ask(0);
        EXPECT_FALSE(waiting->isLoaded) << "queued for the next table";

        // The loader's counts run on through both rounds of the loop, so the check below compares
        // with this value and not with a fixed number.
        const int tileLoads = loader->loads[Tile(0, 0)];
        Manager().Init(std::string("W"));
        Manager().Init(std::string("W"));
        // In the failing round this puts the table back before the requests are answered; in the
        // first round it changes nothing.
        loader->assets[path] = table;
        Arrive(path); // the replaced request's answer
        Frame();
        EXPECT_FALSE(Manager().HasTable());
        Arrive(path);
        EXPECT_TRUE(Manager().HasTable());
        EXPECT_EQ(loader->loads[Tile(0, 0)], tileLoads + 1) << "the queued asker is served by the current table";
        Manager().UnloadAll();
    }
}

TEST_F(LightmapManagerTest, BadIndicesFailedAndWrongTypedTilesGiveNoLightmapAndTheRestStreams) {
    Start();
    Platform::LogCapture log;
    // The cases are "no tile", a negative index, and 6, the first index past the 3 by 2 grid. With
    // the table present each is answered within the call, so the handle is loaded on return.
    for (const int index : {-1, -7, 6}) {
        const Handle h = Ask(index);
        EXPECT_TRUE(h->isLoaded);
        EXPECT_EQ(h->startIndex, -1);
    }
    // -1 is a normal way to ask for nothing and must stay out of the error log, while -7 is
    // logged.
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, std::string(LightmapManager::kOutsideGrid) + "-1"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(LightmapManager::kOutsideGrid) + "-7"));

    loader->assets.erase(Tile(1, 1));                                        // fails to load
    loader->assets[Tile(2, 1)] = std::make_shared<Platform::Object>("text"); // not a tile
    std::vector<std::string> order;
    // Indices 4 and 5 are tiles (1, 1) and (2, 1), as 1 * 3 + 1 = 4 and 1 * 3 + 2 = 5. The good
    // tile is answered last, so any slot taken by a failed one would push its start above 0.
    const Handle missing = Ask(4, &order, "missing"), wrong = Ask(5, &order, "wrong"), good = Ask(0);
    Arrive(Tile(1, 1));
    Arrive(Tile(2, 1));
    Arrive(Tile(0, 0));
    EXPECT_EQ(order, (std::vector<std::string>{"missing", "wrong"}));
    EXPECT_EQ(missing->startIndex, -1);
    EXPECT_EQ(wrong->startIndex, -1);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, LightmapManager::kTileFailed + Tile(1, 1)));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, LightmapManager::kTileFailed + Tile(2, 1)));
    EXPECT_EQ(good->startIndex, 0) << "the failed tiles took no slots";
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "LoadLightmapAsset : " + Tile(0, 0) + ", lightmapStartIndex : 0"));
    // Handles answered with -1 can be let go like others; the balance check in TearDown covers
    // these two calls.
    Manager().UnloadAsset(4, missing);
    Manager().UnloadAsset(5, wrong);
}

TEST_F(LightmapManagerTest, ATableWithANegativeOrHugeGridHasNoTilesAndQueuedAskersGetNoLightmap) {
    // Each side is tried negative on its own. The last grid has 2^40 tiles, a product whose low 32
    // bits are all zero, so the size check must multiply in 64 bits to see that it is past the
    // limit.
    for (const auto& [x, z] : {std::pair{-1, 4}, std::pair{4, -1}, std::pair{1 << 20, 1 << 20}}) {
        Platform::LogCapture log;
        std::vector<std::string> order;
        // Drops the table of the previous round, so that the request below is queued again and not
        // answered at once.
        Manager().UnloadAll();
        const Handle early = Manager().LoadAsset(0, [&](std::any) { order.push_back("early"); });
        LightmapBlockData table("bad");
        table.sceneName = "W";
        table.lightmapCountX = x;
        table.lightmapCountZ = z;
        // The table is passed in directly, so the queue is served inside this call and no frame is
        // needed before the checks.
        Manager().Init(table);
        EXPECT_EQ(Manager().TileCount(), 0);
        EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(LightmapManager::kBadGrid) + std::to_string(x) +
                                                           " x " + std::to_string(z) + ", W"));
        EXPECT_TRUE(early->isLoaded);
        EXPECT_EQ(early->startIndex, -1);
        EXPECT_EQ(order, (std::vector<std::string>{"early"}));
    }
}

TEST_F(LightmapManagerTest, AMissingShadowMaskIsLoggedWithItsThreeFlagsAndStillAdded) {
    auto tile = TileOf(1);
    tile->lightmapList[0].shadowMask.reset();
    loader->assets[Tile(0, 0)] = tile;
    Start();
    Platform::LogCapture log;
    const Handle h = Ask(0);
    Arrive(Tile(0, 0));
    // The flags stand for colour, direction and shadow mask in that order, and True marks the one
    // that is missing.
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "LoadLightmapAsset : AddLightmap Failed, False,False,True"));
    EXPECT_EQ(h->startIndex, 0);
    ASSERT_EQ(Platform::LightmapSettings::Lightmaps().size(), 1u);
    EXPECT_NE(Platform::LightmapSettings::Lightmaps()[0].lightmapColor, nullptr);
}

// A loader that also answers additive scenes: a probe scene brings one object with a light-probe group.
class ProbeSceneLoader : public EngineTesting::LevelLoader {
public:
    struct SceneRequest {
        std::string path;
        bool load;
        ElvoraEngine::SceneProgressCallback callback;
        std::any param;
    };
    void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode, ElvoraEngine::SceneProgressCallback callback,
                        std::any param) override {
        scenes.push_back({path, true, std::move(callback), std::move(param)});
    }
    void UnloadSceneAsync(const std::string& path, ElvoraEngine::SceneProgressCallback callback,
                          std::any param) override {
        scenes.push_back({path, false, std::move(callback), std::move(param)});
    }
    // Finishes the oldest scene request: a load makes the probe object, an unload destroys it.
    void AnswerScene() {
        // The request is moved out and erased before its callback runs, so a callback that asks
        // for another scene can append to the vector without disturbing this one.
        SceneRequest request = std::move(scenes.front());
        scenes.erase(scenes.begin());
        if (request.load) {
            // The probes must exist before the callback, because the probe data is rebuilt on
            // completion. For the same reason an unload destroys them immediately and not at the
            // end of a frame.
            probes = Platform::SceneObject::Create(request.path);
            probes->AddComponent<Platform::LightProbeGroup>()->probePositions = {{0, 1, 0}, {4, 1, 0}};
        } else if (probes) {
            Platform::Object::DestroyImmediate(probes);
            probes.reset();
        }
        request.callback(true, 1, request.param);
    }
    std::vector<SceneRequest> scenes;
    std::shared_ptr<Platform::SceneObject> probes;
};

class LightProbeSceneTest : public LightmapManagerTest {
protected:
    void SetUp() override {
        // The loader is swapped before the base SetUp, which fills loader->assets; swapped
        // afterwards, the new loader would have no table or tiles.
        loader = scenes;
        LightmapManagerTest::SetUp();
        auto table = std::dynamic_pointer_cast<LightmapBlockData>(loader->assets[BigWorldPaths::LightmapTable("W")]);
        table->lightProbeScenePaths = {"W/probes_0_0"}; // fewer paths than tiles: the others have none
    }
    std::shared_ptr<ProbeSceneLoader> scenes = std::make_shared<ProbeSceneLoader>();
};

// A tile's probe scene loads with the tile, once for all its askers; the probe data takes its probes once it has
// loaded and drops them once it has gone with the tile's last asker.
TEST_F(LightProbeSceneTest, AProbeSceneComesAndGoesWithItsTile) {
    Start();
    auto first = Ask(0);
    auto second = Ask(0);
    Ask(1);
    ASSERT_EQ(scenes->scenes.size(), 1u) << "one scene, for the tile that has one";
    EXPECT_EQ(scenes->scenes[0].path, "W/probes_0_0");
    const int rebuilds = Platform::LightProbes::TetrahedralizeCount();
    // The scene is answered before the tile's own asset, which shows that the probe rebuild does
    // not wait for the lightmaps. The rebuild count is compared with its earlier value because it
    // keeps running.
    scenes->AnswerScene();
    EXPECT_EQ(Platform::LightProbes::TetrahedralizeCount(), rebuilds + 1);
    EXPECT_EQ(Platform::LightProbes::Count(), 2);
    Arrive(Tile(0, 0));
    Manager().UnloadAsset(0, first);
    EXPECT_TRUE(scenes->scenes.empty()) << "another asker still holds the tile";
    Manager().UnloadAsset(0, second);
    ASSERT_EQ(scenes->scenes.size(), 1u);
    EXPECT_FALSE(scenes->scenes[0].load);
    scenes->AnswerScene();
    EXPECT_EQ(Platform::LightProbes::Count(), 0);
    // The proxy is dropped along with the tile, so a later request for tile 0 can load its probe
    // scene afresh.
    EXPECT_EQ(Manager().Tile(0)->bakedSceneProxy, nullptr);
}

} // namespace
