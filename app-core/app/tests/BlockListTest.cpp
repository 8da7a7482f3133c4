// The start-up list: order, synchronous completion, null items, progress, a raising item, restarts after
// completion (also from the all-done callback), and callbacks that outlive the list.
#include <gtest/gtest.h>

#include <memory>

#include "app-core/app/BlockList.h"
#include "app-core/app/tests/AppTestSupport.h"
#include "native/core/memory/QmDebug.h"
#include "platform/testing/FreshProcess.h"
#include "platform/threading/WaitClock.h"

namespace {

using namespace OrbCore;
using namespace OrbCore::Testing;
using namespace std::chrono_literals;
using Statu = BlockList::Statu;

// Gives each test an empty journal and list. The journal is declared first, so it is destroyed
// after the list whose callbacks write into it.
class BlockListTest : public ::testing::Test {
protected:
    // With the manual clock, time moves only through Advance, so the milliseconds in the one-done
    // notes are exact: 7 after Advance(7ms) and 0 where nothing advanced it.
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        Platform::WaitClock::UseManual();
    }
    // The log handler and the clock mode are shared by the whole process. Resetting them here
    // rather than in the tests also covers a test that stops at a failed ASSERT.
    void TearDown() override {
        VeRaze::QmDebug::Reset();
        Platform::WaitClock::UseReal();
        Vorex::Testing::FreshProcess();
    }
    std::shared_ptr<StepItem> Step(std::string name, bool sync = false, bool throws = false) {
        return std::make_shared<StepItem>(&journal, std::move(name), sync, throws);
    }
    bool Start() {
        return list.Start([this] { journal.push_back("all done"); },
                          [this](const std::shared_ptr<IBlockItem>& item, int ms) {
                              // The cast holds because these tests add only StepItem objects, and
                              // the null item gets no such call.
                              journal.push_back(static_cast<StepItem&>(*item).name() + ".done " + std::to_string(ms) +
                                                "ms");
                          });
    }
    Journal journal;
    BlockList list;
};

TEST_F(BlockListTest, ItemsRunOneAfterAnotherAlsoWhenOneCompletesInsideRun) {
    auto a = Step("a");
    list.Add(a, true);
    list.Add(Step("b", true), true);
    list.Add(nullptr, true);
    auto c = Step("c");
    list.Add(c, true);
    EXPECT_EQ(list.progress(), 0.0f) << "nothing done of 4";
    EXPECT_TRUE(Start());
    EXPECT_EQ(journal, (Journal{"a.Run"}));
    // Counts the items not started yet: b, the null one and c. The running a is no longer among
    // them.
    EXPECT_EQ(list.lastCount(), 3);
    Platform::WaitClock::Advance(7ms);
    a->Progress(0.5f);
    // Each of the 4 items weighs one quarter, so half of a gives 0.5 / 4 = 0.125.
    EXPECT_FLOAT_EQ(list.progress(), 0.125f);
    a->Finish();
    EXPECT_EQ(journal, (Journal{"a.Run", "a.done 7ms", "b.Run", "b.done 0ms", "c.Run"}))
        << "b finished inside its Run and c started inside that call; the null item has no one-done call";
    c->Progress(0.5f);
    // Three finished plus one half: 3.5 / 4 = 0.875.
    EXPECT_FLOAT_EQ(list.progress(), 0.875f) << "a, b and the null item done, c at one half";
    c->Finish();
    EXPECT_EQ(journal.back(), "all done");
    EXPECT_EQ(list.statu(), Statu::Completed);
    EXPECT_EQ(list.progress(), 1.0f);
}

TEST_F(BlockListTest, ProgressOfFourItemsOneDoneAndTheRunningOneAtAHalf) {
    auto first = Step("first");
    auto second = Step("second");
    for (auto& item : {first, second, Step("third"), Step("fourth")})
        list.Add(item, true);
    Start();
    first->Finish();
    second->Progress(0.5f);
    // One finished plus one half: 1.5 / 4 = 0.375.
    EXPECT_FLOAT_EQ(list.progress(), 0.375f);
}

