/*
 * Runs routines against a real engine stepped frame by frame and compares what they recorded with
 * exact frame numbers. StartRoutine runs a body up to its first yield; after that only Frame()
 * moves it on, in the pass that follows behaviour Update. The routines write through references
 * into locals of the test, so a routine that may still be resumed needs those locals alive.
 * FrameProbe::live shows whether the frames of ended, stopped or refused routines were really
 * destroyed.
 */
#include "platform/async/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/async/tests/AsyncTestSupport.h"
#include "platform/engine/Time.h"
#include "platform/testing/NamedCase.h"

namespace Platform::Testing {
namespace {

using RoutineTest = AsyncTest;
using Frames = std::vector<int>;

// Leaves one entry for the start and one per resumption, so a run to the end gives yields + 1
// entries. The two yield forms alternate because both must mean the same one-frame wait: three
// yields started before frame 0 give -1, 0, 1, 2.
Routine RecordFrames(Frames& frames, int yields) {
    FrameProbe probe;
    frames.push_back(-1); // ran synchronously
    for (int i = 0; i < yields; ++i) {
        if (i % 2 == 0)
            co_yield nullptr;
        else
            co_yield Yield::NextFrame();
        frames.push_back(Time::FrameCount());
    }
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameAfterBehaviourUpdate) {
    Frames frames;
    bool updatedFirst = false;
    host->onUpdate = [&] {
        // During Update of frame 0 only the synchronous -1 may be there; a second entry would mean
        // the routine was advanced before the behaviours.
        if (Time::FrameCount() == 0)
            updatedFirst = frames.size() == 1;
    };
    RoutineHandle handle = StartRoutine(host, RecordFrames(frames, 3));
    EXPECT_EQ(frames, (Frames{-1})) << "runs at once up to the first yield";
    EXPECT_TRUE(IsRoutineRunning(handle));

    Frame();
    EXPECT_TRUE(updatedFirst) << "behaviour Update runs before routines";
    // The last resumption also runs the body to its end, so the handle is dead and the frame
    // destroyed within that same pass.
    for (int i = 1; i < 3; ++i)
        Frame();
    EXPECT_EQ(frames, (Frames{-1, 0, 1, 2}));
    EXPECT_FALSE(IsRoutineRunning(handle));
    EXPECT_FALSE(HasRunningRoutines(*host)) << "its one routine has ended";
    EXPECT_EQ(FrameProbe::live, 0);
}

TEST_F(RoutineTest, StartedInsideAFrameResumesInTheNextFrame) {
    Frames frames;
    host->onUpdate = [&] {
        // Update comes before the routine pass of the same frame, so without the rule that a wait
        // is due from the next frame on, this routine would already resume in frame 1 instead of
        // 2.
        if (Time::FrameCount() == 1)
            StartRoutine(host, RecordFrames(frames, 2));
    };
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(frames, (Frames{-1, 2, 3}));
}

Routine WaitSeconds(bool realtime, double seconds, std::vector<double>& resumedAt) {
    if (realtime)
        co_yield WaitForSecondsRealtime(seconds);
    else
        co_yield WaitForSeconds(seconds);
    resumedAt.push_back(realtime ? Time::RealtimeSinceStartup() : Time::TimeSinceStart());
}

struct SecondsCase : ::Vorex::Testing::NamedCase {
    float timeScale;
    bool realtime;
    double seconds;
    int frames; // the frame (1-based) in which it resumes at 0.25 s per frame; 0 = not within 12
};

// At half scale a 0.25 s frame adds 0.125 s, so one second takes 8 frames. The 0.6 s realtime wait
// is unmet at 0.5 s and met at 0.75 s, hence frame 3 whatever the scale. A wait of zero seconds
// still costs one frame.
const SecondsCase kSecondsCases[] = {
    {{"OneSecondAtScaleOne"}, 1.0f, false, 1.0, 4},     {{"OneSecondAtHalfScale"}, 0.5f, false, 1.0, 8},
    {{"ScaleZeroNeverResumes"}, 0.0f, false, 0.1, 0},   {{"ZeroSecondsResumeNextFrame"}, 1.0f, false, 0.0, 1},
    {{"RealtimeIgnoresScaleZero"}, 0.0f, true, 1.0, 4}, {{"RealtimeIgnoresScaleTwo"}, 2.0f, true, 0.6, 3},
};

class RoutineSecondsTest : public AsyncTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(RoutineSecondsTest, WaitForSecondsUsesScaledTimeAndRealtimeIgnoresTheScale) {
    const SecondsCase& c = GetParam();
    // The old engine goes before the new one is built; a plain assignment would build the second
    // while the first still lives. The fixture's object and host were made under the old engine,
    // so the routine gets an owner of its own.
    engine.reset();
    engine = std::make_unique<Engine>(EngineOptions{});
    auto owner = SceneObject::Create("Timer")->AddComponent<Host>();
    Time::SetTimeScale(c.timeScale);
    std::vector<double> resumedAt;
    StartRoutine(owner, WaitSeconds(c.realtime, c.seconds, resumedAt));
    int resumedIn = 0;
    // Stops at the first resumption. If none comes within 12 frames, resumedIn keeps the 0 that
    // the table uses for "never".
    for (int frame = 1; frame <= 12 && resumedIn == 0; ++frame) {
        Frame();
        if (!resumedAt.empty())
            resumedIn = frame;
    }
    EXPECT_EQ(resumedIn, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Waits, RoutineSecondsTest, ::testing::ValuesIn(kSecondsCases), ::Vorex::Testing::CaseName{});

class CountingInstruction : public CustomYieldInstruction {
public:
    explicit CountingInstruction(int waits) : m_waits(waits) {}
    // Counts the poll before comparing, so m_waits polls say "keep waiting" and the next one ends
    // it: with 2, polls 1 and 2 return true and poll 3 returns false.
    bool KeepWaiting() override { return ++polls <= m_waits; }
    int polls = 0;

private:
    int m_waits;
};

Routine WaitOn(std::vector<std::string>& journal, bool& flag, std::shared_ptr<CountingInstruction> custom,
               std::shared_ptr<AsyncOperation> operation) {
    // These closures capture only a reference, so they may be written inside the co_yield; one
    // that owns something must be named first. Each wait is first polled in the frame after it
    // begins, so no two stages can pass in one frame.
    co_yield WaitUntil([&] { return flag; });
    journal.push_back("until@" + std::to_string(Time::FrameCount()));
    co_yield WaitWhile([&] { return flag; });
    journal.push_back("while@" + std::to_string(Time::FrameCount()));
    co_yield custom;
    journal.push_back("custom@" + std::to_string(Time::FrameCount()));
    co_yield operation;
    journal.push_back("operation@" + std::to_string(Time::FrameCount()));
}

TEST_F(RoutineTest, ConditionsCustomInstructionsAndOperationsArePolledEachFrame) {
    std::vector<std::string> journal;
    bool flag = false;
    auto custom = std::make_shared<CountingInstruction>(2);
    auto operation = std::make_shared<AsyncOperation>();
    StartRoutine(host, WaitOn(journal, flag, custom, operation));

    Frame(); // frame 0
    Frame(); // frame 1
    EXPECT_TRUE(journal.empty());
    flag = true;
    Frame(); // frame 2: until holds; then waits while the flag is set
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"until@2"}));
    flag = false;
    Frame(); // frame 4: while ends; the custom instruction is first polled in frame 5
    Frame();
    Frame();
    // Frames 5 and 6 made one poll each, and both asked to go on waiting.
    EXPECT_EQ(custom->polls, 2);
    Frame(); // frame 7: third poll says stop
    EXPECT_EQ(journal, (std::vector<std::string>{"until@2", "while@4", "custom@7"}));
    Frame();
    // Progress alone does not end the wait: after frame 9 the journal still has three entries, and
    // only Complete() lets frame 10 add the fourth.
    operation->SetProgress(0.5f);
    Frame();
    EXPECT_EQ(journal.size(), 3u);
    operation->Complete();
    Frame(); // frame 10
    EXPECT_EQ(journal.back(), "operation@10");
}

