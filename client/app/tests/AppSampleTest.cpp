// The sample application on a manual-clock engine (its start-up, its phases and one tick per game second, quit),
// and the host route: an exception in a game-loop phase reaches the shell's log through the sample's reporter and
// the QmDebug handler the shell's start-up installs.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

#include "app-core/app/GameLoop.h"
#include "client/app/AppSample.h"
#include "client/shell/ShellStartup.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

namespace {

using Vorex::Client::AppSample;

// Gives each test its own engine and resets process-wide state on both sides, because the game
// loop and the log handlers are static and would otherwise carry over into the next test.
class AppSampleTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override {
        // The engine goes first, so no frame can run while the loop's items are being taken away.
        engine.reset();
        OrbCore::GameLoop::SetUpdateLoopItems({});
        OrbCore::GameLoop::Dispose();
        Vorex::Testing::FreshProcess();
    }
    std::unique_ptr<Platform::Engine> engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
};

// A loop phase that is always due and always throws, which makes a single frame enough to trigger
// the error route.
class ThrowingItem : public OrbCore::IUpdate {
public:
    const std::string& profileName() const override { return m_name; }
    bool CheckCondition() override { return true; }
    void Execute() override { throw std::runtime_error("phase failed"); }
    void Destroy() override {}

private:
    std::string m_name = "throwing";
};

TEST_F(AppSampleTest, AnExceptionInAGameLoopPhaseReachesTheShellsLog) {
    Vorex::Shell::ShellStartup::InitLog();
    OrbCore::GameLoop::SetupLoop(std::make_shared<AppSample::Report>());
    // Placed in the late-update phase, so the exception is raised inside the loop during the
    // engine's step and not in the test's own call.
    OrbCore::GameLoop::SetLateUpdateLoopItems({std::make_shared<ThrowingItem>()});
    Platform::LogCapture log;
    engine->Step(0.02f);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error,
                                  "target[Vorex::Client::AppSample::Report] std::runtime_error: phase failed"));
}

TEST_F(AppSampleTest, TheSampleStartsTicksOncePerGameSecondAndReportsAtQuit) {
    ::testing::internal::CaptureStdout();
    AppSample::Start();
    // Half a second past the third tick leaves room for the clock's start offset without reaching
    // a fourth.
    engine->RunFor(3.5); // 1/60 s frames
    engine->Quit();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("app: start-up item config done in 0 ms, progress 0.50\n"), std::string::npos) << out;
    EXPECT_NE(out.find("app: start-up item assets done in"), std::string::npos) << out;
    EXPECT_NE(out.find(", progress 1.00\n"), std::string::npos) << out;
    EXPECT_NE(out.find("app: OnAppStart at game time"), std::string::npos) << out;
    EXPECT_NE(out.find("app: tick 3 (3000 ms)"), std::string::npos) << out;
    std::smatch quit;
    // An assertion, because the number conversions below would throw on empty groups if nothing
    // matched.
    ASSERT_TRUE(std::regex_search(out, quit,
                                  std::regex("app: quit at game time (\\d+) ms; the 1-second clock started at "
                                             "(\\d+) ms and ticked (\\d+) times")))
        << out;
    // Integer division drops the unfinished second: a clock started at 16 ms and a quit at 3500 ms
    // give 3484 / 1000 = 3 ticks.
    EXPECT_EQ(std::stoi(quit[3]), (std::stoi(quit[1]) - std::stoi(quit[2])) / 1000);
    EXPECT_EQ(std::stoi(quit[3]), 3);
    EXPECT_NE(out.find("app: phases ran update"), std::string::npos);
}

} // namespace
