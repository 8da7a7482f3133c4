/*
 * Exercises the child lookup, name building, rectangle geometry and button click helpers on small
 * scene trees whose expected values can be worked out by hand. Each test declares its engine
 * before any scene object, so the engine is destroyed after the test's own pointers. Child builds
 * the trees from the top down, and Rect reaches the rectangle side of the same objects. Several
 * tests change a tree between two expectations, so the order of statements inside a test matters.
 */
#include <gtest/gtest.h>

#include <array>

#include "client/uikit/TransformExtension.h"
#include "client/uikit/UStaticFuncs.h"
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

// A null parent leaves the new object without one, which is how the tests make the top of a tree.
// Creating it with RectTransform is what lets Rect work on the result.
std::shared_ptr<SceneObject> Child(const std::string& name, const std::shared_ptr<SceneObject>& parent) {
    auto o = SceneObject::Create<RectTransform>(name);
    if (parent)
        o->GetTransform()->SetParent(parent->GetTransform(), false);
    return o;
}

// The cast gives null for an object with a plain transform. The tests dereference the result
// unchecked because they pass only objects made by Child.
std::shared_ptr<RectTransform> Rect(const std::shared_ptr<SceneObject>& o) {
    return std::dynamic_pointer_cast<RectTransform>(o->GetTransform());
}

TEST(UStaticFuncsTest, FindChildPrefersADirectChildOverADeeperOne) {
    Platform::Engine engine;
    auto root = Child("Root", nullptr);
    auto a = Child("A", root);
    auto deep = Child("Text", a);
    EXPECT_EQ(UStaticFuncs::FindChild(root->GetTransform(), "Text"), deep->GetTransform());
    // Added after A, so a purely depth-first search would still meet A's "Text" first. The changed
    // answer shows that direct children are looked at before any deeper level.
    auto direct = Child("Text", root);
    EXPECT_EQ(UStaticFuncs::FindChild(root->GetTransform(), "Text"), direct->GetTransform());
    EXPECT_EQ(UStaticFuncs::FindChild(root->GetTransform(), "text"), nullptr) << "case matters";
    EXPECT_EQ(UStaticFuncs::FindChild(nullptr, "Text"), nullptr);
    // Renamed after earlier lookups, so a search relying on names remembered from those calls
    // would fail here.
    a->SetName("Renamed");
    EXPECT_EQ(UStaticFuncs::FindChild(root->GetTransform(), "Renamed"), a->GetTransform())
        << "the object's current name";
}

// The name is the prefix, then the names from the child upwards joined with underscores, with the
// given root included. From C, root B gives "C_B" and root A gives "C_B_A".
TEST(TransformExtensionTest, ChildOnlyNameWalksUpToTheRootOrTheTop) {
    Platform::Engine engine;
    auto a = Child("A", nullptr);
    auto b = Child("B", a);
    auto c = Child("C", b);
    EXPECT_EQ(TransformExtension::GetChildOnlyName(a->GetTransform(), c, "p"), "pC_B_A");
    EXPECT_EQ(TransformExtension::GetChildOnlyName(b->GetTransform(), c, ""), "C_B");
    // X is not above C, so the upward walk never meets it and ends at A, the top. A null root ends
    // the same way.
    auto stranger = Child("X", nullptr);
    EXPECT_EQ(TransformExtension::GetChildOnlyName(stranger->GetTransform(), c, ""), "C_B_A");
    EXPECT_EQ(TransformExtension::GetChildOnlyName(nullptr, c->GetTransform(), "md_"), "md_C_B_A");
}

