/*
 * Drives CScrollRect with pointer, wheel and frame input and checks where the content ends up. It
 * covers dragging, inertia and spring, the normalized position, timed scrolling to a child, the
 * idle loop and the alpha fade. Most tests use a content 2000 high in a view of 600, so the
 * position runs from 0 at the top to 1400 at the bottom. Frames are stepped with a fixed length,
 * which lets expected positions be computed from elapsed time.
 */
#include "client/ui/scroll/CScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/ui/scroll/tests/ScrollTestSupport.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/CanvasGroup.h"

namespace Vorex::Client::UI::Testing {
namespace {

using Platform::LogLevel;
using Platform::Vector2;
using Tarsel::UI::CScrollRect;

class CScrollRectTest : public ScrollSceneTest {
protected:
    void Build(Vector2 contentSize = {400, 2000}) {
        MakeScrollArea(contentSize);
        scroll = area->AddComponent<CScrollRect>();
        scroll->SetContent(content);
        scroll->SetViewport(viewport);
        // One frame runs here so that tests start from a view that has already been updated with
        // its content.
        Frame(1.0f / 60);
    }
    // Children of the content, 200 apart from its top.
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            auto row =
                MakeRect("Row" + std::to_string(i), contentObject, {0, -200.0f * static_cast<float>(i)}, {400, 200});
            // With the pivot at the top left, the position given above is the row's top edge, so
            // bringing row i to the top of the view means a y of 200 * i.
            RectOf(row)->SetPivot({0, 1});
        }
    }
    // Grows as the content moves up; a negative value means it is pulled down past the top edge.
    float Y() const { return content->GetAnchoredPosition().y; }

    std::shared_ptr<CScrollRect> scroll;
};

// Without a scroll range there is no fraction to compute, so the reading can only be one end or
// the other.
TEST_F(CScrollRectTest, ContentSmallerThanTheViewReadsZeroOrOneByWhereItsBoxSits) {
    Build({400, 300});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0); // widened to the view itself
    content->SetAnchoredPosition({0, -50});                   // pulled down: the view's minimum lies beyond
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

// The value falls as the content moves up: 1 - 700 / 1400 = 0.5.
TEST_F(CScrollRectTest, NormalizedPositionReadsAndWritesWithATopOfOne) {
    Build();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(Y(), 700);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.5f);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(Y(), 1400);
    // 0.000005 of the 1400 range is 0.007 units.
    scroll->SetVerticalNormalizedPosition(0.000005f); // within 0.01 units: nothing moves
    EXPECT_FLOAT_EQ(Y(), 1400);
}

TEST_F(CScrollRectTest, DragFollowsThePointerAndRubberBandsPastTheEdgeThenSpringsBackWithoutOvershoot) {
    Build();
    std::vector<std::string> events;
    scroll->onBeginDrag().AddListener([&](Vector2) { events.push_back("begin"); });
    scroll->onDrag().AddListener([&](Vector2) {
        // A drag reports many steps; repeats are folded into one entry so that the order of events
        // can be compared exactly.
        if (events.empty() || events.back() != "drag")
            events.push_back("drag");
    });
    scroll->onEndDrag().AddListener([&](Vector2) { events.push_back("end"); });
    int changes = 0;
    scroll->onValueChanged().AddListener([&](Vector2) { ++changes; });

    // The last argument keeps the pointer down, which is why the event list below has two begins
    // but a single end.
    Drag(kCentre, {0, 150}, 3, 1.0f / 60, false); // content up by 150: inside its range
    EXPECT_FLOAT_EQ(Y(), 150);
    Drag({kCentre.x, kCentre.y + 170}, {0, -350}, 2, 1.0f / 60, false); // 200 past the top edge
    // Released below: the rubber band keeps it at RubberDelta of the over-stretch.
    Platform::Input::PointerUp({kCentre.x, kCentre.y + 170 - 20 - 350});
    // The drags add up to 150 - 350 = -200, so the over-stretch is 200 in a view of 600.
    const float expected = -CScrollRect::RubberDelta(200, 600);
    EXPECT_NEAR(Y(), expected, 1e-3);
    Frame(1.0f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "drag", "begin", "drag", "end"}));
    EXPECT_GT(changes, 0);

    // The release carries the drag's downward speed: the spring may dip further first, but never passes the edge.
    for (int i = 0; i < 120; ++i) {
        Frame(1.0f / 60);
        ASSERT_LE(Y(), 0) << "overshoot";
    }
    EXPECT_NEAR(Y(), 0, 0.05f);
    EXPECT_EQ(scroll->velocity().y, 0);
}

