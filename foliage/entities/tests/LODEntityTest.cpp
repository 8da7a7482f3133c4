/*
 * Places entities at chosen distances from the camera and checks which level is wanted, which is
 * drawn and which asset references are held. Make builds and registers an entity, MoveCamera sets
 * the view, and SetVisible or UpdateImpl compares the distance metric with the level thresholds.
 * The result is read as a mask: bit i stands for level i, and the bit just past the last level
 * means that no level is drawn. UpdateAssetDistance works separately from drawing and holds or
 * gives back references by distance. Assets that are absent travel through EntitySystem::Update to
 * the game side and back.
 */
#include "foliage/entities/LODEntity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foliage/InstancedTick.h"
#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/InstancePrefab.h"
#include "foliage/entities/SimpleEntity.h"
#include "foliage/entities/tests/EntityFixture.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/GlobalDefine.h"

namespace Foliage {
namespace {

using Platform::Vector3;
using Platform::Vector4;

// Levels of the fixture's template (size 10, heights 0.5, 0.25, 0.125) at scale 1: level i is wanted while the
// metric, 4/3 of the squared distance to the reference point (0, 1, z), lies below (20 * 2^i)^2.
class LODEntityTest : public EntityFixture {
protected:
    // LODFade is global and outlives the test, so it is switched off again here. Entities are
    // recycled before the base class tears down. A test that recycles an entity from the list
    // itself must also take it out, or it would be recycled twice.
    void TearDown() override {
        for (Entity* entity : made)
            entity->Recycle();
        GlobalDefine::LODFade = false;
        EntityFixture::TearDown();
    }
    LODEntity* Make(const std::shared_ptr<InstancePrefab>& description, float z = 0, float scale = 1) {
        auto* entity = LODEntity::Create(description, Platform::Matrix4x4::TRS({0, 0, z}, {}, {scale, scale, scale}),
                                         nullptr, nullptr);
        EntitySystem::Instance().AddEntity(entity); // no tree: the description records it, nothing more
        made.push_back(entity);
        return entity;
    }
    // A camera distance (along -z from an entity at the origin) whose metric lies inside level `level`'s band.
    static float DistanceFor(int level) { return 20.0f * static_cast<float>(1 << level) * 0.75f * 0.866f; }

    std::vector<LODEntity*> made;
    EntitySystem& system = EntitySystem::Instance();
};

TEST_F(LODEntityTest, DistancesFollowTheScaledSizeAndTheBiases) {
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate({1, 1}));
    LODEntity* entity = Make(description, 0, 2); // S = 10 x 2
    ASSERT_EQ(2u, entity->m_LODs.size());
    const LODObject& l0 = *entity->m_LODs[0];
    const LODObject& l1 = *entity->m_LODs[1];
    // Size 10 at scale 2 is 20, and 20 / 0.5 = 40. The distance is kept squared so that it
    // compares directly with the squared metric.
    EXPECT_FLOAT_EQ(40 * 40, l0.m_LODDistance);
    // Level 0 has no finer level before it, so its load window starts at 0.
    EXPECT_FLOAT_EQ(0, l0.m_LoadDistance);
    EXPECT_FLOAT_EQ(46 * 46, l0.m_UnloadDistance);
    EXPECT_FLOAT_EQ(80 * 80, l1.m_LODDistance);
    // The load window of a level opens a little before the finer level ends, 40 - 2 = 38, and its
    // unload limit lies a little past its own end, 80 + 6 = 86. The gap keeps small camera moves
    // from loading and unloading in turn.
    EXPECT_FLOAT_EQ(38 * 38, l1.m_LoadDistance);
    EXPECT_FLOAT_EQ(86 * 86, l1.m_UnloadDistance);
    EXPECT_EQ(1, l0.m_LODIndexMask);
    EXPECT_EQ(2, l1.m_LODIndexMask);
    EXPECT_EQ(4, entity->ActivedLODMask()); // no level until shown
    // The local reference point (0, 1, 0) and the extents of 1 both grow with the scale of 2.
    EXPECT_EQ((Vector3{0, 2, 0}), entity->WorldReferencePoint());
    EXPECT_EQ((Vector3{2, 2, 2}), entity->m_Extents);