// Two nested canvases of different widths, 2400 and 500, make it visible which one a result was
// computed from.
TEST(TransformExtensionTest, RootRectAndRealSizeFollowTheRootCanvas) {
    Platform::Engine engine;
    auto top = Child("Top", nullptr);
    Rect(top)->SetSize(2400, 1080);
    top->AddComponent<Platform::Canvas>();
    auto inner = Child("Inner", top);
    inner->AddComponent<Platform::Canvas>();
    Rect(inner)->SetSize(500, 500);
    auto leaf = Child("Leaf", inner);
    EXPECT_EQ(TransformExtension::GetRootRectTransform(leaf->GetTransform()), Rect(top));
    // Top carries a canvas itself and still gives null: an object without a parent does not count
    // as its own root.
    EXPECT_EQ(TransformExtension::GetRootRectTransform(top->GetTransform()), nullptr) << "no parent";
    auto loose = Child("Loose", Child("Plain", nullptr));
    EXPECT_EQ(TransformExtension::GetRootRectTransform(loose->GetTransform()), nullptr) << "no canvas";

    Rect(leaf)->SetSize(100, 40);
    EXPECT_EQ(TransformExtension::GetRealSize(Rect(leaf)), (Platform::Vector2{100, 40})) << "no stretch";
    // The anchors span the full width but meet at 0.5 in height. The width is therefore 500 - 20 =
    // 480, from the parent, while the height is just the size delta of 40.
    Rect(leaf)->SetAnchorMin({0, 0.5f});
    Rect(leaf)->SetAnchorMax({1, 0.5f});
    Rect(leaf)->SetSizeDelta({-20, 40});
    EXPECT_EQ(Rect(leaf)->GetSize(), (Platform::Vector2{480, 40})) << "the anchors take the parent's width";
    // The expected width is 2400 - 20 = 2380: the size delta is added to the root canvas's width,
    // and Inner's 500 plays no part. The unstretched height stays 40.
    EXPECT_EQ(TransformExtension::GetRealSize(Rect(leaf)), (Platform::Vector2{2380, 40}))
        << "plus the root canvas's width on the stretched axis";
    // With both axes stretched there is no canvas width or height to add to, and the expected
    // answer is the default vector, not the laid-out size.
    Rect(loose)->SetAnchorMin({0, 0});
    Rect(loose)->SetAnchorMax({1, 1});
    EXPECT_EQ(TransformExtension::GetRealSize(Rect(loose)), (Platform::Vector2{})) << "stretched, no root canvas";
}

