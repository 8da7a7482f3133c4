/*
 * Starts the functional-test runner and keeps the development run open while a controller may
 * still use it. A player-loop system watches the runner's `Testing` flag each frame and gives the
 * hold back once, when a run has ended or the time limit has passed.
 */
#include "client/app/TestRunnerSample.h"

#include <string>

#include "client/app/ClientRun.h"
#include "client/app/DevopsSample.h"
#include "devops/test/OTestConfig.h"
#include "devops/test/OTestManager.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Time.h"

namespace Vorex::Client {
namespace {

constexpr const char* kSystemName = "TestRunnerSample";
// A controller that never comes (or never starts a run) does not hold the run for longer than this.
constexpr double kHoldSeconds = 60;

class TestRunnerSample {
public:
    void Start(int port) {
        // The port is set before the runner is registered and initialised, so that it is in place
        // by then.
        Devops::Test::OTestConfig::Port = port;
        Devops::Test::OTestManager::RegisterToCore();
        Devops::Test::OTestManager::InitGameObj();
        HoldDevelopmentRun();
        m_startedAt = Platform::Time::RealtimeSinceStartup();
        Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::PostLateUpdate, kSystemName, [this] { Frame(); });
        PrintLine("test runner: started, its command server on loopback");
    }

private:
    void Frame() {
        if (m_released)
            return;
        auto* manager = Devops::Test::OTestManager::Instance();
        if (manager && manager->Testing)
            m_sawRun = true;
        // `Testing` is false before a run as well as after it, so only a false that follows a seen
        // true counts as the end.
        const bool ended = m_sawRun && manager && !manager->Testing;
        if (ended || Platform::Time::RealtimeSinceStartup() - m_startedAt > kHoldSeconds) {
            // Latched so that the one hold taken in Start is released exactly once, although the
            // system stays registered.
            m_released = true;
            PrintLine(ended ? "test runner: the run ended" : "test runner: no run came");
            ReleaseDevelopmentRun();
        }
    }

    double m_startedAt = 0;
    bool m_sawRun = false;
    bool m_released = false;
};

} // namespace

void StartTestRunnerSample(int commandPort) {
    static bool started = false;
    // Outside a development build this returns before `started` is set.
    if (started || !Core::DevelopmentSetting::IsDevelopmentBuild())
        return;
    started = true;
    static TestRunnerSample sample;
    sample.Start(commandPort);
}

} // namespace Vorex::Client
