/*
 * Exercises the shared descriptions end to end: retains and releases run on the worker, frames
 * carry the resulting loads and releases to the main thread, and the fake loader answers when a
 * test tells it to. Each test checks level states against the loader's counts. Because answers
 * wait for the test, a level can be caught between request and arrival.
 */
#include "engine/instances/InstancePrefabManager.h"

#include <gtest/gtest.h>

#include "engine/instances/tests/LayerFixture.h"
#include "platform/log/Log.h"

namespace {

using namespace ElvoraEngine;
using EngineTesting::GroupAsset;
using EngineTesting::Info;
using EngineTesting::Streamed;

class InstancePrefabTest : public EngineTesting::LayerTest {
protected:
    // The order matters. Clear queues the releases and the first frame runs them, but a proxy
    // still loading gives its asset back only on arrival, so the remaining requests are answered
    // before the balance is checked. The base tear-down comes last because it removes the loader
    // and stops the worker.
    void TearDown() override {
        OnWorker([] { InstancePrefabManager::Clear(); });
        Frame();
        loader->AnswerAll(); // answers to proxies released while loading go straight back
        Frame();
        EXPECT_TRUE(loader->Balanced());
        LayerTest::TearDown();
    }

    // A description of two streamed levels (2+3 parts, 1 part) and, when asked, a streamed shadow render.
    std::shared_ptr<InstancePrefab> Description(bool shadow = false) {
        auto asset = std::make_shared<RenderEntityAsset>("tree");
        // Neither level has inline parts, so before loading the part count comes from renderCounts
        // alone: 2 + 3 = 5 for level 0. The assets registered below match these counts.
        asset->renderInfoGroups = {Streamed({2, 3}, "tree/lod0"), Streamed({1}, "tree/lod1")};
        if (shadow)
            asset->shadowRenderInfo = Streamed({1}, "tree/shadow");
        // Kept in a member so that a test can ask for the description of the same manifest again.
        placed = EngineTesting::Placed(asset);
        loader->assets["tree/lod0"] = GroupAsset({Info(2, {1, 0, 0}), Info(3, {2, 0, 0})});
        loader->assets["tree/lod1"] = GroupAsset({Info(1)});
        loader->assets["tree/shadow"] = GroupAsset({Info(1)});
        return InstancePrefabManager::GetInstancePrefab(*placed->GetComponent<Manifest>());
    }
    // Reads the state on the worker, after all steps queued earlier, so the result reflects them.
    eDataState State(const std::shared_ptr<InstancePrefab>& prefab, std::size_t level) {
        eDataState state{};
        OnWorker([&] { state = prefab->GetDataState(level); });
        return state;
    }

