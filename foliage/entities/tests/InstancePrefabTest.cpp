/*
 * Turns template objects into render descriptions and follows the asset traffic between those
 * descriptions, the entity system and the game side. Retaining a level whose assets are absent
 * queues a request, system.Update hands queued requests over, the game side fills in the assets
 * and replies, and a further Update applies the reply. The tests depend on that order, so their
 * checks sit between the updates. All of them work on the manager and system singletons, and
 * requests leave the system only after SetSupportNullRender(true).
 */
#include "foliage/entities/InstancePrefab.h"

#include <gtest/gtest.h>

#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/tests/EntityFixture.h"
#include "platform/log/Log.h"

namespace Foliage {
namespace {

using Platform::ShadowCastingMode;
using State = InstanceRender::eDataState;

class InstancePrefabTest : public EntityFixture {
protected:
    InstancePrefabManager& manager = InstancePrefabManager::Instance();
    EntitySystem& system = EntitySystem::Instance();
};

TEST_F(InstancePrefabTest, LevelGroupGivesOnePartPerSubMeshWithTheRendererSettings) {
    // Each number is the sub-mesh count of one level, so this template has two levels with 2 and 1
    // parts.
    auto tree = LODTemplate({2, 1});
    // The root is moved and turned first, so that the checks after the call can tell a reset
    // transform from one that was never changed.
    tree->GetTransform()->SetPosition({50, 3, -7});
    tree->GetTransform()->SetRotation(Platform::Quaternion::AngleAxis(40, {0, 1, 0}));
    auto lod1 = tree->GetTransform()->Find("lod1");
    // This lift of 2 is local to the root, so it survives the root's reset and shows up as the y
    // translation of part1 below.
    lod1->SetLocalPosition({0, 2, 0});
    auto renderer1 = lod1->GetSceneObject()->GetComponent<Platform::MeshRenderer>();
    renderer1->SetShadowCastingMode(ShadowCastingMode::TwoSided);
    renderer1->SetReceiveShadows(false);
    renderer1->SetLightProbeUsage(Platform::LightProbeUsage::Off);
    tree->SetLayer(5);

    auto description = manager.GetInstancePrefab(tree);
    ASSERT_TRUE(description->HasLevels());
    // Moved to the origin with no rotation, the template itself changed.
    EXPECT_EQ((Platform::Vector3{0, 0, 0}), tree->GetTransform()->GetPosition());
    EXPECT_EQ(Platform::Quaternion::Identity(), tree->GetTransform()->GetRotation());

    // The cast is valid only for a description with levels, which is why HasLevels is asserted and
    // not just expected above.
    const auto& lodPrefab = static_cast<const InstanceLODPrefab&>(*description);
    EXPECT_FLOAT_EQ(10, lodPrefab.m_Size);
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f}), lodPrefab.m_ScreenRelativeTransitionHeight);
    ASSERT_EQ(2, description->GetRenderCount());
    ASSERT_EQ(2, description->GetRender(0)->GetRenderDataCount());
    ASSERT_EQ(1, description->GetRender(1)->GetRenderDataCount());
    const auto mesh0 = tree->GetTransform()->Find("lod0")->GetSceneObject()->GetComponent<Platform::MeshFilter>();
    // Both parts of level 0 share one mesh and differ in material and sub-mesh index. The layer
    // set on the root reaches each of them.
    for (int s = 0; s < 2; ++s) {
        const auto part = description->GetRenderAsset(0, s);
        EXPECT_EQ(mesh0->GetSharedMesh(), part.m_Mesh);
        EXPECT_EQ("lod0-mat" + std::to_string(s), part.m_Material->GetName());
        EXPECT_TRUE(part.m_Material->GetEnableInstancing());
        EXPECT_EQ(s, part.m_SubMeshIndex);
        EXPECT_EQ(5, part.m_InstancedLayer);
        EXPECT_EQ(ShadowCastingMode::On, part.m_CastingMode);
    }
    const auto part1 = description->GetRenderAsset(1, 0);
    EXPECT_EQ(ShadowCastingMode::TwoSided, part1.m_CastingMode);
    EXPECT_FALSE(part1.m_ReceiveShadows);
    EXPECT_EQ(Platform::LightProbeUsage::Off, part1.m_LightProbe);
    EXPECT_FLOAT_EQ(2, part1.m_LocalToWorldMatrix.At(1, 3)); // the renderer's matrix with the root at the origin
    // Union of the renderer boxes, grown from the empty box at the origin.
    EXPECT_EQ((Platform::Vector3{0, 1, 0}), description->AABB.center);
    // Center y 1 with extent 1 spans y from 0 to 2, so the origin the box grew from lies on its
    // bottom face and does not enlarge it.
    EXPECT_EQ((Platform::Vector3{1, 1, 1}), description->AABB.extents);
    // Every part present: ready at the first query, without a request.
    EXPECT_TRUE(description->BeReadyAtIndex(0));
    EXPECT_TRUE(description->BeReadyAtIndex(1));
    EXPECT_EQ(0u, system.PendingRequestCount());
}