    // The biases are global, and an existing entity takes them up through SetDirty. l0 and l1 were
    // bound earlier, so the recalculation has to update the same level objects: 40 + 5 = 45, 40 -
    // 3 = 37, 80 + 5 = 85.
    GlobalDefine::SetLoadDitancesBias(3);
    GlobalDefine::SetUnloadDitancesBias(5);
    entity->SetDirty();
    EXPECT_FLOAT_EQ(45 * 45, l0.m_UnloadDistance);
    EXPECT_FLOAT_EQ(37 * 37, l1.m_LoadDistance);
    EXPECT_FLOAT_EQ(85 * 85, l1.m_UnloadDistance);
}

TEST_F(LODEntityTest, MetricIsTheFieldOfViewScaledSquaredDistanceAndItsThresholdCountsAsBeyond) {
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate({1, 1}));
    LODEntity* entity = Make(description);
    // At the height of the reference point the offset is (3, 0, -4), whose squared length is 25.
    const Vector3 cam{3, 1, -4};
    // The tangent of 30 degrees squared is 1/3, so k * k is 4/3 and the expected metric is about
    // 33.3.
    const float k = 2 * std::tan(30 * 0.017453292f);
    EXPECT_NEAR(25 * k * k, entity->CalculateScreenPercent(cam), 1e-3);
    const float m = entity->CalculateScreenPercent(cam);

    // The next float above m is the tightest threshold that still leaves the metric below it. With
    // the threshold equal to m the level no longer counts, and the mask moves from 1 to 2.
    entity->m_LODs[0]->m_LODDistance = std::nextafter(m, INFINITY);
    EXPECT_EQ(1, entity->CalculateCurIndex(cam, false));
    entity->m_LODs[0]->m_LODDistance = m;
    EXPECT_EQ(2, entity->CalculateCurIndex(cam, false));
    entity->m_LODs[1]->m_LODDistance = m;
    EXPECT_EQ(4, entity->CalculateCurIndex(cam, false)); // past the last level: none wanted
}

TEST_F(LODEntityTest, ShowingDrawsTheWantedLevelAndALevelChangeSwapsInOneUpdate) {
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate({2, 1}));
    LODEntity* entity = Make(description);
    MoveCamera({0, 1, -DistanceFor(0)});
    // Showing picks the level at once; no UpdateImpl is needed before the first draw.
    entity->SetVisible(true);
    EXPECT_EQ(1, entity->ActivedLODMask());
    EXPECT_TRUE(entity->m_LODs[0]->m_IsVisible);
    EXPECT_EQ(2u, RenderSystem::Instance().BatchCount()); // one batch per sub-mesh of level 0
    for (auto& record : entity->m_LODs[0]->m_RenderDatas)
        EXPECT_NE(-1, record->m_Index);

    MoveCamera({0, 1, -DistanceFor(1)});
    entity->UpdateImpl(system.View().cameraPos, system.View().cameraPos, 0.1f, false);
    EXPECT_EQ(2, entity->ActivedLODMask());
    EXPECT_FALSE(entity->m_LODs[0]->m_IsVisible);
    EXPECT_TRUE(entity->m_LODs[1]->m_IsVisible);
    // The state passes through kFade even with cross-fade off. The levels have already been
    // swapped, and the next update returns it to kNode.
    EXPECT_EQ(AnimatedFade::kFade, entity->Fade());
    entity->UpdateImpl(system.View().cameraPos, system.View().cameraPos, 0.1f, false);
    EXPECT_EQ(AnimatedFade::kNode, entity->Fade());
    // Level 1 has one sub-mesh, so a count of 1 also shows that both batches of level 0 are gone.
    EXPECT_EQ(1u, RenderSystem::Instance().BatchCount());

    MoveCamera({0, 1, -DistanceFor(3)}); // beyond the last level
    entity->UpdateImpl(system.View().cameraPos, system.View().cameraPos, 0.1f, false);
    EXPECT_EQ(4, entity->ActivedLODMask());
    EXPECT_EQ(0u, RenderSystem::Instance().BatchCount());

    entity->SetVisible(false);
    EXPECT_EQ(4, entity->ActivedLODMask());
}

