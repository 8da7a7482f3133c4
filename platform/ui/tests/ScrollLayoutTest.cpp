// The canvas update registry, the layout pass and its tracker, the scrollbar and the engine's scroll view.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"

namespace Platform {
namespace {

// Shared by all recorders so that the order of calls across different objects can be checked.
// SetUp empties it before each test.
std::vector<std::string> g_calls;

// Records its canvas and layout calls under its object's name.
class Recorder : public UIBehaviour, public ICanvasElement, public ILayoutElement, public ILayoutController {
public:
    void Rebuild(CanvasUpdate executing) override {
        g_calls.push_back(Name() + ":rebuild" + std::to_string(static_cast<int>(executing)));
        // Tries to queue itself again from inside the running update and keeps the answer, which
        // the test expects to be a refusal.
        if (reenter)
            reentered = CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(
                std::dynamic_pointer_cast<ICanvasElement>(shared_from_this()));
    }
    void LayoutComplete() override { g_calls.push_back(Name() + ":complete"); }
    void GraphicUpdateComplete() override {}
    void CalculateLayoutInputHorizontal() override { g_calls.push_back(Name() + ":inputH"); }
    void CalculateLayoutInputVertical() override { g_calls.push_back(Name() + ":inputV"); }
    float minWidth() const override { return -1; }
    float preferredWidth() const override { return -1; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return -1; }
    float preferredHeight() const override { return -1; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return -1; }
    void SetLayoutHorizontal() override { g_calls.push_back(Name() + ":setH"); }
    void SetLayoutVertical() override { g_calls.push_back(Name() + ":setV"); }

    bool reenter = false;
    // Empty means that no attempt was made, which differs from an attempt that was refused.
    std::optional<bool> reentered;

private:
    std::string Name() const { return GetSceneObject()->GetName(); }
};

class ScrollLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        g_calls.clear();
        // Held in an optional so that it can be made after FreshProcess and, in TearDown, ended
        // before the second call; a plain member would be built before SetUp runs.
        engine.emplace(EngineOptions{});
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    static std::shared_ptr<SceneObject> Rect(const std::string& name, const std::shared_ptr<SceneObject>& parent) {
        auto o = SceneObject::Create<RectTransform>(name);
        if (parent)
            o->GetTransform()->SetParent(parent->GetTransform(), false);
        return o;
    }
    // Null when the object has a plain transform, so use it only on objects made by Rect above.
    static std::shared_ptr<RectTransform> RectOf(const std::shared_ptr<SceneObject>& o) {
        return std::dynamic_pointer_cast<RectTransform>(o->GetTransform());
    }
    std::optional<Engine> engine;
};

TEST_F(ScrollLayoutTest, OneCanvasUpdateRunsThePhasesInOrderOncePerElementAndRefusesReentry) {
    auto root = Rect("Root", nullptr);
    auto child = Rect("Child", root);
    auto element = root->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    element->reenter = true;
    auto shared = std::dynamic_pointer_cast<ICanvasElement>(element);
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(shared));
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(shared));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(root));
    // Registering the same element twice succeeds both times but queues it once, and the layout
    // mark does not raise the count either.
    EXPECT_EQ(CanvasUpdateRegistry::QueuedElementCount(), 1);
    engine->Step(0.1f);
    // Child never registered as a canvas element, so its calls come from the layout pass alone.
    // That pass collects inputs from the children up and applies them from the parent down, and
    // finishes the horizontal axis before it starts the vertical, so heights can depend on final
    // widths.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Root:rebuild0", "Root:rebuild1", "Child:inputH", "Root:inputH",
                                                 "Root:setH", "Child:setH", "Child:inputV", "Root:inputV", "Root:setV",
                                                 "Child:setV", "Root:rebuild2", "Root:complete"}));
    EXPECT_EQ(element->reentered, std::optional<bool>(false));
    // The refused attempts left nothing behind, so the next frame does not rebuild the element
    // again.
    EXPECT_EQ(CanvasUpdateRegistry::QueuedElementCount(), 0);

    g_calls.clear();
    element->reenter = false;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(shared);
    // Removed before any update ran, so even a forced update makes no call on it.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(element.get());
    CanvasUpdateRegistry::ForceCanvasUpdate();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ScrollLayoutTest, TrackerMarksAndReleasesDrivenRectangles) {
    auto o = Rect("Driven", nullptr);
    DrivenRectTransformTracker tracker;
    int driver = 0;
    tracker.Add(reinterpret_cast<const Object*>(&driver), RectOf(o), DrivenTransformProperties::SizeDeltaX);
    tracker.Add(reinterpret_cast<const Object*>(&driver), RectOf(o), DrivenTransformProperties::AnchorMinY);
    // Two entries for the same rectangle add up: the flags are combined, and the second does not
    // replace the first.
    EXPECT_EQ(RectOf(o)->DrivenProperties(),
              DrivenTransformProperties::SizeDeltaX | DrivenTransformProperties::AnchorMinY);
    tracker.Clear();
    EXPECT_EQ(RectOf(o)->DrivenProperties(), DrivenTransformProperties::None);
    EXPECT_EQ(RectOf(o)->DrivenByObject(), nullptr);
}

