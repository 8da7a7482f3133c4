/*
 * Steps the engine by fixed amounts and records when timers fire, how often their waiting callback
 * runs, and which timers stay in the manager's list. Timers are created through the shared
 * manager, armed with Start and then driven by the frames alone. Frame lengths such as 0.5 and
 * 0.75 are exact in binary, so the expected times can be worked out by hand.
 */
#include "framework/core/kernel/Timers.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/kernel/AppRoot.h"
#include "framework/core/kernel/tests/KernelFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

using namespace Vorex::Core;

namespace {

class TimersTest : public Testing::KernelFixture {
protected:
    static double Now() { return Platform::Time::TimeSinceStart(); }
};

} // namespace

TEST_F(TimersTest, OneShotFiresOnceAfterItsIntervalAndReportsTimeLeft) {
    std::vector<double> fired;
    std::vector<float> left;
    auto timer =
        Timers::Instance().Create([&] { fired.push_back(Now()); }, false, [&](float value) { left.push_back(value); });
    const double start = Now();
    timer->Start(2.0f);
    // The timer is due on the fourth frame (4 x 0.5 = 2.0); the other four show that it does not
    // fire again.
    for (int i = 0; i < 8; ++i)
        Frame(0.5f);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_DOUBLE_EQ(fired[0], start + 2.0);
    ASSERT_GE(left.size(), 3u);
    // The waiting callback gets elapsed time minus the interval, a negative number rising to zero:
    // 0.5 - 2.0 = -1.5 after the first frame.
    EXPECT_FLOAT_EQ(left[0], -1.5f);
    EXPECT_FLOAT_EQ(left[1], -1.0f);
    EXPECT_FLOAT_EQ(left[2], -0.5f);
    EXPECT_EQ(Timers::Instance().Count(), 1); // a one-shot without the release flag stays listed
}

TEST_F(TimersTest, LoopingTimerReArmsFromTheFrameItFiredIn) {
    std::vector<double> fired;
    auto timer = Timers::Instance().Create([&] { fired.push_back(Now()); }, true);
    const double start = Now();
    timer->Start(1.0f);
    // Frames fall at 0.75, 1.5, 2.25, 3.0, 3.75 and 4.5. The timer fires at 1.5 and is next due at
    // 2.5, which the frame at 3.0 is the first to reach; then it is due at 4.0 and fires at 4.5.
    for (int i = 0; i < 6; ++i)
        Frame(0.75f);
    // Late frames push the schedule back: 1.5, 3.0, 4.5 rather than 1, 2, 3, 4.
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_DOUBLE_EQ(fired[0] - start, 1.5);
    EXPECT_DOUBLE_EQ(fired[1] - start, 3.0);
    EXPECT_DOUBLE_EQ(fired[2] - start, 4.5);
}

TEST_F(TimersTest, StopThenStartFiresOnceAndKeepsTheTimerListed) {
    int fired = 0;
    auto timer = Timers::Instance().Create([&] { ++fired; }, true, {}, true);
    // Stop clears both the loop and the release flag, so the later Start runs a plain one-shot
    // that remains listed.
    timer->Stop();
    EXPECT_FALSE(timer->IsLoop());
    EXPECT_FALSE(timer->ReleaseAfterStop());
    timer->Start(0.5f);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Timers::Instance().Count(), 1);
}

TEST_F(TimersTest, ReleaseFlagRemovesEvenALoopingTimerAfterOneFiring) {
    int fired = 0;
    auto timer = Timers::Instance().Create([&] { ++fired; }, true, {}, true);
    timer->Start(0.5f);
    for (int i = 0; i < 4; ++i)
        Frame();
    // The release flag wins over looping: the timer leaves the list after its first firing, so the
    // remaining frames add nothing.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Timers::Instance().Count(), 0);
}

// With an application root present the timers are still updated once per frame.
TEST_F(TimersTest, UpdatedOncePerFrameWithAnApplicationRoot) {
    Platform::SceneObject::Create("AppRoot")->AddComponent<AppRoot>();
    int waits = 0, fired = 0;
    auto waiting = Timers::Instance().Create([] {}, false, [&](float) { ++waits; });
    waiting->Start(100.0f);
    auto zeroLoop = Timers::Instance().Create([&] { ++fired; }, true);
    zeroLoop->Start(0.0f);
    for (int i = 0; i < 5; ++i)
        Frame();
    // Five frames give five calls each; a second update per frame would double them. A looping
    // timer with a zero interval fires once per frame, not repeatedly within one.
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(fired, 5);
}

TEST_F(TimersTest, TimersMayBeCreatedAndDestroyedFromCallbacks) {
    auto& timers = Timers::Instance();
    int otherFired = 0, lateWaits = 0;
    std::shared_ptr<Timer> self, other;
    // The callback captures self by reference, because the variable gets its timer only after
    // Create returns.
    self = timers.Create([&] {
        // The callback destroys the timer that is running it, then one still waiting for its turn,
        // and adds a third, all while the manager is walking its list.
        timers.Destory(self);
        timers.Destory(other);
        timers.Create([] {}, false, [&](float) { ++lateWaits; });
    });
    other = timers.Create([&] { ++otherFired; });
    self->Start(0.0f);
    other->Start(0.0f);
    Frame();
    EXPECT_EQ(otherFired, 0); // destroyed before its turn
    EXPECT_EQ(lateWaits, 1);  // created during the walk, updated in it
    EXPECT_EQ(timers.Count(), 1);
    Frame();
    EXPECT_EQ(lateWaits, 2);
    timers.Destory(other); // no longer listed: ignored
}

TEST_F(TimersTest, SurvivesAReplacedHub) {
    int fired = 0;
    // The returned handle is dropped at once, yet the timer fires: the manager's list keeps it
    // alive.
    Timers::Instance().Create([&] { ++fired; })->Start(0.5f);
    Frame();
    EXPECT_EQ(fired, 1);
    // A new engine and hub: the next Create registers the manager with the new hub.
    Timers::Instance().ResetForTests();
    // The engine goes first, then the hub, and only then is a new engine built; the manager object
    // itself lives through all of it.
    engine.reset();
    VorexCore::ResetForTests();
    engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
    Timers::Instance().Create([&] { ++fired; })->Start(0.5f);
    Frame();
    EXPECT_EQ(fired, 2);
}
