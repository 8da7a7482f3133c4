// Actor proxies on the real engine layer: the per-level asset names and the "hlod" rule, one request for two
// Loads, global lightmap indices (and -1 for a renderer without one), late deliveries after Unload ignored also
// across pooled reuse, and an actor hidden at birth when the visibility manager says so.
#include "world/streaming/BigWorldActorProxy.h"

#include <gtest/gtest.h>

#include "engine/actors/tests/ActorFixture.h"
#include "platform/log/Log.h"
#include "world/config/BigWorldPaths.h"
#include "world/config/PVSConvert.h"
#include "world/lightmap/tests/LightmapTiles.h"

using namespace Elvora;
using ArtCode::TATools::PerformanceLevel;

namespace {

using WorldTesting::TileOf;

// UpdateOptimizePath drops the folder and lowercases the name. For an ordinary object it also
// drops the extension and fills assetPaths, so "Art/Rock_A.FBX" becomes "rock_a". The five levels
// share three names: the two lowest take "_l", Medium "_m", the two highest "_h".
TEST(BlockObjectData, PerLevelNamesAndTheHlodRule) {
    BlockObjectData d;
    d.assetPath = "Art/Rock_A.FBX";
    d.UpdateOptimizePath();
    EXPECT_EQ(d.assetPath, "rock_a");
    const struct {
        PerformanceLevel level;
        const char* want;
    } rows[] = {{PerformanceLevel::VeryLow, "opt_rock_a_l.prefab"},
                {PerformanceLevel::Low, "opt_rock_a_l.prefab"},
                {PerformanceLevel::Medium, "opt_rock_a_m.prefab"},
                {PerformanceLevel::High, "opt_rock_a_h.prefab"},
                {PerformanceLevel::VeryHigh, "opt_rock_a_h.prefab"}}; // entry 4 is never chosen
    for (const auto& r : rows)
        EXPECT_EQ(d.GetAssetPath(r.level), r.want);
    EXPECT_EQ(d.assetPaths[4], "opt_rock_a_u.prefab");

    // Here "HLOD" stands only in the folder, and the rule still applies: the file name keeps its
    // extension, is lowercased and gets no per-level names, so assetPaths stays empty.
    BlockObjectData h;
    h.assetPath = "World/HLOD/Cluster_3.Prefab";
    h.UpdateOptimizePath();
    EXPECT_EQ(h.assetPath, "cluster_3.prefab");
    EXPECT_TRUE(h.assetPaths[2].empty());
}

class BigWorldActorProxyTest : public EngineTesting::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        // With the level fixed at High, a Rock() proxy requests "opt_rock_h.prefab", the one rock
        // asset registered below.
        BigWorldActorProxy::GetPerformanceLevel = [] { return PerformanceLevel::High; };
        auto table = LightmapBlockData("table");
        table.sceneName = "W";
        table.lightmapCountX = 2;
        LightmapManager::Instance().Init(table);
        // Tile 0 holds 200 lightmaps, so when it arrives first the next tile starts at 200, beyond
        // what a signed 8-bit index can hold.
        loader->assets[BigWorldPaths::LightmapTile("W", 0, 0)] = TileOf(200);
        loader->assets[BigWorldPaths::LightmapTile("W", 1, 0)] = TileOf(2);
        loader->assets["opt_rock_h.prefab"] = EngineTesting::Placed(EngineTesting::InlineAsset(EngineTesting::Info(1)));
        VisibilityManager::Instance().Init(4, 4, true);
    }
    // The proxies go back first, while the managers are still set up. The managers and the level
    // hook outlive a test, so they are reset here for the next one.
    void TearDown() override {
        for (auto* p : proxies)
            p->Release();
        LightmapManager::Instance().UnloadAll();
        VisibilityManager::Instance().Init(0, 0, false);
        BigWorldActorProxy::GetPerformanceLevel = nullptr;
        ActorTest::TearDown();
    }
    // The manifest id joins block (1, 1) with vis, so rocks with different vis are different
    // objects to the visibility manager. A tile of -1 means no lightmap. Each baked index gets a
    // scale-offset whose z is its position in the list, which tells the renderers apart.
    BlockObjectData Rock(std::uint32_t vis, std::int32_t tile = -1, std::vector<std::int16_t> baked = {}) {
        BlockObjectData d;
        d.assetPath = "rock.fbx";
        d.UpdateOptimizePath();
        d.manifestId = PVSConvert::ConvertManifestID(PVSConvert::ContvertBlockIndex(1, 1), vis);
        d.visibilityID = static_cast<std::int32_t>(vis);
        d.position = {0, 0, 20};
        d.lightmapUnitIndex = tile;
        d.lightmapIndex = std::move(baked);
        for (std::size_t i = 0; i < d.lightmapIndex.size(); ++i)
            d.lightmapScaleOffset.push_back({1, 1, float(i), 0});
        return d;
    }
    // The fixture releases every proxy in the list at tear-down. A test that releases one itself
    // must also take it out of the list, or it is released twice.
    BigWorldActorProxy* Make(const BlockObjectData& d) {
        proxies.push_back(BigWorldActorProxy::CreateBigWorldActorProxy(d));
        return proxies.back();
    }
    // One call answers one pending request, so two proxies waiting for the same path need two
    // calls. The frame afterwards lets the delivery take effect. A failed ASSERT leaves only this
    // helper, and the test goes on.
    void Arrive(const std::string& path) {
        ASSERT_TRUE(loader->Answer(path)) << path;
        Frame();
    }
    // The lambda writes to a local by reference, so OnWorker must have run it before returning. T
    // cannot be deduced from a lambda, so callers name it, as in OnWorkerValue<bool>.
    template <class T> T OnWorkerValue(const std::function<T()>& read) {
        T value{};
        OnWorker([&] { value = read(); });
        return value;
    }
    std::vector<BigWorldActorProxy*> proxies;
};