    std::shared_ptr<Platform::SceneObject> placed;
};

TEST_F(InstancePrefabTest, TwoRetainsShareOneLoadAndTheLastReleaseGivesTheLevelBackKeepingPlaceholders) {
    auto prefab = Description();
    EXPECT_EQ(prefab, InstancePrefabManager::GetInstancePrefab(*placed->GetComponent<Manifest>()));
    ASSERT_EQ(5u, prefab->GetRender(0)->GetRenderDataCount());
    EXPECT_EQ(eDataState::Unloaded, State(prefab, 0));

    OnWorker([&] {
        prefab->Retain(0);
        prefab->Retain(0);
    });
    Deliver();
    EXPECT_EQ(1, loader->loads["tree/lod0"]);
    EXPECT_EQ(eDataState::Allset, State(prefab, 0));
    // Parts filled in order: the first info's two materials, then the second info's three.
    const auto& group = static_cast<RenderInfoGroupAsset&>(*loader->assets["tree/lod0"]);
    EXPECT_EQ(group.renderInfos[0].materials[1], prefab->GetRenderAsset(0, 1)->m_Material);
    EXPECT_EQ(group.renderInfos[1].materials[0], prefab->GetRenderAsset(0, 2)->m_Material);
    // Part 4 is the second info's third material: two parts come before that info, plus index 2.
    // Its sub-mesh is therefore 2, and the x translation checked next is that info's position.
    EXPECT_EQ(2, prefab->GetRenderAsset(0, 4)->m_SubMeshIndex);
    EXPECT_EQ(2.0f, prefab->GetRenderAsset(0, 4)->m_LocalToWorldMatrix.At(0, 3));
    EXPECT_TRUE(group.renderInfos[1].materials[2]->GetEnableInstancing());

    // One of the two retains is still outstanding, so nothing may be given back yet.
    OnWorker([&] { prefab->Release(0); });
    Frame();
    EXPECT_EQ(eDataState::Allset, State(prefab, 0));
    // Reading with [] adds a zero entry for the path. Balanced compares whole maps, so this is
    // harmless only for a path that is also handed out and released by the end.
    EXPECT_EQ(0, loader->released["tree/lod0"]);

    OnWorker([&] { prefab->Release(0); });
    Frame();
    EXPECT_EQ(1, loader->released["tree/lod0"]);
    EXPECT_EQ(eDataState::Unloaded, State(prefab, 0));
    ASSERT_EQ(5u, prefab->GetRender(0)->GetRenderDataCount());
    EXPECT_FALSE(prefab->GetRenderAsset(0, 0)->IsVaild());
    EXPECT_EQ(0u, InstancePrefabManager::HeldProxyCount());
}

TEST_F(InstancePrefabTest, ALevelReleasedWhileLoadingIsGivenBackOnArrivalWithoutCompletion) {
    auto prefab = Description();
    OnWorker([&] { prefab->Retain(1); });
    // One frame is enough to bring the request to the loader, where it stays pending until
    // answered.
    Frame();
    ASSERT_EQ(1u, loader->pending.size());
    OnWorker([&] { prefab->Release(1); });
    Frame();
    loader->AnswerAll();
    // The extra frame gives a wrongly queued completion time to reach the worker and show up in
    // the state.
    Frame();
    Frame();
    EXPECT_EQ(1, loader->released["tree/lod1"]);
    EXPECT_EQ(eDataState::Unloaded, State(prefab, 1));
    EXPECT_FALSE(prefab->GetRenderAsset(1, 0)->IsVaild());
}

TEST_F(InstancePrefabTest, TheShadowAssetLivesWhileAnyLevelIsRetainedAndReadinessWaitsForIt) {
    auto prefab = Description(true);
    OnWorker([&] {
        prefab->Retain(0);
        prefab->Retain(1);
    });
    Frame();
    // Only level 0 is answered; level 1 and the shadow render stay pending.
    loader->Answer("tree/lod0");
    Frame();
    Frame();
    // Starts as true so that the expectation of false can pass only if the worker step wrote it.
    bool ready = true;
    OnWorker([&] { ready = prefab->BeReadyAtIndex(0); });
    EXPECT_EQ(eDataState::Allset, State(prefab, 0));
    EXPECT_FALSE(ready) << "the shadow render is still loading";

    loader->AnswerAll();
    Frame();
    Frame();
    OnWorker([&] { ready = prefab->BeReadyAtIndex(0); });
    EXPECT_TRUE(ready);

    OnWorker([&] { prefab->Release(0); });
    Frame();
    EXPECT_EQ(0, loader->released["tree/shadow"]);
    OnWorker([&] { prefab->Release(1); });
    Frame();
    EXPECT_EQ(1, loader->released["tree/shadow"]);
}

TEST_F(InstancePrefabTest, ALevelAssetOfTheWrongTypeOrShapeIsLoggedByNameAndLeavesTheLevelAsItWas) {
    auto prefab = Description();
    // Replaces the good assets after Description has registered them. Both loads still succeed; it
    // is the filling of the level that fails.
    loader->assets["tree/lod0"] = std::make_shared<Platform::Object>("not a group");
    loader->assets["tree/lod1"] = GroupAsset({Info(3)}); // three parts for a level of one
    Platform::LogCapture log;
    OnWorker([&] {
        prefab->Retain(0);
        prefab->Retain(1);
    });
    Deliver();
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "tree/lod0"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "tree/lod1"));
    // The failed levels stay in Loading and keep their slots, hence two proxies held: one per
    // level, as this description has no shadow render.
    EXPECT_EQ(eDataState::Loading, State(prefab, 0));
    EXPECT_EQ(eDataState::Loading, State(prefab, 1));
    EXPECT_EQ(2u, InstancePrefabManager::HeldProxyCount()); // released by the clear at the end
}

} // namespace
