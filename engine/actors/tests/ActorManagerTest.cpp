/*
 * Drives the shared actor manager from the test thread and checks what its queued commands leave
 * behind. Adds, removes, Init and Clear are only requests until Sync, Frame or Look lets them run,
 * so the tests issue them first and check afterwards. State that belongs to the worker is read
 * back through OnWorkerValue. Template supplies an asset with both an instanced part and an
 * engine-object part, while TracingActor replaces the generated actor where the order of the
 * update passes matters.
 */
#include "engine/actors/ActorManager.h"

#include <gtest/gtest.h>

#include "engine/actors/VisibilityItem.h"
#include "engine/actors/tests/ActorFixture.h"
#include "engine/render/DataStructPool.h"
#include "platform/log/Log.h"
#include "platform/render/Graphics.h"

namespace {

using namespace ElvoraEngine;
using EngineTesting::Info;
using EngineTesting::InlineAsset;

class ActorManagerTest : public EngineTesting::ActorTest {
protected:
    // A template with an instanced description and an engine-object part (a child with one mesh renderer).
    std::shared_ptr<Platform::SceneObject> Template(bool shadow = false) {
        info = Info(1);
        auto placed = EngineTesting::Placed(InlineAsset(info, shadow));
        auto part = Platform::SceneObject::Create("part");
        part->GetTransform()->SetParent(placed->GetTransform());
        auto renderer = part->AddComponent<Platform::MeshRenderer>();
        renderer->SetSharedMaterial(std::make_shared<Platform::Material>());
        auto proxy = part->AddComponent<SceneEntityProxy>();
        proxy->renderers = {renderer};
        proxy->rendererShowMask = {1};
        // The single renderer stands in each list, so a copy made from this template has a
        // meshRenderers[0] for the lightmap test to look at.
        proxy->meshRenderers = {renderer};
        placed->GetComponent<Manifest>()->sceneEntityProxy = proxy;
        return placed;
    }
    // The closure writes to a local by reference, so this relies on OnWorker having run it before
    // returning. T must be default-constructible, and callers name it explicitly because it cannot
    // be deduced from a lambda passed as std::function.
    template <class T> T OnWorkerValue(const std::function<T()>& read) {
        T value{};
        OnWorker([&] { value = read(); });
        return value;
    }
    ElvoraEngine::RenderInfo info;
};

TEST_F(ActorManagerTest, GenerateGivesTheLightmapArraysToTheRenderEntityOnly) {
    auto index = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{4});
    auto offsets = std::make_shared<const std::vector<Platform::Vector4>>(std::vector<Platform::Vector4>{{1, 1, 0, 0}});
    auto actor = Generate(Template(), 1, {0, 0, 20}, 70000, index, offsets);
    Look({0, 0, 0});
    ASSERT_TRUE(OnWorkerValue<bool>([&] { return actor->IsVisible(); }));
    // An asset with one level is expected to give a SimpleEntity, so the cast also checks which
    // kind of entity was built.
    auto* entity = dynamic_cast<SimpleEntity*>(actor->renderObject.get());
    ASSERT_NE(nullptr, entity);
    EXPECT_EQ(4, entity->m_RenderDatas[0]->m_LightmapIndex);
    ASSERT_TRUE(actor->sceneEntity);
    auto copyRenderer = actor->sceneEntity->proxy->meshRenderers[0];
    EXPECT_NE(copyRenderer->GetSceneObject(), nullptr);
    // The array handed to Generate held 4. The instanced part above shows 4, while the copied
    // engine renderer stays at -1, so the arrays did not reach it.
    EXPECT_EQ(-1, copyRenderer->GetLightmapIndex());
    EXPECT_FALSE(copyRenderer->ForceRenderingOff()); // woken visible
}

TEST_F(ActorManagerTest, AnAssetWithoutManifestGetsAMonoEntityAndAVisibilityItemOnlyBelow65536) {
    auto asset = Platform::SceneObject::Create("rock");
    asset->AddComponent<Platform::MeshRenderer>()->SetSharedMaterial(std::make_shared<Platform::Material>());
    asset->AddComponent<VisibilityItemComponent>();
    auto numbered = Generate(asset, 2, {0, 0, 20}, 7);
    // 65536 is the first id outside the range: 7 is passed on to the item and registered, while
    // this one leaves the item at -1 and unregistered.
    auto unnumbered = Generate(asset, 3, {0, 0, 20}, 65536);
    Sync();
    ASSERT_TRUE(std::dynamic_pointer_cast<SceneMonoEntity>(numbered->sceneEntity));
    auto item = numbered->sceneEntity->SceneObject()->GetComponent<VisibilityItemComponent>();
    EXPECT_EQ(7, item->m_ManifestId);
    EXPECT_TRUE(item->m_Registered);
    auto other = unnumbered->sceneEntity->SceneObject()->GetComponent<VisibilityItemComponent>();
    EXPECT_EQ(-1, other->m_ManifestId);
    EXPECT_FALSE(other->m_Registered);
    EXPECT_EQ((Platform::Vector3{0, 0, 20}), numbered->sceneEntity->SceneObject()->GetTransform()->GetPosition());
}

