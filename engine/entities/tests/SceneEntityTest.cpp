/*
 * Checks how scene entities switch renderers, fade between levels, stream level assets and hand
 * out lightmap entries. In the first three tests entity calls run on the worker through OnWorker,
 * and their effect on renderers is looked at once the main thread has drained SceneCommandQueue or
 * run the fixture's frames. The lightmap test calls the entities directly. Each test fills its
 * proxy or scene object by hand, so the expected values follow from the masks, counts and paths
 * written beside them.
 */
#include "engine/entities/SceneEntity.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/instances/tests/LayerFixture.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/LODGroup.h"

namespace {

using namespace ElvoraEngine;

class SceneEntityTest : public EngineTesting::LayerTest {
protected:
    // Hangs a new child with one mesh renderer under owner. With material false the shared
    // material stays unset, which the lightmap test uses for its missing-material case.
    std::shared_ptr<Platform::MeshRenderer> Renderer(const std::shared_ptr<Platform::SceneObject>& owner,
                                                     const std::string& name, bool material = true) {
        auto child = Platform::SceneObject::Create(name);
        child->GetTransform()->SetParent(owner->GetTransform());
        auto renderer = child->AddComponent<Platform::MeshRenderer>();
        renderer->SetName(name);
        if (material)
            renderer->SetSharedMaterial(std::make_shared<Platform::Material>());
        return renderer;
    }
    // Which of the renderers are shown (not forced off).
    static std::string Shown(const std::vector<std::shared_ptr<Platform::MeshRenderer>>& renderers) {
        // Characters keep the list order, so "-++" says the first of three renderers is forced
        // off.
        std::string shown;
        for (const auto& r : renderers)
            shown += r->ForceRenderingOff() ? '-' : '+';
        return shown;
    }
    static LightmapIndexArray Indices(std::vector<std::int32_t> values) {
        return std::make_shared<const std::vector<std::int32_t>>(std::move(values));
    }