// A wait on an operation the routine shares: the predicate named before the co_yield keeps exactly its one hold.
Routine WaitOnShared(std::shared_ptr<AsyncOperation> operation, std::vector<long>& holds) {
    const auto done = [operation] { return operation->IsDone(); };
    co_yield WaitUntil(done);
    // Read once the wait is over: the test's pointer, this frame's parameter and the capture in
    // `done` make 3. A count of 4 would mean that the wait still holds its copy of the predicate.
    holds.push_back(operation.use_count());
}

TEST_F(RoutineTest, AnOwningPredicateIsTakenOnlyNamedAndKeepsItsHoldsRight) {
    using Owning = decltype([op = std::shared_ptr<AsyncOperation>()] { return op->IsDone(); });
    using Flag = decltype([] { return true; });
    // g++ 12 destroys a closure written inside a co_yield twice: a temporary one that owns something is refused.
    static_assert(!std::is_constructible_v<WaitUntil, Owning> && !std::is_constructible_v<WaitWhile, Owning>);
    // A named closure, const or not, is accepted, and so are a temporary that captures nothing and
    // one already wrapped in std::function.
    static_assert(std::is_constructible_v<WaitUntil, Owning&> && std::is_constructible_v<WaitWhile, const Owning&>);
    static_assert(std::is_constructible_v<WaitUntil, Flag> &&
                  std::is_constructible_v<WaitUntil, std::function<bool()>>);

    auto operation = std::make_shared<AsyncOperation>();
    std::vector<long> holds;
    StartRoutine(host, WaitOnShared(operation, holds));
    EXPECT_EQ(operation.use_count(), 4) << "ours, the frame's, the named predicate's and the wait's";
    Frame();
    operation->Complete();
    Frame();
    EXPECT_EQ(holds, (std::vector<long>{3})) << "the wait's copy is let go once it is met";
    EXPECT_EQ(operation.use_count(), 1);
}