TEST_F(LODEntityTest, CrossFadeDrawsBothLevelsForOneFadeDuration) {
    GlobalDefine::LODFade = true;
    // A fixed, non-zero time makes the start time recognisable in the fade parameters below.
    FoliageTime::time = 12.5f;
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate({1, 1}));
    LODEntity* entity = Make(description);
    MoveCamera({0, 1, -DistanceFor(0)});
    entity->SetVisible(true);
    MoveCamera({0, 1, -DistanceFor(1)});
    const Vector3 cam = system.View().cameraPos;

    entity->UpdateImpl(cam, cam, 0.1f, false);
    ASSERT_EQ(AnimatedFade::kFade, entity->Fade());
    // Mask 3 is 1 | 2: both levels stay drawn while the fade runs.
    EXPECT_EQ(3, entity->ActivedLODMask());
    EXPECT_TRUE(entity->m_LODs[0]->m_IsVisible);
    EXPECT_TRUE(entity->m_LODs[1]->m_IsVisible);
    // The arriving level gets positive signs and the leaving one negative, with the same start
    // time of 12.5 and a duration of 0.35.
    EXPECT_EQ((Vector4{1, 0, 12.5f, 0.35f}), entity->m_LODs[1]->m_RenderDatas[0]->m_FadeParam);
    EXPECT_EQ((Vector4{-1, 0, 12.5f, -0.35f}), entity->m_LODs[0]->m_RenderDatas[0]->m_FadeParam);

    int updates = 1;
    // The fade moves on by the delta passed in, as FoliageTime::time stays at 12.5. Each step adds
    // 0.1 / 0.35 = 0.286, so updates two to five reach 0.286, 0.571, 0.857 and 1.143. The limit of
    // 100 ends the loop if the fade never finishes.
    while (entity->Fade() == AnimatedFade::kFade && updates < 100) {
        entity->UpdateImpl(cam, cam, 0.1f, false);
        ++updates;
    }
    EXPECT_EQ(5, updates); // 0.1 s steps: the fade time passes 1 (0.35 s) on the fifth
    EXPECT_EQ(2, entity->ActivedLODMask());
    EXPECT_FALSE(entity->m_LODs[0]->m_IsVisible);
    // The parameters are cleared at the end, so the remaining level carries no trace of the fade.
    EXPECT_EQ((Vector4{0, 0, 0, 0}), entity->m_LODs[1]->m_RenderDatas[0]->m_FadeParam);

    // A frame delta of 0 ends a running fade at once, keeping the mask.
    MoveCamera({0, 1, -DistanceFor(0)});
    entity->UpdateImpl(system.View().cameraPos, system.View().cameraPos, 0.1f, false);
    ASSERT_EQ(AnimatedFade::kFade, entity->Fade());
    entity->UpdateImpl(system.View().cameraPos, system.View().cameraPos, 0, false);
    EXPECT_EQ(AnimatedFade::kNode, entity->Fade());
    EXPECT_EQ(3, entity->ActivedLODMask());
}

// One row of the fallback table: the level the camera distance asks for, the levels emptied
// beforehand, and the expected mask. With three levels a mask of 8 means that nothing is drawn.
struct FallbackCase {
    const char* name;
    int wanted;
    std::vector<int> missing;
    int shownMask;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class LODFallbackTest : public LODEntityTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LODFallbackTest, MissingWantedLevelIsRequestedAndTheNearestReadyOneDrawn) {
    const FallbackCase& c = GetParam();
    system.SetSupportNullRender(true);
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate({1, 1, 1}));
    for (int level : c.missing)
        description->GetRender(level)->Unload(false);
    LODEntity* entity = Make(description);
    MoveCamera({0, 1, -DistanceFor(c.wanted)});
    entity->SetVisible(true);
    EXPECT_EQ(c.shownMask, entity->ActivedLODMask());
    // The request bit belongs to the wanted level and not to the level drawn in its place.
    EXPECT_NE(0, entity->m_ReqIndex & (1 << c.wanted)); // the wanted level was asked for
    EXPECT_EQ(InstanceRender::eDataState::Loading, description->GetRender(c.wanted)->GetDataState());
}

// With level 1 absent, levels 0 and 2 are equally near and the coarser one wins, giving mask 4.
// Finer levels are tried only when no coarser one is ready. The names become part of the test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, LODFallbackTest,
                         ::testing::Values(FallbackCase{"coarser_first", 1, {1}, 4},
                                           FallbackCase{"next_coarser", 0, {0}, 2},
                                           FallbackCase{"finer_when_no_coarser", 2, {2}, 2},
                                           FallbackCase{"finer_skipping_missing", 2, {1, 2}, 1},
                                           FallbackCase{"none_ready_draws_nothing", 1, {0, 1, 2}, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LODEntityTest, ArrivalOfTheWantedLevelSwapsToIt) {
    system.SetSupportNullRender(true);
    FoliageTime::deltatime = 0.02f; // the arrival runs the update with the frame's delta
    GameSide game(0);
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate({1, 1}));
    description->GetRender(0)->Unload(false);
    LODEntity* entity = Make(description);
    MoveCamera({0, 1, -DistanceFor(0)});
    entity->SetVisible(true);
    ASSERT_EQ(2, entity->ActivedLODMask());

    // An explicit mask whose assets are missing changes nothing.
    entity->SetVisibility(1);
    EXPECT_EQ(2, entity->ActivedLODMask());

    system.Update(); // the request reaches the game side
    game.Frame();    // which loads level 0 and answers
    system.Update(); // the answer reaches the entity
    // The test makes no UpdateImpl call here; handling the reply updates the entity. With
    // cross-fade off, level 1 goes in the same step.
    EXPECT_EQ(1, entity->ActivedLODMask());
    EXPECT_TRUE(entity->m_LODs[0]->m_IsVisible);
    EXPECT_FALSE(entity->m_LODs[1]->m_IsVisible);
    EXPECT_EQ(0, entity->m_ReqIndex);
}

