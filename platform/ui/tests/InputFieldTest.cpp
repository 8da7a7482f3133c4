// The input field's value-change event, and a screen point placed on a rectangle's plane through a camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"

using namespace Platform;

namespace {

class InputFieldTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
    Engine engine;
};

TEST_F(InputFieldTest, RaisesValueChangedForEachRealChangeOnly) {
    auto field = SceneObject::Create("Input")->AddComponent<InputField>();
    std::vector<std::string> seen;
    field->onValueChanged.AddListener([&](const std::string& text) { seen.push_back(text); });
    field->SetText("ab");
    field->SetText("ab"); // unchanged: nothing
    // Returning a zero character refuses the input, and any other result is what gets inserted.
    // This validator drops each x and lets the rest through.
    field->AddCharacterValidator([](const std::u16string&, int, char16_t c) { return c == u'x' ? u'\0' : c; });
    field->Append("xx"); // all refused: nothing
    field->Append("cd");
    // Typed text goes to the active field, so the field must be activated before the step that
    // handles the typing.
    field->ActivateInputField();
    Input::TypeText("e");
    engine.Step(0.02f);
    // Append raises one event for the whole string, not one per character: "cd" gives "abcd"
    // without an "abc" before it.
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "abcd", "abcde"}));
}

TEST_F(InputFieldTest, AScreenPointMeetsARectanglesPlaneThroughTheCamera) {
    auto rect = std::dynamic_pointer_cast<RectTransform>(SceneObject::Create<RectTransform>("Rect")->GetTransform());
    rect->SetPosition({0, 0, 4});
    EXPECT_EQ(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect.get(), {10, 20}), (Vector3{10, 20, 4}))
        << "no camera: screen space";

    auto camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    camera->GetTransform()->SetPosition({1, 2, -6});
    const auto point = RectTransformUtility::ScreenPointToWorldPointInRectangle(rect.get(), {10, 20}, camera.get());
    ASSERT_TRUE(point);
    // The third value is the distance from the camera: from z -6 to the rectangle's plane at z 4
    // is 10.
    const auto expected = camera->ScreenToWorldPoint({10, 20, 10});
    EXPECT_NEAR(point->x, expected.x, 1e-3f);
    EXPECT_NEAR(point->y, expected.y, 1e-3f);
    EXPECT_NEAR(point->z, 4.0f, 1e-4f);

    camera->GetTransform()->SetPosition({0, 0, 10}); // the plane is behind it
    // The camera looks along +z, so from z 10 the ray never reaches the plane at z 4, and the
    // result is empty rather than a point behind the viewer.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect.get(), {10, 20}, camera.get()));
    camera->GetTransform()->SetPosition({0, 0, -6});
    rect->SetRotation(Quaternion::AngleAxis(90, {0, 1, 0})); // edge-on
    // Turned by 90 degrees about y, the plane contains the camera. The ray through the rectangle's
    // centre then runs within the plane and has no single meeting point, so aiming at the centre
    // tests exactly this case.
    const auto centre = camera->WorldToScreenPoint({0, 0, 4});
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToWorldPointInRectangle(rect.get(), {centre.x, centre.y}, camera.get()));
}

} // namespace