TEST_F(BlockListTest, StartRefusesAnEmptyOrWorkingList) {
    EXPECT_FALSE(Start());
    EXPECT_EQ(list.statu(), Statu::Idle);
    list.Add(Step("a"), true);
    EXPECT_TRUE(Start());
    list.Add(Step("b"), true);
    // Adding b to a working list only queues it, and the refused Start leaves a as the running
    // item.
    EXPECT_FALSE(Start());
    EXPECT_EQ(journal, (Journal{"a.Run"}));
}

TEST_F(BlockListTest, ARaisingRunIsLoggedAndHoldsTheList) {
    auto debug = std::make_shared<CapturingDebug>();
    VeRaze::QmDebug::SetHandler(debug);
    auto bad = Step("bad", false, true);
    list.Add(bad, true);
    list.Add(Step("next"), true);
    EXPECT_TRUE(Start());
    EXPECT_EQ(list.statu(), Statu::Error);
    ASSERT_EQ(debug->errors.size(), 1u);
    EXPECT_NE(debug->errors[0].find("OrbCore::BlockList"), std::string::npos) << debug->errors[0];
    EXPECT_NE(debug->errors[0].find("bad failed"), std::string::npos) << debug->errors[0];
    // StepItem stores its callbacks before it throws, so the completion can still be called after
    // the failed Run.
    bad->Finish();
    EXPECT_EQ(journal, (Journal{"bad.Run", "bad.done 0ms"})) << "counted, but nothing further starts in Error";
    EXPECT_EQ(list.lastCount(), 1);
}

TEST_F(BlockListTest, AnItemAddedAfterCompletionRestartsTheList) {
    list.Add(Step("a", true), true);
    Start();
    EXPECT_EQ(list.statu(), Statu::Completed);
    // There is no second Start: Add itself sets the completed list going, and the callbacks given
    // to the first Start serve again.
    list.Add(Step("late", true), true);
    EXPECT_EQ(journal, (Journal{"a.Run", "a.done 0ms", "all done", "late.Run", "late.done 0ms", "all done"}));
}

TEST_F(BlockListTest, AnItemAddedByTheAllDoneCallbackCompletesTheListAgain) {
    auto late = Step("late");
    int allDone = 0;
    list.Add(Step("a", true), true);
    // The first item completes inside its Run, so the callback adds late before Start returns,
    // which is why the list is Working at the check below. The counter keeps the second call from
    // adding again.
    list.Start(
        [&] {
            if (++allDone == 1)
                list.Add(late, true);
        },
        nullptr);
    EXPECT_EQ(list.statu(), Statu::Working);
    EXPECT_EQ(list.totalCount(), 1) << "the counts were reset before the callback, so the new item counts";
    late->Finish();
    EXPECT_EQ(allDone, 2);
    EXPECT_EQ(list.statu(), Statu::Completed);
}

TEST_F(BlockListTest, StopLetsTheRunningItemFinishAndStartsNoMore) {
    auto a = Step("a");
    list.Add(a, true);
    list.Add(Step("b"), true);
    Start();
    list.Stop();
    // The running item still gets its one-done note, but b does not follow, and the list ends Idle
    // rather than Completed.
    a->Finish();
    EXPECT_EQ(journal, (Journal{"a.Run", "a.done 0ms"}));
    EXPECT_EQ(list.statu(), Statu::Idle);
    // b was never run, yet disposal reaches it and empties the queue.
    list.Dispsose();
    EXPECT_EQ(journal.back(), "b.Dispose");
    EXPECT_EQ(list.lastCount(), 0);
}

// The test holds the item too, so it outlives the list and keeps the two callbacks it got in Run.
// Both are called after the list's destructor and must not touch it.
TEST(BlockListLifetime, ACompleteAfterTheListIsGoneDoesNothing) {
    Journal journal;
    auto item = std::make_shared<StepItem>(&journal, "a");
    {
        BlockList list;
        list.Add(item, true);
        list.Start(nullptr, nullptr);
    }
    item->Progress(0.5f);
    item->Finish();
    EXPECT_EQ(journal, (Journal{"a.Run"}));
}

} // namespace
