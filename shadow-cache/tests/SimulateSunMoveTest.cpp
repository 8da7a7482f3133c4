// The simulated day: the heading over the day, the end-of-day event, an inactive simulation, a refused Init.
#include <gtest/gtest.h>

#include "shadow-cache/SimulateSunMove.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

// The fixture gives each test a light whose heading, the y angle, starts at 0, and counts the
// end-of-day events in finished.
class SunMove : public ShadowCacheTest {
protected:
    void SetUp() override {
        ShadowCacheTest::SetUp();
        EventManager::Instance().RegisterEvent(EEventType::SunDurationFinish,
                                               EventManager::Callback0::Bind(this, &SunMove::OnFinish));
        // Tilt and roll are non-zero so that a test can tell turning y alone from overwriting all
        // three angles.
        sun = MakeSun({50, 0, 5});
    }
    void OnFinish() { ++finished; }
    float Heading() const { return sun->GetTransform()->GetLocalEulerAngles().y; }

    int finished = 0;
    std::shared_ptr<Platform::Light> sun;
};

TEST_F(SunMove, TheHeadingTurnsOverTheDayAndTheDayEndIsAnnounced) {
    SimulateSunMove move;
    ASSERT_TRUE(move.Init(22, sun));
    move.SetIsActive(true);
    // The argument is the time of day, not a step: 11 of 22 is half the day, so 360 * 11 / 22 =
    // 180.
    move.Update(11);
    EXPECT_FLOAT_EQ(180, Heading());
    EXPECT_FLOAT_EQ(50, sun->GetTransform()->GetLocalEulerAngles().x);
    EXPECT_FLOAT_EQ(5, sun->GetTransform()->GetLocalEulerAngles().z);
    EXPECT_EQ(0, finished);
    move.Update(22); // exactly the day: not past it
    EXPECT_EQ(0, finished);
    // Time 30 lies past the end, so the heading stops at 360 instead of reaching about 491.
    move.Update(30);
    EXPECT_FLOAT_EQ(360, Heading());
    EXPECT_EQ(1, finished);
}

TEST_F(SunMove, AnInactiveSimulationNeitherTurnsNorAnnounces) {
    SimulateSunMove move;
    ASSERT_TRUE(move.Init(22, sun));
    // An active simulation would have reached 360 and raised the event at this time.
    move.Update(30);
    EXPECT_FLOAT_EQ(0, Heading());
    EXPECT_EQ(0, finished);
}

TEST_F(SunMove, InitRefusesAnEmptyDayAndKeepsWhatItHeld) {
    SimulateSunMove move;
    ASSERT_TRUE(move.Init(22, sun));
    auto other = MakeSun({10, 0, 0});
    // Each refusal must leave both the duration and the light alone, so time 11 still means 180 on
    // the first light.
    EXPECT_FALSE(move.Init(0, other));
    EXPECT_FALSE(move.Init(-1, other));
    EXPECT_FALSE(move.Init(5, nullptr));
    EXPECT_FLOAT_EQ(22, move.Duration());
    move.SetIsActive(true);
    move.Update(11);
    EXPECT_FLOAT_EQ(180, Heading()); // still the first light
    EXPECT_FLOAT_EQ(0, other->GetTransform()->GetLocalEulerAngles().y);
}

} // namespace
} // namespace ShadowCache::Testing