TEST_F(ActorManagerTest, ADuplicateGuidIsLoggedAndNeverWakesAndAnEarlyShowFindsNoActor) {
    // The capture is in place before the adds are queued, because the error is logged while they
    // run and not when AddActor is called.
    Platform::LogCapture log;
    auto first = std::make_shared<Actor>(5, nullptr);
    auto second = std::make_shared<Actor>(5, nullptr);
    auto early = std::make_shared<Actor>(6, nullptr);
    // Hiding an actor that has not been added finds nothing and is not remembered: the later add
    // still brings this actor up visible.
    Manager().SetActorVisible(early, false);
    Manager().AddActor(first);
    Manager().AddActor(second);
    Manager().AddActor(early);
    Sync();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "AddActor 5 Error. The same key already exists."));
    // All three flags are read in one closure, so they describe the same moment on the worker. The
    // second actor was never woken and therefore is not visible.
    EXPECT_TRUE(OnWorkerValue<bool>([&] { return first->IsVisible() && !second->IsVisible() && early->IsVisible(); }));
    EXPECT_EQ(first, OnWorkerValue<std::shared_ptr<Actor>>([] { return Manager().FindActor(5); }));
}

TEST_F(ActorManagerTest, RemoveActorPoolsTheEntityAndDetachesTheActorFromItsDescription) {
    auto actor = Generate(Template(), 9, {0, 0, 20});
    Look({0, 0, 0});
    // The description is held here so that its attached count can still be read after the actor
    // has let go of it.
    auto prefab = OnWorkerValue<std::shared_ptr<InstancePrefab>>([&] { return actor->renderObject->SharePrefab(); });
    EXPECT_EQ(1u, InstancePrefabManager::AttachedCount(prefab));
    // The pool is a shared instance that may already hold entities from elsewhere, so the test
    // compares against this count and not against a fixed number.
    const std::size_t free = DataStructPool<SimpleEntity>::Instance().FreeCount();
    // Taken before the removal, since the test needs the object afterwards to ask whether it was
    // destroyed.
    auto sceneObject = actor->sceneEntity->SceneObject();
    Manager().RemoveActor(9);
    Frame();
    Frame(); // the destruction lands at the end of a frame
    EXPECT_EQ(0u, InstancePrefabManager::AttachedCount(prefab));
    EXPECT_EQ(free + 1, DataStructPool<SimpleEntity>::Instance().FreeCount());
    EXPECT_TRUE(sceneObject->IsDestroyed());
    EXPECT_EQ(0u, RenderSystem::Instance().GetRenderBatchList().size());
}

// Records the culling flag of its entity in each pass.
class TracingActor : public Actor {
public:
    using Actor::Actor;
    // The override only records and does not call the base class. It runs during the worker's
    // update, which is why the test reads the trace through OnWorkerValue.
    void OnPreLOD(Platform::Vector3, Platform::Vector3, float) override {
        trace.push_back(std::string("pre ") + (renderObject->CullingVisible() ? "in" : "out"));
    }
    void OnPostLOD(Platform::Vector3 camera, Platform::Vector3 compute, float) override {
        trace.push_back(std::string("post ") + (renderObject->CullingVisible() ? "in" : "out"));
        // Each post pass overwrites these, so they hold the positions of the latest pass.
        cameraSeen = camera;
        computeSeen = compute;
    }
    std::vector<std::string> trace;
    Platform::Vector3 cameraSeen{}, computeSeen{};
};