TEST_F(InstancePrefabTest, TemplateWithoutLevelsIsCachedAndNeverCastsShadows) {
    auto rock = SimpleTemplate(2);
    rock->GetTransform()->Find("part1")->GetSceneObject()->GetComponent<Platform::MeshRenderer>()->SetBounds(
        {{4, 1, 0}, {1, 1, 1}});
    auto description = manager.GetInstancePrefab(rock);
    EXPECT_FALSE(description->HasLevels());
    ASSERT_EQ(1, description->GetRenderCount());
    ASSERT_EQ(2, description->GetRender(0)->GetRenderDataCount());
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(ShadowCastingMode::Off, description->GetRenderAsset(0, p).m_CastingMode);
    EXPECT_FLOAT_EQ(1, description->GetRenderAsset(0, 1).m_LocalToWorldMatrix.At(0, 3));
    // The box of part1 reaches x = 4 + 1 = 5 and the union begins at x = -1, so the center is (5 -
    // 1) / 2 = 2 and the extent (5 + 1) / 2 = 3.
    EXPECT_EQ((Platform::Vector3{2, 1, 0}), description->AABB.center);
    EXPECT_EQ((Platform::Vector3{3, 1, 1}), description->AABB.extents);

    // Moved after the first call on purpose: a second conversion would put the template back at
    // the origin, while a cache hit leaves it at (9, 9, 9).
    rock->GetTransform()->SetPosition({9, 9, 9});
    EXPECT_EQ(description, manager.GetInstancePrefab(rock));
    EXPECT_EQ((Platform::Vector3{9, 9, 9}), rock->GetTransform()->GetPosition()); // the second call changes nothing
    EXPECT_EQ(1u, manager.Count());
}

TEST_F(InstancePrefabTest, TemplateWithoutRenderersGivesADescriptionWithNoParts) {
    auto empty = Platform::SceneObject::Create("empty");
    auto filterOnly = Platform::SceneObject::Create("filter-only");
    // A mesh filter without a renderer is not enough to make a part.
    filterOnly->AddComponent<Platform::MeshFilter>()->SetSharedMesh(MakeMesh("m", 1));
    system.SetSupportNullRender(true);
    for (const auto& object : {empty, filterOnly}) {
        auto description = manager.GetInstancePrefab(object);
        // One render with no data still exists, so callers can index and retain level 0 without a
        // special case.
        ASSERT_EQ(1, description->GetRenderCount()) << object->GetName();
        EXPECT_EQ(0, description->GetRender(0)->GetRenderDataCount()) << object->GetName();
        description->Retain(0);
        EXPECT_TRUE(description->BeReadyAtIndex(0)) << object->GetName();
    }
    EXPECT_EQ(0u, system.PendingRequestCount()); // nothing to draw, nothing requested
}

TEST_F(InstancePrefabTest, RequestsCollapseAndKeepTheirFirstOrder) {
    GameSide game;
    system.SetSupportNullRender(true);
    auto description = manager.GetInstancePrefab(LODTemplate({1, 1}));
    auto other = manager.GetInstancePrefab(SimpleTemplate());
    // The fourth and fifth requests repeat the first and third, so three calls remain. The load
    // flag belongs to the identity of a request: a release does not cancel a pending load of the
    // same level, and both go out in the order first made.
    system.AssetRequest(description, 1, true);
    system.AssetRequest(other, 0, true);
    system.AssetRequest(description, 1, false);
    system.AssetRequest(description, 1, true);
    system.AssetRequest(description, 1, false);
    system.Update();
    EXPECT_EQ((std::vector<GameSide::Call>{
                  {description.get(), 1, true}, {other.get(), 0, true}, {description.get(), 1, false}}),
              game.calls);
    EXPECT_EQ(0u, system.PendingRequestCount());
    // Cleared so that the next Update shows that requests already handed over are not sent again.
    game.calls.clear();
    system.Update();
    EXPECT_TRUE(game.calls.empty());

    // Many at once, each made three times: one call each, in first-made order.
    std::vector<std::shared_ptr<InstancePrefab>> many;
    std::vector<GameSide::Call> expected;
    for (int i = 0; i < 300; ++i) {
        many.push_back(std::make_shared<InstancePrefab>());
        // Level and flag repeat across the list, but each entry has its own description, so all
        // 300 requests are distinct. For i = 9 the level is 2 and the flag false.
        expected.push_back({many.back().get(), i % 7, i % 2 == 0});
    }
    // The whole series is repeated, not each request in turn, so a duplicate arrives 300 requests
    // after its first. Comparing with just the latest request would not catch it.
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int i = 0; i < 300; ++i)
            system.AssetRequest(many[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i % 7), i % 2 == 0);
    system.Update();
    EXPECT_EQ(expected, game.calls);
}

