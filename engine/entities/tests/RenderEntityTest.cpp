/*
 * Checks how level and simple entities turn visibility calls into instance records in a render
 * system. Prefabs are built in memory, entities are created from them at one scaled placement, and
 * results are read mostly as record counts per mesh. The render system, command queue, clock and
 * entity pools are shared by the whole process, so what one test leaves behind can reach the next.
 * Teardown empties the first two, the fade test resets the clock itself, and the pool test
 * compares counts relative to a starting value.
 */
#include "engine/entities/LODEntity.h"

#include <gtest/gtest.h>

#include "engine/core/SceneCommandQueue.h"
#include "engine/core/Time.h"
#include "engine/instances/InstancePrefabManager.h"
#include "engine/render/DataStructPool.h"
#include "engine/render/RenderSystem.h"
#include "platform/engine/Engine.h"

namespace {

using namespace ElvoraEngine;
using Platform::Vector4;

class RenderEntityTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the engine object still exists while the
    // queue is drained. Draining follows the prefab clear so that commands queued by it are run
    // here too.
    void TearDown() override {
        InstancePrefabManager::Clear(); // the unloaded shadow part asked for its asset
        SceneCommandQueue::Instance().Drain();
        RenderSystem::Instance().Clear();
    }

    // An inline description with one part per level (and a shadow render of two parts, the second not loaded).
    template <class Prefab> std::shared_ptr<Prefab> Description(int levels) {
        auto prefab = std::make_shared<Prefab>();
        prefab->AABB = {{0, 0, 0}, {1, 1, 1}};
        for (int i = 0; i < levels; ++i) {
            auto render = std::make_shared<InstanceRender>();
            // A separate mesh object per level lets Drawn tell the levels apart. The list grows
            // with every call, so a second description in the same test starts after the first
            // one's meshes.
            meshes.push_back(std::make_shared<Platform::Mesh>("lod" + std::to_string(i)));
            render->AddInstanceRenderObj(meshes.back(), material, Platform::Matrix4x4::Identity(), 0, 0,
                                         Platform::ShadowCastingMode::On, true, Platform::LightProbeUsage::BlendProbes);
            prefab->AddInstanceRender(render);
        }
        prefab->m_ShadowInstanceRender = std::make_shared<InstanceRender>();
        // The empty part has to go in first: a visitor that stops at it then reports 0 parts, and
        // one that skips it reports 1. With the order swapped both would report 1.
        prefab->m_ShadowInstanceRender->AddInstanceRenderObj();
        prefab->m_ShadowInstanceRender->AddInstanceRenderObj(shadowMesh, material, Platform::Matrix4x4::Identity(), 0,
                                                             0, Platform::ShadowCastingMode::ShadowsOnly, false,
                                                             Platform::LightProbeUsage::Off);
        return prefab;
    }
    // Records of `mesh` in the shared render system.
    static int Drawn(const std::shared_ptr<Platform::Mesh>& mesh) {
        // Matches by mesh identity and sums over batches, since the same mesh may sit in more than
        // one.
        int n = 0;
        for (const auto& batch : RenderSystem::Instance().GetRenderBatchList())
            if (batch->m_Mesh == mesh)
                n += batch->GetInstanceCount();
        return n;
    }

    // Declared first, so it is constructed before the material and meshes and destroyed after
    // them.
    Platform::Engine engine;
    std::shared_ptr<Platform::Material> material = std::make_shared<Platform::Material>();
    std::shared_ptr<Platform::Mesh> shadowMesh = std::make_shared<Platform::Mesh>("shadow");
    std::vector<std::shared_ptr<Platform::Mesh>> meshes;
    // Three different scales, so a mixed-up axis or a wrong maximum shows in the bounds and size
    // checks.
    Platform::Matrix4x4 placement = Platform::Matrix4x4::TRS({5, 0, 0}, Platform::Quaternion::Identity(), {2, 3, 1});
};

TEST_F(RenderEntityTest, ACulledLevelEntityAddsNothingAndShowsOnlyItsLevelOnEnteringTheFrustum) {
    auto entity = LODEntity::Create(Description<InstanceLODPrefab>(3), placement, nullptr, nullptr);
    EXPECT_FLOAT_EQ(3.0f, entity->m_WorldSpaceSize); // largest scale x size 1
    EXPECT_EQ((Platform::Vector3{5, 0, 0}), entity->m_Bounds.center);
    EXPECT_EQ((Platform::Vector3{2, 3, 1}), entity->m_Bounds.extents);
    entity->OnAwake();
    // Mask 0b010 selects level 1 alone; the entity is not yet in the frustum, so the mask is only
    // remembered.
    entity->SetLODVisible(1u << 1);
    EXPECT_EQ(0, Drawn(meshes[1]));

    entity->SetVisible(true);
    EXPECT_EQ((std::vector<int>{0, 1, 0}), (std::vector<int>{Drawn(meshes[0]), Drawn(meshes[1]), Drawn(meshes[2])}));
    entity->SetLogicVisible(false);
    EXPECT_EQ(0, Drawn(meshes[1]));
    entity->Recycle();
}

