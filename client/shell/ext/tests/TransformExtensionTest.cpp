/*
 * Checks the tree search, the built names and the canvas-based sizes on small hierarchies in a
 * live engine. Each test creates its own Engine before any scene object, then builds its tree with
 * the Child helper. The button test also needs an event system and one engine step before its
 * submit counts.
 */
#include <gtest/gtest.h>

#include "client/shell/ext/TransformExtension.h"
#include "client/shell/ext/UStaticFuncs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Vorex::Shell {
namespace {

using Platform::RectTransform;
using Platform::SceneObject;

// The object is created with a RectTransform so that Rect can cast its transform. A null parent
// leaves it at the top of the hierarchy.
std::shared_ptr<SceneObject> Child(const std::string& name, const std::shared_ptr<SceneObject>& parent) {
    auto o = SceneObject::Create<RectTransform>(name);
    if (parent)
        o->GetTransform()->SetParent(parent->GetTransform(), false);
    return o;
}

std::shared_ptr<RectTransform> Rect(const std::shared_ptr<SceneObject>& o) {
    return std::dynamic_pointer_cast<RectTransform>(o->GetTransform());
}

TEST(UStaticFuncsTest, FindChildPrefersADirectChildOverADeeperOne) {
    Platform::Engine engine;
    auto root = Child("Root", nullptr);
    auto a = Child("A", root);
    auto deep = Child("Text", a);
    EXPECT_EQ(UStaticFuncs::FindChild(root->GetTransform(), "Text"), deep->GetTransform());
    // This one comes after A in child order, so a plain depth-first search would still return the
    // deeper match. The new object must win because direct children are checked first.
    auto direct = Child("Text", root);
    EXPECT_EQ(UStaticFuncs::FindChild(root->GetTransform(), "Text"), direct->GetTransform());
    EXPECT_EQ(UStaticFuncs::FindChild(root->GetTransform(), "text"), nullptr) << "case matters";
    EXPECT_EQ(UStaticFuncs::FindChild(nullptr, "Text"), nullptr);
    a->SetName("Renamed");
    EXPECT_EQ(UStaticFuncs::FindChild(root->GetTransform(), "Renamed"), a->GetTransform())
        << "the object's current name";
}

TEST(TransformExtensionTest, ChildOnlyNameWalksUpToTheRootOrTheTop) {
    Platform::Engine engine;
    auto a = Child("A", nullptr);
    auto b = Child("B", a);
    auto c = Child("C", b);
    EXPECT_EQ(TransformExtension::GetChildOnlyName(a->GetTransform(), c, "p"), "pC_B_A");
    // The walk stops at B although A lies above it.
    EXPECT_EQ(TransformExtension::GetChildOnlyName(b->GetTransform(), c, ""), "C_B");
    // X is no ancestor of C, so the walk never meets its root and ends at the top of the
    // hierarchy.
    auto stranger = Child("X", nullptr);
    EXPECT_EQ(TransformExtension::GetChildOnlyName(stranger->GetTransform(), c, ""), "C_B_A");
    // A null root equals no transform in the chain, so every ancestor is named.
    EXPECT_EQ(TransformExtension::GetChildOnlyName(nullptr, c->GetTransform(), "md_"), "md_C_B_A");
}

TEST(TransformExtensionTest, RootRectAndRealSizeFollowTheRootCanvas) {
    Platform::Engine engine;
    auto top = Child("Top", nullptr);
    Rect(top)->SetSize(2400, 1080);
    top->AddComponent<Platform::Canvas>();
    // Inner has a canvas and a size of its own, so stopping at the nearest canvas would give a
    // different rectangle and width from those expected below.
    auto inner = Child("Inner", top);
    inner->AddComponent<Platform::Canvas>();
    Rect(inner)->SetSize(500, 500);
    auto leaf = Child("Leaf", inner);
    EXPECT_EQ(TransformExtension::GetRootRectTransform(leaf->GetTransform()), Rect(top));
    EXPECT_EQ(TransformExtension::GetRootRectTransform(top->GetTransform()), nullptr) << "no parent";
    auto loose = Child("Loose", Child("Plain", nullptr));
    EXPECT_EQ(TransformExtension::GetRootRectTransform(loose->GetTransform()), nullptr) << "no canvas";

    Rect(leaf)->SetSize(100, 40);
    EXPECT_EQ(TransformExtension::GetRealSize(Rect(leaf)), (Platform::Vector2{100, 40})) << "no stretch";
    // The anchors differ on x (0 to 1) and agree on y (0.5), so only the width may gain the canvas
    // size.
    Rect(leaf)->SetAnchorMin({0, 0.5f});
    Rect(leaf)->SetAnchorMax({1, 0.5f});
    Rect(leaf)->SetSizeDelta({-20, 40});
    // The engine's own size uses the direct parent, 500 - 20 = 480, while GetRealSize uses the
    // root canvas, 2400 - 20 = 2380.
    EXPECT_EQ(Rect(leaf)->GetSize(), (Platform::Vector2{480, 40})) << "the anchors take the parent's width";
    EXPECT_EQ(TransformExtension::GetRealSize(Rect(leaf)), (Platform::Vector2{2380, 40}))
        << "plus the root canvas's width on the stretched axis";
    // Stretching both axes forces the lookup of a root canvas, which Loose does not have.
    Rect(loose)->SetAnchorMin({0, 0});
    Rect(loose)->SetAnchorMax({1, 1});
    EXPECT_EQ(TransformExtension::GetRealSize(Rect(loose)), (Platform::Vector2{})) << "stretched, no root canvas";
}

// A button that counts the submits it receives.
class CountingButton : public Platform::Selectable, public Platform::ISubmitHandler {
public:
    void OnSubmit(Platform::BaseEventData&) override { ++submits; }
    int submits = 0;
};

TEST(UStaticFuncsTest, EmitButtonClickSubmitsThroughTheCurrentEventSystem) {
    Platform::Engine engine;
    auto buttonObject = Child("Button", nullptr);
    auto button = buttonObject->AddComponent<CountingButton>();
    UStaticFuncs::EmitButtonClick(*button); // no event system yet: nothing is sent
    EXPECT_EQ(button->submits, 0);
    SceneObject::Create("EventSystem")->AddComponent<Platform::EventSystem>();
    engine.Step(0.016f);
    // ASSERT ends the test here on failure, since the count below means nothing without a current
    // event system.
    ASSERT_TRUE(Platform::EventSystem::Current());
    UStaticFuncs::EmitButtonClick(*button);
    EXPECT_EQ(button->submits, 1);
}

} // namespace
} // namespace Vorex::Shell