// Its two yields make it end in the second pass after its start: begun before frame 0 it ends in
// frame 1, begun during frame 1 it goes on to frame 3.
Routine Inner(std::vector<std::string>& journal, bool fail) {
    FrameProbe probe;
    journal.push_back("inner start@" + std::to_string(Time::FrameCount()));
    co_yield nullptr;
    co_yield nullptr;
    if (fail)
        throw std::runtime_error("inner failed");
    journal.push_back("inner end@" + std::to_string(Time::FrameCount()));
}

Routine Empty(std::vector<std::string>& journal) {
    journal.push_back("empty");
    co_return;
}

// The parent continues in the same pass in which the nested routine ends. An exception that leaves
// the nested routine comes out of the parent's co_yield, so an ordinary try block around it
// catches it.
Routine Outer(std::vector<std::string>& journal, bool fail) {
    co_yield Empty(journal); // ends at once: no frame is lost
    co_yield Inner(journal, false);
    journal.push_back("outer after@" + std::to_string(Time::FrameCount()));
    try {
        co_yield Inner(journal, fail);
    } catch (const std::runtime_error& e) {
        journal.push_back(std::string("caught ") + e.what());
    }
}

TEST_F(RoutineTest, NestedRoutineStartsAtOnceAndParentGoesOnWhenItEnds) {
    std::vector<std::string> journal;
    StartRoutine(host, Outer(journal, true));
    // The frame count already reads 0 before the first step, which is why the inner start is
    // stamped 0 although no frame has run.
    EXPECT_EQ(journal, (std::vector<std::string>{"empty", "inner start@0"}));
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"empty", "inner start@0", "inner end@1", "outer after@1",
                                                 "inner start@1", "caught inner failed"}));
    EXPECT_EQ(FrameProbe::live, 0);
}

// One owner is destroyed, one deactivated, and the third left alone as a control. All three record
// frame 0 first, so the lists show exactly where each one ended.
TEST_F(RoutineTest, StopsWhenTheOwnerIsDestroyedOrDeactivated) {
    Frames destroyedFrames, deactivatedFrames, otherFrames;
    auto second = SceneObject::Create("Second");
    auto secondHost = second->AddComponent<Host>();
    auto third = SceneObject::Create("Third")->AddComponent<Host>();
    StartRoutine(host, RecordFrames(destroyedFrames, 100));
    StartRoutine(secondHost, RecordFrames(deactivatedFrames, 100));
    StartRoutine(third, RecordFrames(otherFrames, 100));
    Frame();
    EXPECT_EQ(FrameProbe::live, 3);

    Object::DestroyImmediate(host);
    second->SetActive(false);
    Frame();
    EXPECT_EQ(FrameProbe::live, 1) << "frames of stopped routines are destroyed";
    second->SetActive(true);
    Frame();
    EXPECT_EQ(destroyedFrames, (Frames{-1, 0}));
    EXPECT_EQ(deactivatedFrames, (Frames{-1, 0})) << "reactivating does not bring it back";
    EXPECT_EQ(otherFrames, (Frames{-1, 0, 1, 2}));

    second->SetActive(false);
    // Starting on an inactive object is logged and gives an invalid handle instead of throwing.
    // The refused routine leaves no frame behind: the one still alive belongs to the third object.
    EXPECT_FALSE(StartRoutine(secondHost, RecordFrames(deactivatedFrames, 1)).IsValid());
    EXPECT_TRUE(log.Has(LogLevel::Error, "Routine couldn't be started because the scene object 'Second' is inactive!"));
    EXPECT_EQ(FrameProbe::live, 1);
}

