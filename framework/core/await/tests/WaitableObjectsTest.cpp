/*
 * Checks that a routine yielding a waitable object stays suspended until the object is triggered
 * or answered, then resumes in the next stepped frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/await/tests/AwaitTestSupport.h"
#include "platform/async/Routine.h"
#include "platform/engine/Time.h"

namespace Vorex::Core::Testing {
namespace {

using WaitableObjectsTest = AwaitTest;

// The shared pointer is copied into the routine, but resumedAt is a reference and must outlive it.
Platform::Routine WaitOn(std::shared_ptr<Platform::CustomYieldInstruction> wait, int& resumedAt) {
    co_yield wait;
    resumedAt = Platform::Time::FrameCount();
}

TEST_F(WaitableObjectsTest, TriggerReleasesTheRoutineInTheNextFrameAndStaysReleased) {
    auto trigger = std::make_shared<WaitForTrigger>();
    int resumedAt = -1;
    Platform::StartRoutine(owner, WaitOn(trigger, resumedAt));
    Frames(3);
    EXPECT_EQ(resumedAt, -1);
    EXPECT_TRUE(trigger->KeepWaiting());
    trigger->Trigger();
    Frame();
    // Frames 0, 1 and 2 passed while waiting, so the next one is number 3.
    EXPECT_EQ(resumedAt, 3);
    trigger->Trigger();
    EXPECT_FALSE(trigger->KeepWaiting());
}

TEST_F(WaitableObjectsTest, YesOrNoReleasesWithTheAnswer) {
    for (bool yes : {true, false}) {
        auto answer = std::make_shared<WaitForYesOrNo>();
        // IsYes() is false before an answer too, so only KeepWaiting() tells "no" from unanswered.
        EXPECT_FALSE(answer->IsYes());
        int resumedAt = -1;
        Platform::StartRoutine(owner, WaitOn(answer, resumedAt));
        Frames(2);
        EXPECT_EQ(resumedAt, -1) << yes;
        answer->YesOrNo(yes);
        // Between steps the count already names the coming frame: 2 in the first round, 5 in the
        // second.
        int answeredAt = Platform::Time::FrameCount();
        Frame();
        EXPECT_EQ(resumedAt, answeredAt) << yes;
        EXPECT_EQ(answer->IsYes(), yes);
        EXPECT_FALSE(answer->KeepWaiting());
    }
}

} // namespace
} // namespace Vorex::Core::Testing
