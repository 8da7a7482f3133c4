// Deferred activation, layers, visibility, forward pointing, parenting and copied placements.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app-core/helpers/ObjectExt.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/RectTransform.h"

namespace {

using OrbCore::ObjectExt;
using Platform::SceneObject;
using Platform::Vector3;

class ObjectExtTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
    Platform::Engine engine{Platform::EngineOptions{}};
};

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// On enable, deactivates another object through the deferral.
class DeactivatesOnEnable : public Platform::Behaviour {
public:
    explicit DeactivatesOnEnable(std::shared_ptr<SceneObject> other) : m_other(std::move(other)) {}
    void OnEnable() override { ObjectExt::SetActiveDelay(m_other, false); }

private:
    std::shared_ptr<SceneObject> m_other;
};

TEST_F(ObjectExtTest, DeferredActivationAppliesTheLastWantedStateAtLateUpdate) {
    auto a = SceneObject::Create("a");
    auto b = SceneObject::Create("b");
    ObjectExt::SetActiveDelay(a, false); // deferral off: at once
    EXPECT_FALSE(a->ActiveSelf());
    a->SetActive(true);

    ObjectExt::StartDelayActive();
    ObjectExt::SetActiveDelay(a, false);
    ObjectExt::SetActiveDelay(a, true); // the last call wins
    ObjectExt::SetActiveDelay(b, false);
    EXPECT_TRUE(b->ActiveSelf());
    ObjectExt::LateUpdate();
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());

    // A record made while the records are applied waits for the next LateUpdate; a destroyed object is passed.
    auto c = SceneObject::Create("c");
    b->AddComponent<DeactivatesOnEnable>(c);
    auto gone = SceneObject::Create("gone");
    ObjectExt::SetActiveDelay(gone, false);
    Platform::Object::DestroyImmediate(gone);
    ObjectExt::SetActiveDelay(b, true);
    ObjectExt::LateUpdate();
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_TRUE(c->ActiveSelf());
    ObjectExt::LateUpdate();
    EXPECT_FALSE(c->ActiveSelf());

    // Stopping drops what was recorded.
    ObjectExt::SetActiveDelay(a, false);
    ObjectExt::StopDelayActive();
    ObjectExt::LateUpdate();
    EXPECT_TRUE(a->ActiveSelf());
}

TEST_F(ObjectExtTest, LayersAndVisibilityReachTheChildren) {
    auto root = SceneObject::Create("root");
    auto child = SceneObject::Create("child");
    auto grandchild = SceneObject::Create("grandchild");
    child->GetTransform()->SetParent(root->GetTransform());
    grandchild->GetTransform()->SetParent(child->GetTransform());
    ObjectExt::SetLayerRecursively(root, 5);
    for (const auto& o : {root, child, grandchild})
        EXPECT_EQ(o->GetLayer(), 5) << o->GetName();

    auto r0 = root->AddComponent<Platform::MeshRenderer>();
    auto r1 = grandchild->AddComponent<Platform::LineRenderer>();
    ObjectExt::SetVisible(root, false);
    EXPECT_FALSE(r0->IsEnabled());
    EXPECT_FALSE(r1->IsEnabled());
    ObjectExt::SetVisible(child, true);
    EXPECT_FALSE(r0->IsEnabled());
    EXPECT_TRUE(r1->IsEnabled());
    ObjectExt::SetVisible(nullptr, true);

    ObjectExt::SetPositions(r1, {1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(r1->GetPositions(), (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));
}

TEST_F(ObjectExtTest, ForwardPointsAlongTheDirectionAndIgnoresTinyOnes) {
    auto t = SceneObject::Create("t")->GetTransform();
    const Vector3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 3, 0}, {0, -1, 0}, {1, 2, -3}, {-0.2f, 0, 5}};
    for (Vector3 d : directions) {
        ObjectExt::forwardS(t, d);
        SCOPED_TRACE(std::to_string(d.x) + "," + std::to_string(d.y) + "," + std::to_string(d.z));
        ExpectNear(t->GetRotation() * Vector3{0, 0, 1}, d * (1 / d.Magnitude()));
        if (std::fabs(d.y) < 1e-3f) // a level direction keeps the transform upright
            ExpectNear(t->GetRotation() * Vector3{0, 1, 0}, {0, 1, 0});
    }
    const auto before = t->GetRotation();
    ObjectExt::forwardS(t, {1e-6f, 0, 0});
    EXPECT_EQ(t->GetRotation(), before);
    ObjectExt::forwardS(nullptr, {1, 0, 0});
}

TEST_F(ObjectExtTest, AttachAndCopyPlacements) {
    auto parent = SceneObject::Create("parent")->GetTransform();
    parent->SetPosition({10, 0, 0});
    auto child = SceneObject::Create("child")->GetTransform();
    child->SetLocalPosition({1, 1, 1});
    child->SetLocalScale({2, 2, 2});
    ObjectExt::Attach(child, parent);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetLocalPosition(), Vector3::Zero());
    EXPECT_EQ(child->GetLocalScale(), Vector3::One());
    ExpectNear(child->GetPosition(), {10, 0, 0});

    auto model = SceneObject::Create("model")->GetTransform();
    model->SetLocalPosition({0, 4, 0});
    model->SetLocalScale({3, 3, 3});
    model->SetLocalRotation(Platform::Quaternion::AngleAxis(90, {0, 1, 0}));
    ObjectExt::Attach(child, parent, model);
    EXPECT_EQ(child->GetLocalPosition(), model->GetLocalPosition());
    EXPECT_EQ(child->GetLocalScale(), model->GetLocalScale());
    EXPECT_EQ(child->GetLocalRotation(), model->GetLocalRotation());
    ObjectExt::RestTranform(child);
    EXPECT_EQ(child->GetLocalRotation(), Platform::Quaternion::Identity());

    ObjectExt::CopyTargetTransform(child, model);
    ExpectNear(child->GetPosition(), {0, 4, 0});
    EXPECT_EQ(child->GetLocalScale(), model->GetLocalScale());
}

TEST_F(ObjectExtTest, CopiedLayoutRectanglesMatchTheTarget) {
    auto canvas = SceneObject::Create<Platform::RectTransform>("canvas");
    auto canvasRect = std::static_pointer_cast<Platform::RectTransform>(canvas->GetTransform());
    canvasRect->SetSize(800, 600);
    auto makeRect = [&](const char* name) {
        auto o = SceneObject::Create<Platform::RectTransform>(name);
        o->GetTransform()->SetParent(canvasRect, false);
        return std::static_pointer_cast<Platform::RectTransform>(o->GetTransform());
    };
    auto target = makeRect("target");
    target->SetAnchorMin({0.1f, 0.2f});
    target->SetAnchorMax({0.9f, 0.7f});
    target->SetPivot({0, 1});
    target->SetSizeDelta({-20, 30});
    target->SetAnchoredPosition3D({15, -5, 2});
    auto self = makeRect("self");
    ObjectExt::CopyRectTransformByTarget(self, target);
    EXPECT_EQ(self->GetAnchorMin(), target->GetAnchorMin());
    EXPECT_EQ(self->GetAnchorMax(), target->GetAnchorMax());
    EXPECT_EQ(self->GetPivot(), target->GetPivot());
    EXPECT_EQ(self->GetSizeDelta(), target->GetSizeDelta());
    EXPECT_EQ(self->GetAnchoredPosition3D(), target->GetAnchoredPosition3D());
    EXPECT_EQ(self->GetOffsetMin(), target->GetOffsetMin());
    EXPECT_EQ(self->GetOffsetMax(), target->GetOffsetMax());
}

} // namespace
