// Visibility items and the item table: culling reasons combine, renderers change only with the drawn state, a
// destroyed renderer makes the item collect its renderers afresh, the actor's own show and hide never undo the
// item's, and ids outside the table are ignored.
#include "world/pvs/VisibilityItemComponent.h"

#include <gtest/gtest.h>

#include "engine/entities/SceneEntity.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "world/pvs/CullingObject.h"
#include "world/pvs/PVSVisibilityItemMgr.h"

using namespace PVS;
using Platform::Renderer;

namespace {

struct Item {
    std::shared_ptr<Platform::SceneObject> root = Platform::SceneObject::Create("item");
    std::shared_ptr<Platform::SceneObject> child = Platform::SceneObject::Create("child");
    std::shared_ptr<Renderer> a, b;
    std::shared_ptr<VisibilityItemComponent> item;
    Item() {
        child->GetTransform()->SetParent(root->GetTransform());
        a = root->AddComponent<Renderer>();
        b = child->AddComponent<Renderer>();
        item = root->AddComponent<VisibilityItemComponent>();
        item->CacheRendersForCulling();
    }
    bool Drawn() const { return !a->IsRenderingOff() && !b->IsRenderingOff(); }
};

TEST(VisibilityItemComponent, ReasonsCombineAndTheItemIsDrawnOnlyWithoutAny) {
    Platform::Engine engine;
    Item it;
    ASSERT_EQ(it.item->m_CullingRenders.size(), 2u);
    it.item->SetVisible(false, CullingFlags::PVS);
    EXPECT_TRUE(it.a->IsRenderingOff() && it.b->IsRenderingOff());
    it.item->SetVisible(false, CullingFlags::HLOD);
    it.item->SetVisible(true, CullingFlags::PVS);
    EXPECT_EQ(it.item->CullingFlag(), 2u);
    EXPECT_FALSE(it.Drawn());
    it.item->SetVisible(true, CullingFlags::HLOD);
    EXPECT_TRUE(it.Drawn());
    EXPECT_TRUE(it.root->GetComponent<Renderer>()->IsEnabled()); // hidden by the switch, never disabled
}

TEST(VisibilityItemComponent, RenderersAreTouchedOnlyWhenTheDrawnStateChanges) {
    Platform::Engine engine;
    Item it;
    // A stand-in value no SetVisible would write: touching the renderer would overwrite it.
    constexpr auto kItemReason = Platform::RenderingOffReason::Visibility;
    it.a->SetRenderingOff(kItemReason, true);
    it.item->SetVisible(true, CullingFlags::PVS); // no flags before or after
    EXPECT_TRUE(it.a->IsRenderingOff(kItemReason));
    it.item->SetVisible(false, CullingFlags::HLOD);
    it.a->SetRenderingOff(kItemReason, false);
    it.item->SetVisible(false, CullingFlags::PVS); // still hidden: nothing written
    EXPECT_FALSE(it.a->IsRenderingOff(kItemReason));
}

TEST(VisibilityItemComponent, DestroyedRendererMakesTheItemRecollect) {
    Platform::Engine engine;
    Item it;
    Platform::Object::DestroyImmediate(it.a);
    auto c = it.child->AddComponent<Renderer>();
    it.item->SetVisible(false, CullingFlags::PVS);
    EXPECT_TRUE(it.b->IsRenderingOff());
    EXPECT_TRUE(c->IsRenderingOff());
    EXPECT_EQ(it.item->m_CullingRenders.size(), 2u);
    it.item->Reset();
    EXPECT_EQ(it.item->CullingFlag(), 0u);
    EXPECT_FALSE(c->IsRenderingOff());
}

// The actor's level and distance switch (the scene entity's renderer switches) and the item hide for reasons of
// their own: a renderer is drawn only while neither hides it, whichever of them wrote last.
TEST(VisibilityItemComponent, TheActorsOwnSwitchNeverUndoesTheItemsHide) {
    Platform::Engine engine;
    Item it;
    const auto actorSwitch = [&](bool hide) {
        ElvoraEngine::SceneEntity::Fun_SetRenderersVisible(
            std::make_shared<ElvoraEngine::RendererSwitches>(
                ElvoraEngine::RendererSwitches{{it.a, hide}, {it.b, hide}}),
            {});
    };
    it.item->SetVisible(false, CullingFlags::PVS); // born hidden: the cell culls it
    actorSwitch(false);                            // the actor's first show
    EXPECT_FALSE(it.Drawn());
    it.item->SetVisible(true, CullingFlags::PVS);
    EXPECT_TRUE(it.Drawn()); // both allow
    actorSwitch(true);       // culled by distance
    it.item->SetVisible(false, CullingFlags::PVS);
    it.item->SetVisible(true, CullingFlags::PVS);
    EXPECT_FALSE(it.Drawn()); // the item's show leaves the actor's hide in place
    actorSwitch(false);
    EXPECT_TRUE(it.Drawn());
}

TEST(PVSVisibilityItemMgr, IgnoresIdsOutsideTheTable) {
    Platform::Engine engine;
    auto host = Platform::SceneObject::Create("pvs");
    // Configured before it wakes, as the scene object carries it.
    host->SetActive(false);
    auto mgr = host->AddComponent<PVSVisibilityItemMgr>();
    mgr->ItemCount = 8;
    host->SetActive(true);
    ASSERT_EQ(PVSVisibilityItemMgr::Instance(), mgr.get());
    Item five, last;
    mgr->Register(5, five.item);
    mgr->Register(8, last.item); // at ItemCount: ignored
    mgr->Register(-1, last.item);
    EXPECT_EQ(mgr->ItemAt(8), nullptr);

    const std::int64_t ids[] = {(std::int64_t{1} << 32) + 5, std::int64_t{0x80000005}, 8, 9};
    mgr->HideObjects(ids, 1); // slot 5 through the low half
    EXPECT_FALSE(five.Drawn());
    mgr->ShowObjects(std::span(ids).subspan(1), 3); // bit 31 set, ItemCount, beyond: none reaches a slot
    EXPECT_FALSE(five.Drawn());
    mgr->SetVisibilityByHLOD(std::span(ids, 1), false);
    mgr->ShowObjects(ids, 1);
    EXPECT_EQ(five.item->CullingFlag(), 2u);
    mgr->UnRegister(5);
    EXPECT_EQ(mgr->ItemAt(5), nullptr);
    Platform::Object::DestroyImmediate(host);
    EXPECT_EQ(PVSVisibilityItemMgr::Instance(), nullptr);
}

TEST(PVSVisibilityItemMgr, VerifyReportsItemsUnderAnotherId) {
    Platform::Engine engine;
    Platform::LogCapture log;
    auto host = Platform::SceneObject::Create("pvs");
    host->SetActive(false);
    auto mgr = host->AddComponent<PVSVisibilityItemMgr>();
    mgr->ItemCount = 4;
    host->SetActive(true);
    Item it;
    it.item->m_ManifestId = 3;
    mgr->Register(2, it.item);
    mgr->VerifyVisibilityItems();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "wrong manifest id 2 != 3"));
    Platform::Object::DestroyImmediate(host);
}

TEST(CustomBounds, ContainsAndIntersectIncludeTheFaces) {
    const CustomBounds box({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(box.Contains({1, 1, 1}));
    EXPECT_FALSE(box.Contains({1.01f, 0, 0}));
    EXPECT_TRUE(box.Intersects({1, 1, 1}, {3, 3, 3}));
    EXPECT_FALSE(box.Intersects(CustomBounds({3.5f, 0, 0}, {2, 2, 2})));
    const CullingObject single(7, std::shared_ptr<Renderer>(), true, AABB{}, false);
    EXPECT_TRUE(single.RendersIncluded().empty());
    EXPECT_FALSE(single.NeedCulling());
    EXPECT_FALSE(CullingObject(7, nullptr, false, AABB{}).IsStatic());
}

} // namespace
