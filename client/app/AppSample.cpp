/*
 * Runs a small app on the app framework and prints a line for its start-up items, its start, its
 * clock ticks and its quit. AppSample::Start creates SampleApp on a new root object, and the
 * framework calls the overrides from there. OnAppInit sets up the timers, two start-up items and a
 * counter for each of three loop phases; OnAppStart starts the clock; OnApplicationQuit prints the
 * totals. The timer manager's clock and the printed game times both come from GameTimeMs, so they
 * can be compared directly.
 */
#include "client/app/AppSample.h"

#include <cmath>
#include <limits>
#include <string>

#include "app-core/app/App.h"
#include "app-core/timers/TimerManager.h"
#include "client/app/ClientRun.h"
#include "client/app/Progress.h"
#include "native/core/memory/DefaultDebug.h"
#include "native/core/memory/QmDebug.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace Vorex::Client {
namespace {

using OrbCore::TimerManager;

constexpr int kClockInterval = 1000;
constexpr int kSecondItemFrames = 3;

// Gives the timer manager engine time and the engine's frame count instead of the system clock.
struct GameClock : OrbCore::ILocalTime {
    std::int64_t NowTime() const override { return AppSample::GameTimeMs(); }
    std::int32_t NowFrame() const override { return Platform::Time::FrameCount(); }
};

// The first item finishes inside its Run; the second a few frames later, on a frame call-later.
class StartupItem : public OrbCore::IBlockItem {
public:
    StartupItem(std::string name, int frames) : m_name(std::move(name)), m_frames(frames) {}
    void Run(const std::function<void()>& complete, const std::function<void(float)>& progress) override {
        // Zero frames completes before Run returns, without touching the timer manager.
        if (m_frames == 0) {
            complete();
            return;
        }
        progress(0.5f);
        // Needs the timer manager initialised and running in the loop, since that is what calls
        // complete after the frame delay. Until then the item stands at half progress.
        TimerManager::AddCalllater(m_frames, true, complete, true);
    }
    void Dispose() override {}
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    int m_frames;
};

// Counts the frames its phase ran it.
class PhaseCounter : public OrbCore::IUpdate {
public:
    explicit PhaseCounter(std::string name) : m_name(std::move(name)) {}
    const std::string& profileName() const override { return m_name; }
    bool CheckCondition() override { return true; }
    void Execute() override { ++count; }
    void Destroy() override {}
    int count = 0;

private:
    std::string m_name;
};

class SampleApp : public OrbCore::App<SampleApp> {
public:
    const Platform::Reflection::RegisteredModule* appExeuteAssembly() const override { return nullptr; }

    void OnAppInit(const Types&) override {
        // Comes before the items are added: "assets" waits on a timer, which needs the clock given
        // here.
        TimerManager::Init(std::make_shared<GameClock>());
        AddInitItem(std::make_shared<StartupItem>("config", 0));
        AddInitItem(std::make_shared<StartupItem>("assets", kSecondItemFrames));
        // Appends to the current list so that the timer manager stays in the loop. A list of
        // m_update alone would leave it out, and neither the second start-up item nor the
        // one-second clock would fire.
        auto items = OrbCore::GameLoop::updateLoopItems(); // the timer manager first
        items.push_back(m_update);
        OrbCore::GameLoop::SetUpdateLoopItems(items);
        OrbCore::GameLoop::SetPreLateUpdateLoopItems({m_preLate});
        OrbCore::GameLoop::SetLateUpdateLoopItems({m_late});
    }

    void CompleteStartupItem(const std::shared_ptr<OrbCore::IBlockItem>& item, int useTime) override {
        // The cast relies on the queued items being StartupItem objects, as both added in
        // OnAppInit are. Adding another type there means changing this line.
        PrintLine("app: start-up item " + static_cast<StartupItem&>(*item).name() + " done in " +
                  std::to_string(useTime) + " ms, progress " + FormatFixed(startUpQueue()->progress(), 2));
    }

    void OnAppStart() override {
        m_clockStart = AppSample::GameTimeMs();
        PrintLine("app: OnAppStart at game time " + std::to_string(m_clockStart) + " ms; the 1-second clock starts");
        // The callback captures this, so the app object must live for as long as the clock can
        // tick.
        TimerManager::AddClock(
            std::numeric_limits<int>::max(), false,
            [this](int currentTime) {
                ++m_ticks;
                PrintLine("app: tick " + std::to_string(m_ticks) + " (" + std::to_string(currentTime) +
                          " ms) at game time " + std::to_string(AppSample::GameTimeMs()) + " ms");
            },
            nullptr, kClockInterval, true);
    }

    void OnApplicationQuit() override {
        PrintLine("app: phases ran update " + std::to_string(m_update->count) + ", pre-late " +
                  std::to_string(m_preLate->count) + ", late " + std::to_string(m_late->count) + " times");
        PrintLine("app: quit at game time " + std::to_string(AppSample::GameTimeMs()) +
                  " ms; the 1-second clock started at " + std::to_string(m_clockStart) + " ms and ticked " +
                  std::to_string(m_ticks) + " times");
    }

    void OnFocusChanged(bool) override {}
    void OnLowMemory() override {}
    void OnApplicationPaused(bool) override {}

private:
    // The app keeps its own references beside those handed to GameLoop, so the counts can still be
    // read at quit.
    std::shared_ptr<PhaseCounter> m_update = std::make_shared<PhaseCounter>("sample.update");
    std::shared_ptr<PhaseCounter> m_preLate = std::make_shared<PhaseCounter>("sample.prelate");
    std::shared_ptr<PhaseCounter> m_late = std::make_shared<PhaseCounter>("sample.late");
    // Stays -1 if the app quits before OnAppStart; the quit line then shows -1 ms and 0 ticks.
    std::int64_t m_clockStart = -1;
    int m_ticks = 0;
};

} // namespace

void AppSample::Start() {
    SampleApp::Create(Platform::SceneObject::Create("AppRoot"), std::make_shared<Report>());
}

std::int64_t AppSample::GameTimeMs() {
    // Rounds to the nearest millisecond: 1.9996 s gives 2000, where a plain cast would give 1999.
    return std::llround(Platform::Time::TimeSinceStart() * 1000.0);
}

void AppSample::Report::ReportException(const std::exception& e) {
    const VeRaze::DefaultDebugContext context(this);
    VeRaze::QmDebug::LogException(&context, e);
}

void AppSample::Report::ReportGameError(const std::string& error) {
    VeRaze::QmDebug::LogError(error);
}

void AppSample::Report::ReportGameLog(const std::string& log) {
    VeRaze::QmDebug::Log(log);
}

} // namespace Vorex::Client