TEST_F(InstancePrefabTest, RetainOfAnEmptyLevelRequestsItAndTheLastReleaseGivesItBack) {
    GameSide game(0);
    system.SetSupportNullRender(true);
    auto description = manager.GetInstancePrefab(LODTemplate({1, 1}));
    description->GetRender(1)->Unload(false); // a template that came without its level 1 assets
    // Both calls count as holders, as RefCount shows 2 further down, yet a single load call goes
    // out.
    description->Retain(1);
    description->Retain(1);
    EXPECT_EQ(State::Loading, description->GetRender(1)->GetDataState());
    system.Update();
    ASSERT_EQ((std::vector<GameSide::Call>{{description.get(), 1, true}}), game.calls);
    game.Frame(); // loads and answers
    // Replies wait in a queue as requests do, so the level is checked for readiness only after
    // this second Update.
    system.Update();
    EXPECT_TRUE(description->BeReadyAtIndex(1));
    EXPECT_EQ(2, description->GetRender(1)->RefCount());

    // The count drops from 2 to 1. A holder is left, so the number of calls stays at 1.
    description->Release(1);
    system.Update();
    EXPECT_EQ(1u, game.calls.size());
    // The count reaches 0, which sends the release call, sets the state to Unloaded and makes the
    // part invalid.
    description->Release(1);
    system.Update();
    EXPECT_EQ((GameSide::Call{description.get(), 1, false}), game.calls.back());
    EXPECT_EQ(State::Unloaded, description->GetRender(1)->GetDataState());
    EXPECT_FALSE(description->GetRenderAsset(1, 0).IsVaild());
    EXPECT_EQ(0, game.Loaded());
}

TEST_F(InstancePrefabTest, ReplyForALevelNobodyHoldsIsReleasedAtOnce) {
    GameSide game(1);
    system.SetSupportNullRender(true);
    auto description = manager.GetInstancePrefab(SimpleTemplate());
    description->GetRender(0)->Unload(false);
    description->Retain(0);
    system.Update();
    description->Release(0); // let go while the load is under way: Loading is not Unloaded, so a release goes out
    system.Update();
    // One load and one release have gone out so far.
    ASSERT_EQ(2u, game.calls.size());
    // The game side answers an earlier load regardless (it may have started before the release reached it).
    description->GetRender(0)->SetRenderAsset(0, MakeMesh("late", 1), std::make_shared<Platform::Material>("late"));
    // The reply carries only the description and the level, so the assets have to be placed in the
    // render before it is sent.
    EntitySystem::InstancingPrefabAssetStandby(description, 0);
    // Two updates, so that a release queued while the first one handles the reply is sent as well.
    // The calls are then load, release, release.
    system.Update();
    system.Update();
    EXPECT_EQ((GameSide::Call{description.get(), 0, false}), game.calls.back());
    EXPECT_EQ(3u, game.calls.size());
    EXPECT_FALSE(description->GetRenderAsset(0, 0).IsVaild());
}

TEST_F(InstancePrefabTest, BadRepliesAreIgnoredOrRefused) {
    system.SetSupportNullRender(true);
    auto description = manager.GetInstancePrefab(LODTemplate({1, 1}));
    Platform::LogCapture log;
    EntitySystem::InstancingPrefabAssetStandby(nullptr, 0);
    EXPECT_EQ(0u, system.PendingReplyCount());
    // Two levels give the valid indices 0 and 1, so 2 is the first one past the end. It is logged
    // and not queued, while the null description above is dropped before the queue too.
    EntitySystem::InstancingPrefabAssetStandby(description, 2);
    EXPECT_EQ(0u, system.PendingReplyCount());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, EntitySystem::kBadReplyLevel));
    system.Update();
    // A refused reply must leave no reference behind, or the level could not get back to 0
    // holders.
    EXPECT_EQ(0, description->GetRender(0)->RefCount());
    EXPECT_EQ(0, description->GetRender(1)->RefCount());
}

TEST_F(InstancePrefabTest, WithoutNullRenderNothingIsReleasedAndNoRequestIsSent) {
    GameSide game;
    auto description = manager.GetInstancePrefab(SimpleTemplate());
    description->Retain(0);
    // The count returns to 0 here, but with null render off this queues no release. The single
    // pending request at the end is the load asked for below.
    description->Release(0);
    description->GetRender(0)->Unload(false);
    description->Retain(0); // asks: the request collects in the set
    system.Update();
    EXPECT_TRUE(game.calls.empty());
    // Update keeps the request in the set instead of dropping it while null render is off.
    EXPECT_EQ(1u, system.PendingRequestCount());
}

} // namespace
} // namespace Foliage