TEST_F(LODEntityTest, LoadWindowHoldsReferencesAndAVisibleLevelIsNeverReleased) {
    system.SetSupportNullRender(true);
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate({1, 1}));
    LODEntity* entity = Make(description);
    MoveCamera({0, 1, -DistanceFor(0)});
    entity->SetVisible(true);
    auto refs = [&] {
        return std::vector<int>{description->GetRender(0)->RefCount(), description->GetRender(1)->RefCount()};
    };
    entity->UpdateAssetDistance({0, 1, -1000}); // far: only the visible level stays held
    EXPECT_EQ((std::vector<int>{1, 0}), refs());
    EXPECT_TRUE(description->BeReadyAtIndex(0));
    // 4/3 * 16^2 is about 341. Level 0 is held up to 26^2 = 676, and level 1 loads from 18^2 = 324
    // on, so both are held.
    entity->UpdateAssetDistance({0, 1, -16}); // metric 341: inside level 0's and level 1's windows
    EXPECT_EQ((std::vector<int>{1, 1}), refs());
    entity->UpdateAssetDistance({0, 1, -16}); // at most one reference per level
    EXPECT_EQ((std::vector<int>{1, 1}), refs());

    // Hiding has to come first, because distance alone does not release a level that is drawn.
    entity->SetVisible(false);
    entity->UpdateAssetDistance({0, 1, -1000});
    EXPECT_EQ((std::vector<int>{0, 0}), refs());
    EXPECT_FALSE(description->BeReadyAtIndex(0)); // given back and emptied

    LODEntity* other = Make(description);
    // Both levels were emptied above and nobody answers requests here, yet the references count
    // while the assets are absent.
    other->UpdateAssetDistance({0, 1, -16});
    EXPECT_EQ((std::vector<int>{1, 1}), refs());
    other->Recycle();
    // The entity just recycled is the last one in the list; removing it keeps TearDown from
    // recycling it again.
    made.pop_back();
    EXPECT_EQ((std::vector<int>{0, 0}), refs());
    EXPECT_EQ(1u, description->RefEntityCount());
}

TEST_F(LODEntityTest, RecycleTakesTheRecordsOutOfTheRenderSystem) {
    auto lodDescription = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate({1, 1}));
    auto simpleDescription = InstancePrefabManager::Instance().GetInstancePrefab(SimpleTemplate(2));
    LODEntity* tree = Make(lodDescription);
    auto* rock = SimpleEntity::Create(simpleDescription, Platform::Matrix4x4::Translate({0, 0, 5}), nullptr, nullptr);
    system.AddEntity(rock);
    // The rock is in no tree, so the test wakes it itself.
    rock->OnAwake();
    MoveCamera({0, 1, -DistanceFor(0)});
    tree->SetVisible(true);
    rock->SetVisible(true);
    // One sub-mesh of the tree's level 0 and two parts of the rock.
    EXPECT_EQ(3u, RenderSystem::Instance().BatchCount());
    EXPECT_EQ(1, simpleDescription->GetRender(0)->RefCount());

    rock->Hide();
    EXPECT_EQ(1u, RenderSystem::Instance().BatchCount());
    rock->Show();
    EXPECT_EQ(3u, RenderSystem::Instance().BatchCount());
    // Both are recycled while still shown, so Recycle itself has to remove their records and give
    // back the references.
    rock->Recycle();
    tree->Recycle();
    // Only the tree was in this list, and it has already been recycled.
    made.clear();
    EXPECT_EQ(0u, RenderSystem::Instance().BatchCount());
    EXPECT_EQ(0, simpleDescription->GetRender(0)->RefCount());
    EXPECT_EQ(0u, simpleDescription->RefEntityCount());
    EXPECT_EQ(0u, lodDescription->RefEntityCount());
}

} // namespace
} // namespace Foliage