// After one second 400 * 0.135 = 54 is left. Speed falls below one unit after about three seconds,
// so ten more are ample. The coast covers about 200 units and ends near 700, far from both edges,
// so the spring plays no part.
TEST_F(CScrollRectTest, InertiaKeepsItsFractionPerSecondAndStopsBelowOneUnit) {
    Build();
    content->SetAnchoredPosition({0, 500});
    scroll->SetVelocity({0, 400});
    Frames(60, 1.0f / 60);
    EXPECT_NEAR(scroll->velocity().y, 400 * 0.135f, 0.5f);
    Frames(600, 1.0f / 60);
    EXPECT_EQ(scroll->velocity().y, 0);
    const float stopped = Y();
    Frames(10, 1.0f / 60);
    EXPECT_EQ(Y(), stopped);
}

struct RateCase : Vorex::Testing::NamedCase {
    float fps;
};

class CScrollRectRateTest : public CScrollRectTest, public ::testing::WithParamInterface<RateCase> {};

// The same release at 30, 60 and 120 frames per second lands within a few units after one second, for a coast
// inside the range and for a spring back from past the edge.
TEST_P(CScrollRectRateTest, MotionFollowsTheFrameTime) {
    Build();
    const float dt = 1.0f / GetParam().fps;
    // The number of frames in one second, so each rate covers the same time.
    const int frames = static_cast<int>(std::lround(GetParam().fps));
    content->SetAnchoredPosition({0, 200});
    scroll->SetVelocity({0, 600});
    Frames(frames, dt);
    // Reference: continuous decay, x(1) = 200 + 600 * (0.135 - 1) / ln(0.135).
    const float coasted = 200 + 600 * (0.135f - 1) / std::log(0.135f);
    // The reference comes to about 459, well inside the range, and the tolerance is 18 units at
    // any of the rates.
    EXPECT_NEAR(Y(), coasted, 0.03f * 600) << "coast";

    // About 81 units per second are left from the coast; without the stop they would be carried
    // into the spring and spoil its reference.
    scroll->StopMovement();
    content->SetAnchoredPosition({0, -120});
    // 3, 6 or 12 frames, which is 0.1 s at each of the three rates.
    Frames(frames / 10, dt); // 0.1 s of spring
    const float afterTenth = Y();
    EXPECT_GT(afterTenth, -120);
    EXPECT_LT(afterTenth, 0);
    // About -48.7, with 6 units allowed for the difference between frame rates.
    EXPECT_NEAR(afterTenth, -120 * 0.406f, 0.05f * 120) << "spring after 0.1 s";
    Frames(frames, dt);
    EXPECT_NEAR(Y(), 0, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Rates, CScrollRectRateTest,
                         ::testing::Values(RateCase{{"fps30"}, 30}, RateCase{{"fps60"}, 60}, RateCase{{"fps120"}, 120}),
                         Vorex::Testing::CaseName{});

// Drag, wheel and inertia each try to pass an edge. At 5000 units per second the last 100 units
// take two frames, and the content must then stay exactly on the limit.
TEST_F(CScrollRectTest, ClampedNeverUncoversTheView) {
    Build();
    scroll->SetMovementType(CScrollRect::MovementType::Clamped);
    Drag(kCentre, {0, -300}); // pull down past the top
    EXPECT_EQ(Y(), 0);
    Wheel({0, 40}); // wheel up moves the content down: past the top again
    EXPECT_EQ(Y(), 0);
    content->SetAnchoredPosition({0, 1300});
    scroll->SetVelocity({0, 5000});
    Frames(30, 1.0f / 60);
    EXPECT_FLOAT_EQ(Y(), 1400);
}

struct WheelCase : Vorex::Testing::NamedCase {
    bool horizontal, vertical;
    Vector2 wheel;
    Vector2 moved;
};

class CScrollRectWheelTest : public CScrollRectTest, public ::testing::WithParamInterface<WheelCase> {};

// Unrestricted movement keeps the edges from altering the result, and a sensitivity of 10 turns a
// step of 3 into 30 units.
TEST_P(CScrollRectWheelTest, MapsWheelAxes) {
    Build({1000, 2000});
    scroll->SetMovementType(CScrollRect::MovementType::Unrestricted);
    scroll->SetScrollSensitivity(10);
    scroll->SetHorizontal(GetParam().horizontal);
    scroll->SetVertical(GetParam().vertical);
    Wheel(GetParam().wheel);
    EXPECT_FLOAT_EQ(content->GetAnchoredPosition().x, GetParam().moved.x);
    EXPECT_FLOAT_EQ(content->GetAnchoredPosition().y, GetParam().moved.y);
}

// Wheel y is flipped and wheel x is not, also when one stands in for the other: an x of 3 used for
// the vertical axis gives +30, and a y of 3 used for the horizontal axis gives -30. With both axes
// enabled neither replaces the other.
INSTANTIATE_TEST_SUITE_P(Axes, CScrollRectWheelTest,
                         ::testing::Values(WheelCase{{"BothKeepTheDelta"}, true, true, {3, 1}, {30, -10}},
                                           WheelCase{{"VerticalTakesTheLargerX"}, false, true, {3, 1}, {0, 30}},
                                           WheelCase{{"VerticalKeepsTheLargerY"}, false, true, {1, -3}, {0, 30}},
                                           WheelCase{{"HorizontalTakesTheLargerY"}, true, false, {1, 3}, {-30, 0}},
                                           WheelCase{{"HorizontalKeepsTheLargerX"}, true, false, {-3, 1}, {-30, 0}}),
                         Vorex::Testing::CaseName{});

TEST_F(CScrollRectTest, ScrollToEasesInAndOutJumpsAtZeroAndKeepsToItsLimits) {
    Build();
    AddRows(10);
    auto row = [&](int i) { return RectOf(contentObject->GetTransform()->GetChild(i)->GetSceneObject()); };
    scroll->ScrollTo(row(3), 1.0f, 0); // target y = 600
    ASSERT_TRUE(scroll->IsAutoScrolling());
    // 25 frames of 0.01 s are a quarter of the one-second scroll. After 50 the symmetric curve is
    // half-way, at 300, and the 60 that follow run past the end so that it lands exactly on 600.
    Frames(25, 0.01f);
    EXPECT_NEAR(Y(), 600 * CScrollRect::EaseInOutCubic(0, 1, 0.25f), 1);
    Frames(25, 0.01f);
    EXPECT_NEAR(Y(), 300, 1);
    Frames(60, 0.01f);
    EXPECT_FLOAT_EQ(Y(), 600);
    EXPECT_FALSE(scroll->IsAutoScrolling());

    scroll->ScrollTo(row(3), 1.0f, 0.05f); // within 0.1: nothing starts
    EXPECT_FALSE(scroll->IsAutoScrolling());
    // A duration of 0 moves the content within the call, so the position is read without running a
    // frame.
    scroll->ScrollTo(row(9), 0, 0); // 1800 is beyond the content: held at 2000 - 600
    EXPECT_FLOAT_EQ(Y(), 1400);
    EXPECT_FALSE(scroll->IsAutoScrolling());
}

// Row 2 starts at 400 and a duration of 0 would move there at once, so a y of 0 shows that nothing
// happened.
TEST_F(CScrollRectTest, ScrollToWithoutViewportLogsOnceAndDoesNothing) {
    Build();
    AddRows(3);
    scroll->SetViewport(nullptr);
    Platform::LogCapture log;
    scroll->ScrollTo(RectOf(contentObject->GetTransform()->GetChild(2)->GetSceneObject()), 0, 0);
    EXPECT_EQ(Y(), 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, CScrollRect::kScrollToNeedsViewport));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// A leg takes fullTime, ten frames of 0.1 s here, and the loop starts after beginLoopTime seconds
// without input. The last row's 1800 is cut to 1400, so half of the way back is 700.
TEST_F(CScrollRectTest, IdleLoopSwingsBetweenItsChildrenStopsOnADragAndResumesLater) {
    Build();
    AddRows(10);
    scroll->LoopScroll = true;
    scroll->fullTime = 1;
    scroll->beginLoopTime = 3;
    Frames(29, 0.1f); // 2.9 s idle: not yet
    EXPECT_FALSE(scroll->IsLoopScrolling());
    ASSERT_TRUE(engine->RunUntil([&] { return scroll->IsLoopScrolling(); }, 3, 0.1f));
    Frames(10, 0.1f); // first leg: to the last row, held at the far limit
    EXPECT_NEAR(Y(), 1400, 0.5f);
    Frames(5, 0.1f); // second leg, half-way back
    EXPECT_NEAR(Y(), 700, 0.5f);
    Frames(5, 0.1f);
    EXPECT_NEAR(Y(), 0, 0.5f);

    // Three frames into the next leg, so that the drag interrupts a swing in progress.
    Frames(3, 0.1f);
    const float before = Y();
    Drag(kCentre, {0, 30}, 1, 0.1f);
    EXPECT_FALSE(scroll->IsLoopScrolling());
    EXPECT_FALSE(scroll->IsAutoScrolling());
    EXPECT_NE(Y(), before);
    // The idle time starts again at the end of the drag, so the wait is measured on the clock from
    // here and not from the start of the test.
    const double ended = Platform::Time::RealtimeSinceStartup();
    while (Platform::Time::RealtimeSinceStartup() < ended + 2.9)
        Frame(0.1f);
    EXPECT_FALSE(scroll->IsLoopScrolling());
    ASSERT_TRUE(engine->RunUntil([&] { return scroll->IsLoopScrolling(); }, 3, 0.1f));
    EXPECT_GE(Platform::Time::RealtimeSinceStartup(), ended + 3);
}

TEST_F(CScrollRectTest, LoopWithAChildIndexOutsideTheContentDoesNotStartAndLogsOnce) {
    Build();
    AddRows(2);
    scroll->LoopScroll = true;
    scroll->beginLoopTime = 0.5f;
    // The content has two children, so no child matches.
    scroll->rightChildIndex = -3;
    Platform::LogCapture log;
    // Two seconds, well past the idle time of 0.5, so the start is due for many frames and the
    // error must still appear once.
    Frames(20, 0.1f);
    EXPECT_FALSE(scroll->IsLoopScrolling());
    EXPECT_EQ(Y(), 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, CScrollRect::kLoopChildMissing));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// Build is not used, as it would set the content. The content object still exists in the scene, so
// its position can show that the input had no effect.
TEST_F(CScrollRectTest, WithoutContentInputIsIgnored) {
    MakeScrollArea({400, 2000});
    scroll = area->AddComponent<CScrollRect>();
    scroll->SetViewport(viewport);
    Drag(kCentre, {0, 200});
    Wheel({0, -5});
    Frames(5, 1.0f / 60);
    EXPECT_FALSE(scroll->IsActive());
    EXPECT_FALSE(scroll->IsDragging());
    EXPECT_EQ(Y(), 0);
}

TEST_F(CScrollRectTest, AFailedConversionSkipsTheDragStep) {
    Build();
    Platform::PointerEventData data;
    data.position = kCentre;
    // The handlers are called directly so that the viewport can be flattened between the begin and
    // the drag step.
    scroll->OnBeginDrag(data);
    viewport->SetLocalScale({1, 0, 1}); // no plane to map the pointer onto
    data.position = {kCentre.x, kCentre.y + 100};
    int drags = 0;
    // Added after the begin, and expected to stay silent: a skipped step must not raise the event
    // either.
    scroll->onDrag().AddListener([&](Vector2) { ++drags; });
    scroll->OnDrag(data);
    EXPECT_EQ(Y(), 0);
    EXPECT_EQ(drags, 0);
}

TEST_F(CScrollRectTest, AlphaFadeShowsAtOnceAndHidesAfterTheTween) {
    Build();
    auto group = area->AddComponent<Platform::CanvasGroup>();
    scroll->SetActiveAlphaFade(false);
    // 5 * 0.015 = 0.075 s is half-way through the fade. The area has to stay active until the end,
    // or the fade would not be seen.
    Frames(5, 0.015f);
    EXPECT_NEAR(group->Alpha(), 0.5f, 0.02f); // the alpha follows the tween
    EXPECT_TRUE(area->ActiveSelf());
    Frames(6, 0.015f);
    EXPECT_FALSE(area->ActiveSelf());
    EXPECT_EQ(group->Alpha(), 0);

    // Showing works the other way round: the object becomes active first and the alpha rises over
    // the following frames.
    scroll->SetActiveAlphaFade(true);
    EXPECT_TRUE(area->ActiveSelf());
    Frames(11, 0.015f);
    EXPECT_EQ(group->Alpha(), 1);
    EXPECT_TRUE(area->ActiveSelf());
}

} // namespace
} // namespace Vorex::Client::UI::Testing