    // gtest builds a new fixture for each test, so no test sees components or children another one
    // added here.
    std::shared_ptr<Platform::SceneObject> object = Platform::SceneObject::Create("tree");
};

TEST_F(SceneEntityTest, RendererSwitchesArriveThroughTheMainThreadQueueAndTheLodCountBitShowsAtEveryLevel) {
    std::vector<std::shared_ptr<Platform::MeshRenderer>> rs{Renderer(object, "l0"), Renderer(object, "l1"),
                                                            Renderer(object, "all")};
    auto proxy = object->AddComponent<SceneEntityProxy>();
    proxy->lodCount = 2;
    // With lodCount 2, bits 0 and 1 stand for the two levels and bit 2 (value 4) is the lodCount
    // bit, so the third renderer is on whichever level is visible.
    proxy->rendererShowMask = {1, 2, 4};
    proxy->renderers = {rs[0], rs[1], rs[2]};
    proxy->isLODEntity = true;
    auto entity = std::make_shared<SceneLODEntity>(object, proxy);
    // The steps share one entity, so each expected string depends on the steps before it.
    // SetLODVisible takes a bit mask: 2 shows level 1 alone, 3 shows both levels. Hiding by logic
    // also turns off the renderer that every level shows.
    struct Step {
        std::function<void()> change;
        std::string shown;
    } steps[] = {
        {[&] { entity->OnAwake(); }, "--+"},
        {[&] { entity->SetLODVisible(2); }, "-++"},
        {[&] { entity->SetLODVisible(3); }, "+++"},
        {[&] { entity->SetLogicVisible(false); }, "---"},
    };
    // Run apart from the loop so the moment between queueing and draining can be checked.
    OnWorker(steps[0].change);
    EXPECT_EQ("+++", Shown(rs)) << "nothing is switched before the main thread drains";
    SceneCommandQueue::Instance().Drain();
    EXPECT_EQ("--+", Shown(rs));
    for (std::size_t i = 1; i < std::size(steps); ++i) {
        OnWorker(steps[i].change);
        SceneCommandQueue::Instance().Drain();
        EXPECT_EQ(steps[i].shown, Shown(rs)) << i;
    }
    // The queue must be empty here, or the zero after the empty list would prove nothing.
    EXPECT_EQ(0u, SceneCommandQueue::Instance().Count());
    OnWorker([&] { SceneEntity::SetRenderersVisible({}); });
    EXPECT_EQ(0u, SceneCommandQueue::Instance().Count()) << "an empty list queues nothing";
}

TEST_F(SceneEntityTest, EachFadeStateChangeWritesTheOwnMaterialsOnceAndARepeatWritesNothing) {
    auto r0 = Renderer(object, "l0");
    auto r1 = Renderer(object, "l1");
    auto proxy = object->AddComponent<SceneEntityProxy>();
    proxy->lodCount = 2;
    proxy->rendererShowMask = {1, 2};
    proxy->renderers = {r0, r1};
    auto entity = std::make_shared<SceneLODEntity>(object, proxy);
    // The third component of the fade vector is the time of the change, so a clock of 3 shows up
    // in the expected value.
    Time::time = 3;
    OnWorker([&] { entity->SetLODSwitchFadeState(0, FadeState::kFadeIn); });
    SceneCommandQueue::Instance().Drain();
    EXPECT_EQ((Platform::Vector4{1, 0, 3, 0.35f}), r0->GetMaterial()->GetVector("_FadeTime"));
    EXPECT_NE(r0->GetSharedMaterials()[0], nullptr);
    EXPECT_EQ((Platform::Vector4{}), r1->GetMaterial()->GetVector("_FadeTime"));
    // A marker value makes a second write visible. The entity is already fading in, so asking
    // again for level 1 must leave both the queue and the marker alone.
    r0->GetMaterial()->SetVector("_FadeTime", {9, 9, 9, 9});
    OnWorker([&] { entity->SetLODSwitchFadeState(1, FadeState::kFadeIn); }); // same state, other level
    EXPECT_EQ(0u, SceneCommandQueue::Instance().Count());
    EXPECT_EQ((Platform::Vector4{9, 9, 9, 9}), r0->GetMaterial()->GetVector("_FadeTime"));
    // Time::time is static and outlives this test, so it is put back for the others.
    Time::time = 0;
}

TEST_F(SceneEntityTest, AStreamedLevelLoadsOnceAndOneReleasedWhileLoadingNeverReachesTheScene) {
    auto level = Platform::SceneObject::Create("level0");
    auto levelRenderer = level->AddComponent<Platform::MeshRenderer>();
    level->AddComponent<SceneRenderers>()->renderers = {levelRenderer};
    // Both paths lead to the same template object, so the child count checked later tells how many
    // levels were copied.
    loader->assets["tree/0"] = level;
    loader->assets["tree/1"] = level;
    auto proxy = object->AddComponent<SceneEntityProxy>();
    proxy->lodCount = 2;
    proxy->lodAssetPaths = {"tree/0", "tree/1"};
    proxy->isStreamLODEntity = true;
    auto entity = std::make_shared<SceneSteamingLODEntity>(object, proxy);
    OnWorker([&] {
        entity->OnAwake();
        // Mask 1 picks level 0 before its asset has arrived, so the copy made later has to come up
        // shown.
        entity->SetLODVisible(1);
        entity->RetainLOD(0);
        entity->RetainLOD(0);
        entity->ReleaseLOD(1); // never retained: nothing
        entity->RetainLOD(1);
    });
    Frame();
    EXPECT_EQ(1, loader->loads["tree/0"]);
    // Level 1 is let go after its retain but before delivery, so its asset must be released once
    // and never copied.
    OnWorker([&] { entity->ReleaseLOD(1); });
    Deliver();
    // These start as the opposite of the expected results, so a lambda that did not run would fail
    // the test.
    bool ready0 = false, ready1 = true;
    OnWorker([&] {
        ready0 = entity->IsReady(0);
        ready1 = entity->IsReady(1);
    });
    EXPECT_TRUE(ready0);
    EXPECT_FALSE(ready1);
    ASSERT_EQ(1, object->GetTransform()->ChildCount()) << "only level 0 was copied into the scene";
    auto copy = object->GetTransform()->GetChild(0)->GetSceneObject();
    EXPECT_FALSE(copy->GetComponent<Platform::MeshRenderer>()->ForceRenderingOff()); // level 0 shown
    EXPECT_EQ(1, loader->released["tree/1"]);

    OnWorker([&] { entity->OnClear(); });
    Frame();
    Frame();
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_TRUE(loader->Balanced()) << "clearing gives the held levels back";
}

TEST_F(SceneEntityTest, LightmapEntriesFollowEachKindsMappingAndAMissingMaterialIsReported) {
    // A level entity: mesh renderers [level 0, level 1, outside]; the outside one takes entry 0, each level's
    // first renderer entry 1.
    auto proxy = object->AddComponent<SceneEntityProxy>();
    proxy->lodCount = 2;
    proxy->meshRenderers = {Renderer(object, "a"), Renderer(object, "b"), Renderer(object, "c")};
    proxy->lodMeshRendererCount = {1, 1, 1};
    SceneLODEntity(object, proxy).SetLightmapData(Indices({5, 6}), nullptr);
    EXPECT_EQ(6, proxy->meshRenderers[0]->GetLightmapIndex());
    EXPECT_EQ(6, proxy->meshRenderers[1]->GetLightmapIndex());
    EXPECT_EQ(5, proxy->meshRenderers[2]->GetLightmapIndex());

    // A mono entity without a level group: entry j to its j-th mesh renderer; one without material is left.
    auto rock = Platform::SceneObject::Create("rock");
    auto first = Renderer(rock, "first");
    auto bare = Renderer(rock, "bare", false);
    // The capture has to exist before SetLightmapData runs, since the message is reported during
    // that call.
    Platform::LogCapture log;
    SceneMonoEntity mono(rock);
    mono.SetLightmapData(Indices({2, 3}), nullptr);
    EXPECT_EQ(2, first->GetLightmapIndex());
    // Entry 1 (value 3) falls to this renderer, but without a material its index stays at -1.
    EXPECT_EQ(-1, bare->GetLightmapIndex());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info,
                        "设置 Lightmap 失败，材质丢失。\n渲染器名称: bare\n游戏物体: rock\nLOD索引: 0"));

    // With a level group: its levels first, the rest after.
    auto grouped = Platform::SceneObject::Create("grouped");
    auto near = Renderer(grouped, "near"), far = Renderer(grouped, "far"), extra = Renderer(grouped, "extra");
    // Only near and far join the group; extra is left out on purpose to become the renderer
    // outside the levels.
    grouped->AddComponent<Platform::LODGroup>()->SetLODs({{0.5f, {near}}, {0.1f, {far}}});
    SceneMonoEntity withGroup(grouped);
    EXPECT_EQ(2, withGroup.lodCount);
    // One renderer in each of the two levels, then one for the rest. With entries {7, 8} the rest
    // takes entry 0 and both levels start at entry 1.
    EXPECT_EQ((std::vector<std::int32_t>{1, 1, 1}), withGroup.lodMeshRendererCount);
    withGroup.SetLightmapData(Indices({7, 8}), nullptr);
    EXPECT_EQ(7, extra->GetLightmapIndex());
    EXPECT_EQ(8, near->GetLightmapIndex());
    EXPECT_EQ(8, far->GetLightmapIndex());
}

} // namespace
