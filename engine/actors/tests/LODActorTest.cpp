/*
 * Checks how levels of detail are chosen, faded, loaded and released as the camera distance
 * changes. The first test works on the pure calculations, the next two drive an unregistered actor
 * directly on the test thread, and the last two go through the manager and read the results on the
 * worker. Levels appear as bits: 1 is level 0, 2 is level 1, and with two levels 4 means past the
 * last one.
 */
#include "engine/actors/LODActor.h"

#include <gtest/gtest.h>

#include "engine/actors/tests/ActorFixture.h"

namespace {

using namespace ElvoraEngine;
using EngineTesting::Info;

TEST(LODModule, LevelValuesAndTheMetricFollowTheWorkedNumbers) {
    const auto values = LODActor::MakeLODValues(10, {0.6f, 0.3f, 0.1f});
    ASSERT_EQ(3u, values.size());
    // Size over screen height gives the distance: 10 / 0.6 = 16.67 and 10 / 0.3 = 33.33, compared
    // as squares (277.78 and 1111.11). A level loads 1 unit before the previous level's switch
    // distance, so level 1 loads at 15.67 squared = 245.44, and unloads 4 units past its own, so
    // level 0 unloads at 20.67 squared = 427.11.
    const float d0 = 10 / 0.6f, d1 = 10 / 0.3f;
    const float distances[] = {277.78f, 1111.11f, 10000};
    const float loads[] = {0, (d0 - 1) * (d0 - 1), (d1 - 1) * (d1 - 1)};
    const float unloads[] = {(d0 + 4) * (d0 + 4), (d1 + 4) * (d1 + 4), 104 * 104};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(distances[i], values[i].distance, 0.01f) << i;
        EXPECT_NEAR(loads[i], values[i].loadDistance, 0.01f) << i;
        EXPECT_NEAR(unloads[i], values[i].unloadDistance, 0.01f) << i;
        EXPECT_EQ(1u << i, values[i].indexMask);
    }

    LODModule::s_HalfAngle = 0.57735f; // 60 degrees
    // The half angle scales the distance before squaring: (10 * 0.57735) squared = 33.33.
    EXPECT_NEAR(33.33f, LODModule::CalculateScreenPercent({0, 0, 10}, {0, 0, 0}), 0.01f);

    // Switch distances 100 and 400; at a 90-degree field of view with bias 2 the metric is the squared distance.
    LODModule::s_HalfAngle = 1;
    std::vector<LODValue> two{{false, 1, 100, 0, 0}, {false, 2, 400, 0, 0}};
    struct Case {
        float z;
        std::uint32_t mask;
        int index;
    } cases[] = {{9.9f, 1, 0}, {10, 2, 1}, {19.9f, 2, 1}, {20, 4, 2}, {100, 4, 2}};
    // A switch distance already belongs to the next level: 9.9 squared is 98.01 and stays on level
    // 0, while 10 squared is exactly 100 and gives level 1. From 400 on, the index is 2, one past
    // the last level.
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(c.mask, LODModule::CalculateCurIndex({0, 0, c.z}, {0, 0, 0}, two, index)) << c.z;
        EXPECT_EQ(c.index, index) << c.z;
    }
    // The half angle is static and would carry over into later tests, so the 60-degree value is
    // put back.
    LODModule::s_HalfAngle = 0.57735026f;
}

class LODActorTest : public EngineTesting::ActorTest {
protected:
    // A level actor over a description whose level 0 is inline and level 1 streamed, driven on this thread.
    std::shared_ptr<LODActor> Actor() {
        auto asset = std::make_shared<RenderEntityAsset>("two levels");
        asset->AABB = {{0, 0, 0}, {1, 1, 1}};
        RenderInfoGroup inlineLevel;
        inlineLevel.renderInfos = {Info(1)};
        inlineLevel.renderCounts = {1};
        asset->renderInfoGroups = {inlineLevel, EngineTesting::Streamed({1}, "far/lod1")};
        placed = EngineTesting::Placed(asset, {0.6f, 0.3f}, 10);
        auto manifest = placed->GetComponent<Manifest>();
        auto actor = std::make_shared<LODActor>(1, manifest);
        ActorGenerator::InitLODData(*actor, *manifest->lodGroupValue, Platform::Matrix4x4::Identity());
        auto prefab = std::static_pointer_cast<InstanceLODPrefab>(InstancePrefabManager::GetInstancePrefab(*manifest));
        actor->renderObject = LODEntity::Create(prefab, Platform::Matrix4x4::Identity(), nullptr, nullptr);
        // This actor is never added to the manager, so its entity is woken and both visibility
        // states are set by hand before any update.
        actor->renderObject->OnAwake();
        actor->renderObject->SetVisible(true);
        actor->m_IsVisible = true;
        return actor;
    }
    // Kept in the fixture so that the template object lives on after Actor() returns.
    std::shared_ptr<Platform::SceneObject> placed;
};