TEST_F(ActorManagerTest, ACameraChangeRunsPrePassCullAndPostPassInOrderWithPositionsTakenOnTheMainThread) {
    auto prefab = InstancePrefabManager::GetInstancePrefab(
        *EngineTesting::Placed(InlineAsset(Info(1)))->GetComponent<Manifest>());
    auto actor = std::make_shared<TracingActor>(11, nullptr);
    // The entity is attached by hand because the actor has to be a TracingActor, which Generate
    // would not return.
    actor->renderObject = SimpleEntity::Create(prefab, Platform::Matrix4x4::Translate({0, 0, 30}), nullptr, nullptr);
    auto player = Platform::SceneObject::Create("player");
    player->GetTransform()->SetPosition({3, 0, 4});
    // The player stands at (3, 0, 4) and the camera goes to (0, 0, 1), so a mix-up of the two
    // positions would show in the last two checks.
    Manager().SetPlayer(player);
    Manager().AddActor(actor);
    Look({0, 0, 1});
    // The manager outlives this test, so the player is taken off it again. The update in Look has
    // already been given the position.
    Manager().SetPlayer(nullptr);
    auto trace = OnWorkerValue<std::vector<std::string>>([&] { return actor->trace; });
    // Further updates may add more entries; only the first pair is checked.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ("pre out", trace[0]); // the first update: the cull between the passes shows the entity
    EXPECT_EQ("post in", trace[1]);
    EXPECT_EQ((Platform::Vector3{0, 0, 1}), OnWorkerValue<Platform::Vector3>([&] { return actor->cameraSeen; }));
    EXPECT_EQ((Platform::Vector3{3, 0, 4}), OnWorkerValue<Platform::Vector3>([&] { return actor->computeSeen; }));
}

TEST_F(ActorManagerTest, AWorldClearedAndStartedAgainInOneGoKeepsEveryNewActor) {
    Manager().AddActor(std::make_shared<Actor>(1, nullptr));
    // Clear and Init are issued between the two adds with no Sync, so the result depends on the
    // commands keeping their order: actor 1 falls to the clear and actor 2 lands in the new world.
    Manager().Clear();
    Manager().Init({0, 0, 0}, {4096, 4096, 4096});
    Manager().AddActor(std::make_shared<Actor>(2, nullptr));
    Sync();
    EXPECT_TRUE(Manager().IsActive());
    EXPECT_EQ(nullptr, OnWorkerValue<std::shared_ptr<Actor>>([] { return Manager().FindActor(1); }));
    EXPECT_NE(nullptr, OnWorkerValue<std::shared_ptr<Actor>>([] { return Manager().FindActor(2); }));
    EXPECT_NE(nullptr, OnWorkerValue<void*>([] { return static_cast<void*>(Manager().QuadTree()); }));
}

// The one manager shared by a world and another user: the world's Init keeps the other's live actors, the world
// leaving clears nothing of theirs, and the last hold's end clears.
TEST_F(ActorManagerTest, AnotherHoldersInitKeepsLiveActorsAndOnlyTheLastReleaseClears) {
    // Only the address matters: it identifies the holder in Init and Release.
    const int world = 0;
    Manager().AddActor(std::make_shared<Actor>(1, nullptr)); // the fixture's holder
    Sync();
    Manager().Init({100, 0, 100}, {200, 4096, 200}, &world);
    Manager().AddActor(std::make_shared<Actor>(2, nullptr));
    Manager().Init({100, 0, 100}, {200, 4096, 200}, &world); // a second Init of the same holder: one hold
    Sync();
    EXPECT_NE(nullptr, OnWorkerValue<std::shared_ptr<Actor>>([] { return Manager().FindActor(1); }));
    Manager().RemoveActor(2);
    // One Release ends the world's hold although Init ran twice for it. Actor 2 was removed by its
    // own user just before, and actor 1 must survive.
    Manager().Release(&world);
    Sync();
    EXPECT_TRUE(Manager().IsActive());
    EXPECT_NE(nullptr, OnWorkerValue<std::shared_ptr<Actor>>([] { return Manager().FindActor(1); }));
    EXPECT_EQ(nullptr, OnWorkerValue<std::shared_ptr<Actor>>([] { return Manager().FindActor(2); }));
    Manager().Release(nullptr); // the fixture's hold, the last
    Sync();
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_EQ(0u, OnWorkerValue<std::size_t>([] { return Manager().ActorCount(); }));
}

TEST_F(ActorManagerTest, DrawShadowDrawsTheShadowPartsThePlanesSeeOnTheMainThread) {
    auto seen = Generate(Template(true), 21, {0, 0, 20});
    auto behind = Generate(Template(true), 22, {0, 0, -20});
    Look({0, 0, 0});
    // Recording begins afresh here, so the count below reflects the shadow draw and not what Look
    // drew.
    Platform::Graphics::BeginFrame();
    Manager().DrawShadow(camera);
    Frame();
    const auto& recording = Platform::Graphics::Recording();
    // Instanced and plain draws are added together, so the check holds whichever way the part is
    // drawn. Only the actor at z = 20 counts; the one at z = -20 lies behind the camera.
    EXPECT_EQ(1, recording.InstanceCount() + static_cast<std::int64_t>(recording.plain.size()));
    Platform::Graphics::BeginFrame();
}

} // namespace
