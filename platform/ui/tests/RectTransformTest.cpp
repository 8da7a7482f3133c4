/*
 * Checks one rectangle's world corners against hand-computed values as its parent moves and
 * scales, then that a copy of the object keeps its rectangle data and that a negative size is
 * refused.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"

using namespace Platform;

TEST(RectTransformTest, WorldCornersFromPositionPivotSizeAndParents) {
    Engine engine;
    auto canvas = SceneObject::Create<RectTransform>("Canvas");
    auto canvasRect = std::dynamic_pointer_cast<RectTransform>(canvas->GetTransform());
    ASSERT_NE(canvasRect, nullptr);
    canvasRect->SetLocalPosition({500, 300, 0});

    auto button = SceneObject::Create<RectTransform>("Button");
    auto rect = button->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    rect->SetParent(canvasRect, false);
    rect->SetAnchoredPosition({10, 20});
    rect->SetSize(200, 50);
    rect->SetPivot({0, 1}); // top-left pivot

    std::array<Vector3, 4> corners;
    rect->GetWorldCorners(corners);
    // The pivot sits at (500 + 10, 300 + 20) = (510, 320). As the top-left corner, it has the
    // rectangle reaching 200 to the right and 50 down, hence x 510..710 and y 270..320.
    EXPECT_EQ(corners[0], (Vector3{510, 270, 0})); // bottom-left
    EXPECT_EQ(corners[1], (Vector3{510, 320, 0})); // top-left
    EXPECT_EQ(corners[2], (Vector3{710, 320, 0})); // top-right
    EXPECT_EQ(corners[3], (Vector3{710, 270, 0})); // bottom-right

    canvasRect->SetLocalScale({2, 2, 1});
    rect->GetWorldCorners(corners);
    // The parent's scale doubles both offset and size: the pivot moves to (520, 340) and the
    // rectangle becomes 400 x 100.
    EXPECT_EQ(corners[0], (Vector3{520, 240, 0}));
    EXPECT_EQ(corners[2], (Vector3{920, 340, 0}));

    auto copy = Object::Instantiate(button);
    auto copiedRect = std::dynamic_pointer_cast<RectTransform>(copy->GetTransform());
    ASSERT_NE(copiedRect, nullptr) << "the copy keeps the transform kind";
    EXPECT_EQ(copiedRect->GetSize(), (Vector2{200, 50}));
    EXPECT_EQ(copiedRect->GetPivot(), (Vector2{0, 1}));
    EXPECT_THROW(rect->SetSize(-1, 5), std::invalid_argument);
}