// A second Load while the first is pending joins the same request and replaces the callback, so
// the first caller is never told.
TEST_F(BigWorldActorProxyTest, LoadTwiceRequestsOnceAndOnlyTheLastCallbackRuns) {
    auto* p = Make(Rock(1));
    int first = 0, second = 0;
    p->Load([&] { ++first; });
    p->Load([&] { ++second; });
    EXPECT_EQ(loader->loads["opt_rock_h.prefab"], 1);
    Arrive("opt_rock_h.prefab");
    EXPECT_TRUE(p->IsVisibleReady());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(BigWorldActorProxyTest, ATemplateThatDoesNotLoadIsLoggedWithItsPathAndMakesNoActor) {
    Platform::LogCapture log;
    auto d = Rock(1);
    d.assetPath = "Art/Missing_HLOD.prefab";
    d.UpdateOptimizePath();
    auto* p = Make(d);
    p->Load({});
    Arrive("missing_hlod.prefab"); // no such asset: the loader answers none
    EXPECT_FALSE(p->IsVisibleReady());
    EXPECT_TRUE(
        log.Has(Platform::LogLevel::Error, std::string(BigWorldActorProxy::kLoadFailed) + "missing_hlod.prefab"));
}

TEST_F(BigWorldActorProxyTest, GlobalLightmapIndexIsBakedPlusTileStartAndMinusOneWithoutOne) {
    auto* first = Make(Rock(1, 0, {0}));
    first->Load({});
    // Tile 0 has to arrive before tile 1, because a tile's start depends on what is already
    // loaded.
    Arrive(BigWorldPaths::LightmapTile("W", 0, 0)); // 200 lightmaps from 0
    auto* p = Make(Rock(2, 1, {1, -1, 10}));
    p->Load({});
    Platform::LogCapture log;
    Arrive(BigWorldPaths::LightmapTile("W", 1, 0)); // 2 lightmaps from 200
    // Tile 1 starts at 200: baked 1 gives 201, 10 gives 210, and -1 stays -1 instead of becoming
    // 199.
    EXPECT_EQ(p->LightmapIndex(), (std::vector<std::int32_t>{201, -1, 210}));
    // Rock() gave this renderer {1, 1, 1, 0}; without a lightmap its scale-offset is reset to
    // zero.
    EXPECT_EQ(p->LightmapScaleOffset()[1], (Platform::Vector4{}));
    // Both proxies asked for the same prefab, so it is answered once for each.
    Arrive("opt_rock_h.prefab");
    Arrive("opt_rock_h.prefab");
    EXPECT_TRUE(p->LightmapUpdated());
    // Past 127 the renderers get the whole index; the baked 10 of a two-lightmap tile is past the table.
    EXPECT_EQ(*p->EngineIndices(), (std::vector<std::int32_t>{201, -1, -1}));
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, std::string(BigWorldActorProxy::kLightmapLimit) + "201"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, std::string(BigWorldActorProxy::kLightmapLimit) + "210"));

    auto* none = Make(Rock(3)); // no tile: loads all the same, no lightmap data
    none->Load({});
    Arrive("opt_rock_h.prefab");
    EXPECT_TRUE(none->IsVisibleReady());
    EXPECT_TRUE(none->LightmapIndex().empty());
    EXPECT_FALSE(none->LightmapUpdated());
}