// Takes the handle by reference because the first step runs inside StartRoutine, before the caller
// has a handle to store. By the second step, in the first frame, it is set; a copy would still be
// empty. Stopping does not cut the body short: it runs on to its next yield and is destroyed
// there.
Routine StopsItself(RoutineHandle& self, int& steps) {
    FrameProbe probe;
    for (;;) {
        ++steps;
        if (steps == 2)
            StopRoutine(self);
        co_yield nullptr;
    }
}

TEST_F(RoutineTest, StopRoutineAndStopAllRoutines) {
    Frames a, b, c;
    RoutineHandle ha = StartRoutine(host, RecordFrames(a, 100));
    StartRoutine(host, RecordFrames(b, 100));
    auto other = SceneObject::Create("Other")->AddComponent<Host>();
    StartRoutine(other, RecordFrames(c, 100));
    int steps = 0;
    RoutineHandle self;
    self = StartRoutine(other, StopsItself(self, steps));

    Frame();
    // Stopped between frames, the routine counts as ended at once, without waiting for the next
    // pass. Its list therefore ends at frame 0, while the second routine of the same owner still
    // records frame 1.
    StopRoutine(ha);
    EXPECT_FALSE(IsRoutineRunning(ha));
    EXPECT_FALSE(IsRoutineRunning(self)) << "stopped from inside, destroyed at its yield";
    Frame();
    EXPECT_TRUE(HasRunningRoutines(*host));
    StopAllRoutines(host);
    EXPECT_FALSE(HasRunningRoutines(*host));
    EXPECT_TRUE(HasRunningRoutines(*other)) << "another owner's routine runs on";
    Frame();
    StopRoutine(ha);              // twice: nothing happens
    StopRoutine(RoutineHandle{}); // empty: nothing happens
    EXPECT_EQ(a, (Frames{-1, 0}));
    EXPECT_EQ(b, (Frames{-1, 0, 1}));
    EXPECT_EQ(c, (Frames{-1, 0, 1, 2}));
    EXPECT_EQ(steps, 2);
    // The one frame left is the endless recorder on the other owner.
    EXPECT_EQ(FrameProbe::live, 1);
}

// Throws only after a yield, so the exception arises in a frame's routine pass and not inside
// StartRoutine.
Routine Throws(int& steps) {
    FrameProbe probe;
    ++steps;
    co_yield nullptr;
    throw std::runtime_error("routine failed");
}

Routine BadPredicate() {
    // The explicit bool is needed: with no return statement the lambda would be deduced to return
    // void. The exception comes out of the poll, not out of the routine's own body.
    co_yield WaitUntil([]() -> bool { throw std::runtime_error("predicate failed"); });
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsOnlyThatRoutine) {
    int steps = 0;
    Frames frames;
    StartRoutine(host, Throws(steps));
    StartRoutine(host, BadPredicate());
    // Started after the two failing routines; its full list shows that neither failure keeps the
    // others from being advanced.
    StartRoutine(host, RecordFrames(frames, 3));
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(log.Has(LogLevel::Exception, "routine failed"));
    EXPECT_TRUE(log.Has(LogLevel::Exception, "predicate failed"));
    EXPECT_EQ(frames, (Frames{-1, 0, 1, 2}));
    EXPECT_EQ(FrameProbe::live, 0);
}

TEST_F(RoutineTest, BadArgumentsAndEngineTeardown) {
    Frames unused;
    EXPECT_THROW(StartRoutine(nullptr, RecordFrames(unused, 0)), std::invalid_argument);
    EXPECT_THROW(StartRoutine(host, Routine{}), std::invalid_argument);
    EXPECT_EQ(FrameProbe::live, 0) << "a routine refused is destroyed unrun";

    Frames frames;
    StartRoutine(host, RecordFrames(frames, 100));
    Frame();
    EXPECT_EQ(FrameProbe::live, 1);
    engine.reset();
    EXPECT_EQ(FrameProbe::live, 0) << "the engine takes its routines with it";

    engine = std::make_unique<Engine>(EngineOptions{});
    // The fixture's host was made under the destroyed engine, so the new one needs a fresh owner.
    // Frame counting starts again too, which is why the shared list repeats -1, 0.
    auto owner = SceneObject::Create("Again")->AddComponent<Host>();
    StartRoutine(owner, RecordFrames(frames, 1));
    Frame();
    EXPECT_EQ(frames, (Frames{-1, 0, -1, 0})) << "a new engine runs routines again";
}

} // namespace
} // namespace Platform::Testing