TEST_F(LODActorTest, AFadeStartsOnlyWhenBothLevelsAreReadyAndAZeroStepEndsItWithoutProgress) {
    auto actor = Actor();
    EXPECT_EQ(4u, actor->ActivedLODMask()); // nothing shown before the first update
    // At 5 units the metric is 25 / 3 = 8.33, below 277.78, so level 0 is wanted. It is inline and
    // therefore ready, and the fade can start at once.
    actor->UpdateLOD({0, 0, 5}, {0, 0, 5}, 0.1f, false);
    EXPECT_EQ(AnimatedFade::kFade, actor->Fade());
    EXPECT_EQ(5u, actor->ActivedLODMask()); // old and new both shown
    actor->UpdateLOD({0, 0, 5}, {0, 0, 5}, 0.35f, false);
    EXPECT_EQ(AnimatedFade::kNode, actor->Fade());
    EXPECT_EQ(1u, actor->ActivedLODMask());

    // Level 1 (metric between 277.78 and 1111.11: 40 units away) is streamed and not loaded: no fade.
    actor->UpdateLOD({0, 0, 40}, {0, 0, 40}, 0.1f, false);
    EXPECT_EQ(AnimatedFade::kNode, actor->Fade());
    EXPECT_EQ(1u, actor->ActivedLODMask());
    EXPECT_TRUE(actor->ReqLODMask() & 2) << "level 1 is retained and awaited";

    bool force = false;
    // The fade state is set by hand. A step of 0 towards mask 2 must then end the fade and leave
    // mask 1, not switch to the wanted level.
    actor->m_Fade = AnimatedFade::kFade;
    actor->CalculateAnimatedCrossFade(0, 2, force);
    EXPECT_EQ(AnimatedFade::kNode, actor->Fade());
    EXPECT_EQ(1u, actor->ActivedLODMask());
    // Level 1 is still retained, and TearDown expects every level reference given back. The
    // manager does not know this actor, so the test clears it itself.
    actor->OnClear();
}

TEST_F(LODActorTest, AShownLevelIsNeverReleasedByDistanceOnlyOnceItStopsBeingShown) {
    auto actor = Actor();
    auto& entity = static_cast<LODEntity&>(*actor->renderObject);
    actor->UpdateLOD({0, 0, 5}, {0, 0, 5}, 0.1f, false);
    // The second update finishes the fade, so that level 0 is the shown level before its release
    // is tried.
    actor->UpdateLOD({0, 0, 5}, {0, 0, 5}, 0.35f, false);
    ASSERT_TRUE(actor->LODValues()[0].isVisible);
    actor->Retain(0);
    // 1000 units is far beyond level 0's unload distance of 20.67, so only the visible flag can
    // hold the level here.
    actor->UpdateAssetDistance({0, 0, 1000});
    EXPECT_TRUE(entity.m_LODs[0]->m_Retain);
    // Clearing just this flag and repeating the same distance shows that being shown was what kept
    // the level.
    actor->m_LODValues[0].isVisible = false;
    actor->UpdateAssetDistance({0, 0, 1000});
    EXPECT_FALSE(entity.m_LODs[0]->m_Retain);
    actor->OnClear();
}

TEST_F(LODActorTest, ABiasChangeRecomputesLoadAndUnloadDistancesOnTheWorkerOnly) {
    auto asset = std::make_shared<RenderEntityAsset>("biased");
    asset->AABB = {{0, 0, 0}, {1, 1, 1}};
    RenderInfoGroup level;
    level.renderInfos = {Info(1)};
    level.renderCounts = {1};
    asset->renderInfoGroups = {level, level};
    auto actor =
        std::static_pointer_cast<LODActor>(Generate(EngineTesting::Placed(asset, {0.6f, 0.3f}, 10), 3, {0, 0, 20}));
    Sync();
    GlobalDefine::SetLoadDitancesBias(2);
    GlobalDefine::SetUnloadDitancesBias(8);
    std::vector<LODValue> values;
    // The worker's values are copied into a local, so restoring the biases below does not change
    // what is checked.
    OnWorker([&] { values = actor->LODValues(); });
    GlobalDefine::SetLoadDitancesBias(1);
    GlobalDefine::SetUnloadDitancesBias(4);
    const float d0 = 10 / 0.6f, d1 = 10 / 0.3f;
    // The switch distance ignores both biases. Level 1 now loads at (16.67 - 2) squared = 215.11
    // and unloads at (33.33 + 8) squared = 1708.44.
    EXPECT_NEAR(d0 * d0, values[0].distance, 0.01f);
    EXPECT_NEAR((d0 - 2) * (d0 - 2), values[1].loadDistance, 0.01f);
    EXPECT_NEAR((d1 + 8) * (d1 + 8), values[1].unloadDistance, 0.01f);
}

} // namespace

namespace {

class LODActorFailureTest : public EngineTesting::ActorTest {};

TEST_F(LODActorFailureTest, AFailedLevelLoadLeavesTheActorOnItsLevelWithTheAssetNamed) {
    auto asset = std::make_shared<RenderEntityAsset>("failing");
    asset->AABB = {{0, 0, 0}, {1, 1, 1}};
    RenderInfoGroup inlineLevel;
    inlineLevel.renderInfos = {Info(1)};
    inlineLevel.renderCounts = {1};
    asset->renderInfoGroups = {inlineLevel, EngineTesting::Streamed({1}, "missing/lod1")};
    auto actor =
        std::static_pointer_cast<LODActor>(Generate(EngineTesting::Placed(asset, {0.6f, 0.3f}, 10), 4, {0, 0, 10}));
    Platform::LogCapture log;
    Look({0, 0, 0});
    // The camera shifts by half a unit and back so that each tick sees a changed camera and
    // updates the levels.
    Look({0.5f, 0, 0});
    Look({0, 0, 0}); // the fade to level 0 has run its course (worker time passed)
    // The mask changes on the worker, so it is read there too.
    auto mask = [&] {
        std::uint32_t m = 0;
        OnWorker([&] { m = actor->ActivedLODMask(); });
        return m;
    };
    ASSERT_EQ(1u, mask() & 1u) << "level 0 is shown near the camera";
    Look({0, 0, -30}); // 40 units away: level 1, whose asset cannot be found
    // The Look above asks for level 1, this brings the failed answer, and the Look below lets the
    // actor react to it.
    Deliver();
    Look({0.5f, 0, -30});
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Warning, "missing/lod1"));
    // Both level bits are compared: level 0 must still be set and level 1 must not be.
    EXPECT_EQ(1u, mask() & 3u) << "the actor stays on level 0";
}

} // namespace