TEST_F(RenderEntityTest, DuringAFadeBothLevelsAreDrawnWithOppositeVectorsAndHidingResetsTheFadeFirst) {
    auto entity = LODEntity::Create(Description<InstanceLODPrefab>(2), placement, nullptr, nullptr);
    entity->OnAwake();
    entity->SetVisible(true);
    entity->SetLODVisible(0b01);
    // Set before the fade calls because the vectors take the current time: 12.5 appears in z for
    // both levels, while x and w change sign between fading in and out.
    Time::time = 12.5f;
    entity->SetLODVisible(0b11);
    entity->SetLODSwitchFadeState(1, FadeState::kFadeIn);
    entity->SetLODSwitchFadeState(0, FadeState::kFadeOut);
    EXPECT_EQ(1, Drawn(meshes[0]));
    EXPECT_EQ(1, Drawn(meshes[1]));
    EXPECT_EQ((Vector4{1, 0, 12.5f, 0.35f}), entity->m_LODs[1]->m_RenderDatas[0]->m_FadeParam);
    EXPECT_EQ((Vector4{-1, 0, 12.5f, -0.35f}), entity->m_LODs[0]->m_RenderDatas[0]->m_FadeParam);

    entity->SetLODVisible(0b10); // the fade ended: level 0 hidden, its vector reset
    EXPECT_EQ(0, Drawn(meshes[0]));
    EXPECT_EQ(FadeState::kFadeNone, entity->m_LODs[0]->m_FadeState);
    EXPECT_EQ((Vector4{}), entity->m_LODs[0]->m_RenderDatas[0]->m_FadeParam);

    entity->RetainLOD(5); // past the last level: ignored
    entity->SetLODSwitchFadeState(5, FadeState::kFadeIn);
    // Index 5 must not be clamped to the last level, which would have set the flag on level 1.
    EXPECT_FALSE(entity->m_LODs[1]->m_Retain);
    entity->Recycle();
    // The clock is static and would otherwise carry 12.5 into later tests.
    Time::time = 0;
}

TEST_F(RenderEntityTest, ShadowPartsOfALevelEntityStopAtTheFirstUnloadedOneThoseOfASimpleEntitySkipIt) {
    auto lod = LODEntity::Create(Description<InstanceLODPrefab>(1), placement, nullptr, nullptr);
    auto simple = SimpleEntity::Create(Description<InstancePrefab>(1), placement, nullptr, nullptr);
    int lodParts = 0, simpleParts = 0;
    // Neither entity has been awakened or made visible, so visiting shadow parts must work without
    // either step.
    lod->VisitShadowParts([&](const InstanceRenderData&, const RenderData&) { ++lodParts; });
    simple->VisitShadowParts([&](const InstanceRenderData& part, const RenderData& record) {
        ++simpleParts;
        EXPECT_EQ(shadowMesh, part.m_Mesh);
        // Row 0, column 3 holds the x translation; the part's own matrix is identity, so the
        // placement's 5 comes through unchanged.
        EXPECT_EQ(5.0f, record.m_Matrix.At(0, 3));
    });
    EXPECT_EQ(0, lodParts);
    EXPECT_EQ(1, simpleParts);
    RenderSystem shadow;
    simple->Insert2Render(shadow);
    EXPECT_EQ(1u, shadow.GetRenderBatchList().size());
    EXPECT_EQ(0, Drawn(shadowMesh)) << "shadow parts never enter the shared system";
    shadow.Clear();
}

TEST_F(RenderEntityTest, ARecycledSimpleEntityGoesBackToItsPoolAndStartsLogicVisibleWhenReused) {
    auto prefab = Description<InstancePrefab>(1);
    auto lightmaps = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{300});
    auto offsets = std::make_shared<const std::vector<Vector4>>(std::vector<Vector4>{{1, 2, 3, 4}});
    auto entity = SimpleEntity::Create(prefab, placement, lightmaps, offsets);
    // An index cut to eight bits would read 300 - 256 = 44 here.
    EXPECT_EQ(300, entity->m_RenderDatas[0]->m_LightmapIndex) << "past 255: the whole index";
    entity->OnAwake();
    EXPECT_EQ(1, prefab->GetRender(0)->RefCount());
    entity->SetVisible(true);
    entity->SetLogicVisible(false);
    entity->Recycle();
    EXPECT_EQ(0, prefab->GetRender(0)->RefCount());
    // Read after Recycle and just before the return, so the difference of one comes from
    // ReturnToPool alone, whatever the pool already held.
    const std::size_t free = DataStructPool<SimpleEntity>::Instance().FreeCount();
    entity->ReturnToPool(std::move(entity));
    EXPECT_EQ(free + 1, DataStructPool<SimpleEntity>::Instance().FreeCount());

    auto reused = SimpleEntity::Create(prefab, placement, nullptr, nullptr);
    // The previous use ended logic-hidden and with lightmap index 300, so leftovers of either
    // would show in these two checks.
    EXPECT_TRUE(reused->LogicVisible());
    EXPECT_EQ(-1, reused->m_RenderDatas[0]->m_LightmapIndex) << "a pooled record keeps nothing of its last use";
    reused->OnAwake();
    reused->SetVisible(true);
    EXPECT_EQ(1, Drawn(meshes[0]));
    reused->Recycle();
    EXPECT_EQ(0, Drawn(meshes[0]));
}

} // namespace
