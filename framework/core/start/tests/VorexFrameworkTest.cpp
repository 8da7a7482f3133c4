/*
 * Checks how a framework start runs its launchers, combines their error flags and refuses to run
 * twice. The fixture tests hand launchers to SetLaunchers, call Start and read the outcome from
 * its result, its exception or GetVorexLaunchErrorFlag. Start state is static and outlives a
 * single test, so the fixture calls FreshProcess on both sides of each test body.
 */
#include "framework/core/start/VorexFramework.h"

#include <gtest/gtest.h>

#include "framework/core/base/VorexException.h"
#include "platform/testing/FreshProcess.h"

using namespace Vorex::Framework;

namespace {

// Returns a fixed flag and counts its runs through a pointer to the test's own counter, which must
// outlive the last run.
struct FixedLauncher : ILauncher {
    VorexLaunchErrorFlag flag;
    int* runs;
    FixedLauncher(VorexLaunchErrorFlag f, int* r) : flag(f), runs(r) {}
    VorexLaunchErrorFlag Execute() override {
        ++*runs;
        return flag;
    }
};

struct ThrowingLauncher : ILauncher {
    VorexLaunchErrorFlag Execute() override { throw std::runtime_error("launcher failed"); }
};

class VorexFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

} // namespace

TEST_F(VorexFrameworkTest, FlagIsNoneBeforeStartAndAfterASuccessfulStart) {
    int runs = 0;
    EXPECT_EQ(VorexFramework::GetVorexLaunchErrorFlag(), VorexLaunchErrorFlag::None);
    VorexFramework::SetLaunchers({std::make_shared<FixedLauncher>(VorexLaunchErrorFlag::None, &runs)});
    EXPECT_EQ(VorexFramework::Start(), VorexLaunchErrorFlag::None);
    EXPECT_EQ(static_cast<int>(VorexFramework::GetVorexLaunchErrorFlag()), 0);
    EXPECT_EQ(runs, 1);
}

TEST_F(VorexFrameworkTest, EveryLauncherRunsAndTheirBitsAreOred) {
    int runs = 0;
    VorexFramework::SetLaunchers(
        {std::make_shared<FixedLauncher>(VorexLaunchErrorFlag::CLEAR_OUTPACKAGE_ERROR, &runs),
         std::make_shared<FixedLauncher>(VorexLaunchErrorFlag::COPY_FILE_INNER_TO_OUTER_ERROR, &runs)});
    auto flag = VorexFramework::Start();
    // CLEAR_OUTPACKAGE_ERROR is 1 and COPY_FILE_INNER_TO_OUTER_ERROR is 4, so 1 | 4 gives 5.
    EXPECT_EQ(static_cast<int>(flag), 5);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ToString(flag), "CLEAR_OUTPACKAGE_ERROR, COPY_FILE_INNER_TO_OUTER_ERROR");
    EXPECT_EQ(VorexFramework::GetVorexLaunchErrorFlag(), flag);
}

TEST_F(VorexFrameworkTest, SecondStartRaisesAndKeepsTheFirstFlag) {
    int runs = 0;
    VorexFramework::SetLaunchers(
        {std::make_shared<FixedLauncher>(VorexLaunchErrorFlag::COVERLY_INSTALLATION_ERROR, &runs)});
    VorexFramework::Start();
    try {
        VorexFramework::Start();
        FAIL() << "second start did not raise";
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), VorexFramework::kAlreadyStarted);
    }
    // Still 1: the second call raised without running the launcher again.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(VorexFramework::GetVorexLaunchErrorFlag(), VorexLaunchErrorFlag::COVERLY_INSTALLATION_ERROR);
}

TEST_F(VorexFrameworkTest, ThrowingLauncherEndsStartLeavesItStartedAndTheFlagUnchanged) {
    int runs = 0;
    VorexFramework::SetLaunchers(
        {std::make_shared<ThrowingLauncher>(), std::make_shared<FixedLauncher>(VorexLaunchErrorFlag::None, &runs)});
    EXPECT_THROW(VorexFramework::Start(), std::runtime_error);
    // The throwing launcher comes first, so a count of 0 shows that its exception keeps the next
    // one from running.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(VorexFramework::IsStarted());
    EXPECT_EQ(VorexFramework::GetVorexLaunchErrorFlag(), VorexLaunchErrorFlag::None);
    // A start that failed still counts as started, so a retry raises instead of running the
    // launchers.
    EXPECT_THROW(VorexFramework::Start(), Vorex::VorexException);
}

// 6 is 2 + 4 and yields two names; 8 matches no member and comes out as the number. ToString needs
// no start state, hence no fixture.
TEST(VorexLaunchErrorFlagTest, TextFormNamesSetMembersInAscendingOrder) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {
        {0, "None"},
        {1, "CLEAR_OUTPACKAGE_ERROR"},
        {2, "COVERLY_INSTALLATION_ERROR"},
        {6, "COVERLY_INSTALLATION_ERROR, COPY_FILE_INNER_TO_OUTER_ERROR"},
        {7, "CLEAR_OUTPACKAGE_ERROR, COVERLY_INSTALLATION_ERROR, COPY_FILE_INNER_TO_OUTER_ERROR"},
        {8, "8"},
    };
    for (auto& c : cases)
        EXPECT_EQ(ToString(static_cast<VorexLaunchErrorFlag>(c.value)), c.text) << c.value;
}