TEST_F(ScrollLayoutTest, ScrollbarClampsAndNotifiesOnlyOnChange) {
    auto bar = Rect("Bar", nullptr)->AddComponent<Scrollbar>();
    std::vector<float> seen;
    bar->onValueChanged().AddListener([&](float v) { seen.push_back(v); });
    bar->SetValue(1.5f);
    bar->SetValue(1);
    bar->SetValueWithoutNotify(0.25f);
    bar->SetSize(-1);
    // 1.5 is clamped to 1 and reported as 1. Setting 1 again changes nothing, and the silent
    // setter stores 0.25 without a report, so only one entry is seen.
    EXPECT_EQ(seen, (std::vector<float>{1}));
    EXPECT_EQ(bar->Value(), 0.25f);
    EXPECT_EQ(bar->Size(), 0);
}

TEST_F(ScrollLayoutTest, EngineScrollViewCoastsSpringsBackAndReportsItsPosition) {
    auto area = Rect("Scroll", nullptr);
    RectOf(area)->SetSize({400, 600});
    auto content = Rect("Content", area);
    RectOf(content)->SetSize({400, 2000});
    RectOf(content)->SetPivot({0.5f, 1});
    // With the pivot at the content's top edge, y 300 lines that edge up with the top of the
    // 600-high area, which is normalized position 1.
    RectOf(content)->SetAnchoredPosition({0, 300});
    auto scroll = area->AddComponent<ScrollRect>();
    scroll->SetContent(RectOf(content));
    std::vector<Vector2> reports;
    scroll->onValueChanged().AddListener([&](Vector2 p) { reports.push_back(p); });
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0);
    // The content can travel 2000 - 600 = 1400, so the bottom, normalized position 0, is at 300 +
    // 1400 = 1700.
    EXPECT_FLOAT_EQ(RectOf(content)->GetAnchoredPosition().y, 1700);
    scroll->SetVelocity({0, 500}); // into the bottom edge: it springs back
    // Two seconds of frames, enough for the content to overshoot the edge and settle back on it
    // within the tolerance.
    engine->RunFrames(120, 1.0f / 60);
    EXPECT_NEAR(RectOf(content)->GetAnchoredPosition().y, 1700, 0.05f);
    ASSERT_FALSE(reports.empty());
    EXPECT_NEAR(reports.back().y, 0, 1e-3);
    // Without a camera the point is already in screen space, so only z is dropped.
    EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(nullptr, {3, 4, 5}), (Vector2{3, 4}));
}

TEST(MathfTest, SmoothDampNeverPassesItsTarget) {
    float velocity = 0, x = 0;
    for (int i = 0; i < 200; ++i) {
        // The velocity is passed by reference and carries the motion from one call to the next, so
        // it must be kept between steps and not shared with another value.
        x = Mathf::SmoothDamp(x, 10, velocity, 0.1f, 1.0f / 30);
        ASSERT_LE(x, 10);
    }
    EXPECT_NEAR(x, 10, 1e-3);
    float v = 50; // a push past the target lands on it
    // At speed 50 a step of one second would carry 9.99 far past 10. The result is set to the
    // target and the velocity to zero, so the next step does not move on.
    EXPECT_EQ(Mathf::SmoothDamp(9.99f, 10, v, 0.1f, 1), 10);
    EXPECT_EQ(v, 0);
}

} // namespace
} // namespace Platform