// Compares each component within 0.001, because points that went through scaling and back may
// differ by float rounding.
void ExpectNear(Platform::Vector3 a, Platform::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// The parent is moved and scaled by 2, so a correction worked out in world units instead of the
// parent's units would shift the corners. For example, moving the pivot of an 80 by 40 panel from
// (0.5, 0.5) to (0, 1) calls for a shift of (-40, 20) in the parent's units, which is (-80, 40) in
// the world.
TEST(TransformExtensionTest, PivotChangesKeepTheRectangleInPlace) {
    Platform::Engine engine;
    auto parent = Child("Parent", nullptr);
    parent->GetTransform()->SetLocalPosition({100, 50, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 1});
    auto panel = Child("Panel", parent);
    Rect(panel)->SetSize(80, 40);
    Rect(panel)->SetAnchoredPosition3D({10, 20, 5});
    std::array<Platform::Vector3, 4> before, after;
    Rect(panel)->GetWorldCorners(before);
    TransformExtension::SetPivotKeepPos(Rect(panel), 0, 1);
    EXPECT_EQ(Rect(panel)->GetPivot(), (Platform::Vector2{0, 1}));
    Rect(panel)->GetWorldCorners(after);
    for (int i = 0; i < 4; ++i)
        ExpectNear(after[i], before[i]);
    EXPECT_NE(Rect(panel)->GetAnchoredPosition(), (Platform::Vector2{10, 20})) << "the position made up for it";
    // Taken after the first pivot change and compared exactly, so repeated calls with the same
    // pivot may not add even a rounding error.
    auto position = Rect(panel)->GetAnchoredPosition();
    TransformExtension::SetPivotKeepPos(Rect(panel), 0, 1); // same pivot: nothing moves
    EXPECT_EQ(Rect(panel)->GetAnchoredPosition(), position);

    // With true, the expected point is world corner 0 brought back into the parent's space. With
    // false, it is worked out from the anchored position: pivot x is 0, so x stays, and y drops by
    // the full height.
    ExpectNear(TransformExtension::GetRectReferenceCorner(Rect(panel), true),
               parent->GetTransform()->InverseTransformPoint(after[0]));
    ExpectNear(TransformExtension::GetRectReferenceCorner(Rect(panel), false),
               {position.x, position.y - 40, 5}); // pivot (0, 1): the minimum corner is 40 below
}

TEST(TransformExtensionTest, NormalizeFillsTheParentAndOffsetsResetOnlyWhenStretched) {
    Platform::Engine engine;
    auto parent = Child("Parent", nullptr);
    Rect(parent)->SetSize(300, 200);
    auto panel = Child("Panel", parent);
    // The size and position start away from their normalized values, so every property checked
    // below has to be written by the call or follow from it.
    Rect(panel)->SetSize(80, 40);
    Rect(panel)->SetAnchoredPosition({7, 9});
    TransformExtension::NormalizeRectTransform(Rect(panel));
    EXPECT_EQ(Rect(panel)->GetAnchorMin(), (Platform::Vector2{0, 0}));
    EXPECT_EQ(Rect(panel)->GetAnchorMax(), (Platform::Vector2{1, 1}));
    EXPECT_EQ(Rect(panel)->GetSizeDelta(), (Platform::Vector2{0, 0}));
    EXPECT_EQ(Rect(panel)->GetSize(), (Platform::Vector2{300, 200}));
    EXPECT_EQ(Rect(panel)->GetAnchoredPosition(), (Platform::Vector2{0, 0}));

    // Insets of 10 at the left and right and 5 at the top and bottom leave 300 - 20 = 280 by 200 -
    // 10 = 190.
    Rect(panel)->SetOffsetMin({10, 5});
    Rect(panel)->SetOffsetMax({-10, -5});
    EXPECT_EQ(Rect(panel)->GetSize(), (Platform::Vector2{280, 190}));
    TransformExtension::ResetOffset(Rect(panel));
    EXPECT_EQ(Rect(panel)->GetOffsetMin(), (Platform::Vector2{0, 0}));
    EXPECT_EQ(Rect(panel)->GetOffsetMax(), (Platform::Vector2{0, 0}));
    EXPECT_EQ(Rect(panel)->GetSize(), (Platform::Vector2{300, 200}));

    // No size is set here, so 100 by 100 is what a new rectangle starts with. Zero offsets on
    // anchors that coincide would collapse it to nothing and lose the position (3, 4), hence the
    // exception for unstretched rectangles.
    auto fixed = Child("Fixed", parent);
    Rect(fixed)->SetAnchoredPosition({3, 4});
    TransformExtension::ResetOffset(Rect(fixed)); // centre anchors: left alone
    EXPECT_EQ(Rect(fixed)->GetSize(), (Platform::Vector2{100, 100}));
    EXPECT_EQ(Rect(fixed)->GetAnchoredPosition(), (Platform::Vector2{3, 4}));
}

// Unlike UStaticFuncs::FindChild, this search finishes A's whole subtree before it looks at Root's
// next child, so the deeper "Target" wins over the direct one. It also returns the object, not its
// transform.
TEST(TransformExtensionTest, FindChildByNameTestsEachChildBeforeItsChildrenAndScreenSize) {
    Platform::Engine engine;
    auto root = Child("Root", nullptr);
    auto a = Child("A", root);
    auto deep = Child("Target", a);
    auto later = Child("Target", root);
    EXPECT_EQ(TransformExtension::FindChildByName(root->GetTransform(), "Target"), deep) << "depth first";
    EXPECT_EQ(TransformExtension::FindChildByName(root->GetTransform(), "Root"), nullptr) << "not itself";
    EXPECT_EQ(TransformExtension::FindChildByName(root->GetTransform(), "target"), nullptr);
    EXPECT_EQ(TransformExtension::FindChildByName(a->GetTransform(), "Target"), deep);
    (void)later;

    // The root factor 1.5 turns 200 by 100 into 300 by 150. Using the inner canvas would give 1800
    // by 900, so a wrong choice cannot pass unnoticed. Without a canvas the size comes back
    // unscaled.
    root->AddComponent<Platform::Canvas>()->SetScaleFactor(1.5f);
    auto inner = Child("Inner", a);
    inner->AddComponent<Platform::Canvas>()->SetScaleFactor(9); // only the root canvas counts
    auto image = Child("Image", inner);
    Rect(image)->SetSize(200, 100);
    EXPECT_EQ(TransformExtension::GetScreenSpaceSize(Rect(image)), (Platform::Vector2{300, 150}));
    EXPECT_EQ(TransformExtension::GetScreenSpaceSize(Rect(Child("Loose", nullptr))), (Platform::Vector2{100, 100}));
}

// A button that counts the submits it receives.
class CountingButton : public Platform::Selectable, public Platform::ISubmitHandler {
public:
    // A count, unlike a flag, tells one submit from two.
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
    // A frame is run before the new event system is expected to be current. The assertion after it
    // ends the test early, as the second click would prove nothing without one.
    engine.Step(0.016f);
    ASSERT_TRUE(Platform::EventSystem::Current());
    UStaticFuncs::EmitButtonClick(*button);
    // Exactly 1 also shows that the click made without an event system was dropped, not kept for
    // later delivery.
    EXPECT_EQ(button->submits, 1);
}

} // namespace
} // namespace Vorex::Shell
