/*
 * Checks the journal's filtering, its answers and its behaviour under concurrent recording. The
 * tests share the journal's process-wide state, so the fixture calls FreshProcess before and after
 * each one. Expectations compare sequence numbers with each other and never with fixed values,
 * because Journal::Reset does not restart the count.
 */
#include "platform/journal/Journal.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "platform/testing/FreshProcess.h"

using namespace Platform;

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(JournalTest, RecordsFindsAndClears) {
    Journal::Record("Store", "Open", {"com.app"});
    Journal::Record("Vibrate", "Start");
    Journal::Record("Store", "Open", {"com.other"});
    auto found = Journal::Find("Store", "Open");
    // The assertion ends the test here on a wrong size, before found[0] and found[1] are indexed.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].args, std::vector<std::string>{"com.app"});
    EXPECT_LT(found[0].sequence, found[1].sequence);
    EXPECT_EQ(Journal::Last("Store", "Open")->args[0], "com.other");
    EXPECT_EQ(Journal::Count("Vibrate", "Start"), 1u);
    EXPECT_FALSE(Journal::Last("Vibrate", "Stop").has_value());
    Journal::Clear();
    EXPECT_TRUE(Journal::Entries().empty());
}

TEST_F(JournalTest, AnswersAreSettableAndSurviveClear) {
    EXPECT_EQ(Journal::GetAnswer("Permission.Camera", "denied"), "denied");
    Journal::SetAnswer("Permission.Camera", "granted");
    Journal::Clear();
    // The default differs from the stored answer, so "granted" can only come from the table.
    EXPECT_EQ(Journal::GetAnswer("Permission.Camera", "denied"), "granted");
    Journal::RemoveAnswer("Permission.Camera");
    EXPECT_FALSE(Journal::HasAnswer("Permission.Camera"));
}

TEST_F(JournalTest, ConcurrentRecordsAreAllKeptInSequenceOrder) {
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                Journal::Record("T", std::to_string(t), {std::to_string(i)});
        });
    // All writers must finish before the snapshot, or the total of 8 * 500 = 4000 entries could
    // fall short.
    for (auto& th : threads)
        th.join();
    auto all = Journal::Entries();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    for (std::size_t i = 1; i < all.size(); ++i)
        ASSERT_LT(all[i - 1].sequence, all[i].sequence);
    for (int t = 0; t < kThreads; ++t) { // each thread's own entries keep their order
        // The thread number serves as the call name, so Find separates one thread's entries from
        // the interleaved list.
        auto mine = Journal::Find("T", std::to_string(t));
        ASSERT_EQ(mine.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(mine[i].args[0], std::to_string(i));
    }
}