TEST_F(BigWorldActorProxyTest, DeliveriesAfterUnloadAreIgnoredAlsoWhenThePooledProxyServesAnotherObject) {
    auto* p = Make(Rock(1, 1, {0}));
    int calls = 0;
    p->Load([&] { ++calls; });
    p->Unload();
    // Both requests were still open at Unload. Their answers must neither mark the proxy ready nor
    // store lightmap data nor run the callback.
    Arrive(BigWorldPaths::LightmapTile("W", 1, 0));
    Arrive("opt_rock_h.prefab");
    EXPECT_FALSE(p->IsVisibleReady());
    EXPECT_TRUE(p->LightmapIndex().empty());
    EXPECT_EQ(calls, 0);

    p->Load([&] { ++calls; }); // asks again
    p->Release();
    // The proxy is already released, so TearDown must not find it in the list.
    proxies.clear();
    auto* q = Make(Rock(2, 1, {0}));
    q->Load({});
    Arrive("opt_rock_h.prefab"); // the first use's request
    Arrive(BigWorldPaths::LightmapTile("W", 1, 0));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(q->Guid(), Rock(2).manifestId);
    // The answers so far belonged to the earlier use, so the new object must still be without
    // data. The next two answers are its own.
    EXPECT_TRUE(q->LightmapIndex().empty());
    Arrive(BigWorldPaths::LightmapTile("W", 1, 0));
    Arrive("opt_rock_h.prefab");
    EXPECT_TRUE(q->IsVisibleReady());
    // Tile 0 is not loaded in this test, so tile 1 starts at 0 and baked 0 stays 0.
    EXPECT_EQ(q->LightmapIndex(), (std::vector<std::int32_t>{0}));
}

TEST_F(BigWorldActorProxyTest, AnObjectHiddenBeforeItsProxyExistsIsBornHidden) {
    const auto d = Rock(5);
    // The hide is recorded under the manifest id, with no proxy or actor there yet. The actor has
    // to pick it up when it is made.
    VisibilityManager::Instance().HideActor(d.manifestId, VisibilityManager::PVS);
    auto* p = Make(d);
    p->Load({});
    Arrive("opt_rock_h.prefab");
    // Ready means that the actor was made, not that it is shown: it is ready here and still
    // hidden.
    ASSERT_TRUE(p->IsVisibleReady());
    Look({0, 0, 0});
    EXPECT_FALSE(OnWorkerValue<bool>([&] { return p->GetActor()->IsVisible(); }));
    VisibilityManager::Instance().ShowActor(d.manifestId, VisibilityManager::PVS);
    Look({0, 0, 1});
    EXPECT_TRUE(OnWorkerValue<bool>([&] { return p->GetActor()->IsVisible(); }));
}

} // namespace
