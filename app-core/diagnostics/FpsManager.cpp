// app-core/diagnostics/FpsManager.cpp
#include "app-core/diagnostics/FpsManager.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/process/ProcessReset.h"

namespace OrbCore {
namespace {

// Counts frames, turns them into a rate about once a second, and sums the rates so that ending the
// span can give an average and a low share. The updater drives this from Execute through
// CalculateFps to SampleFps; calling SampleFps directly bypasses the frame counting. All of it
// works on the one state behind S(), which StartSampleFps must prepare first.
struct FpsState {
    bool sampleEnabled = false;
    float cachedFpsSum = 0;
    std::int32_t samepleCount = 0;
    std::int32_t lowFpsCount = 0;
    std::int32_t frameAccumulater = 0;
    float nextTimeForCalc = 0;
    float calcFps = 0;
    std::int32_t lowFpsRate = 0;
    std::int32_t averageFps = 0;
    float startLowFpsTime = 0;
    bool LowFps = false;
    std::shared_ptr<FpsManager::Updater> _updater;
};

FpsState& S() {
    static FpsState state;
    return state;
}

// The constant exists to run the registration during static initialisation. The reset assigns a
// whole new state, so added fields return to their defaults and the updater is released.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "FpsManager", [] { S() = {}; });

float RealTime() {
    return static_cast<float>(Platform::Time::RealtimeSinceStartup());
}

} // namespace

const std::string& FpsManager::Updater::profileName() const {
    static const std::string name = kProfileName;
    return name;
}

bool FpsManager::Updater::CheckCondition() {
    return S().sampleEnabled;
}

void FpsManager::Updater::Execute() {
    CalculateFps();
}

void FpsManager::Updater::Destroy() {
    EndSampleFps();
}

void FpsManager::StartSampleFps() {
    FpsState& s = S();
    s.samepleCount = 0;
    s.lowFpsCount = 0;
    s.cachedFpsSum = 0;
    s.LowFps = false;
    s.startLowFpsTime = 0;
    // Measuring starts now: a count or a due time left from an earlier span would make the first sample cover
    // the stopped gap.
    s.frameAccumulater = 0;
    s.nextTimeForCalc = RealTime() + CAL_PERIOD;
    s.sampleEnabled = true;
    s._updater = std::make_shared<Updater>();
}

void FpsManager::EndSampleFps() {
    FpsState& s = S();
    if (!s.sampleEnabled)
        return;
    s.sampleEnabled = false;
    // Without samples both divisions below would be by zero; the earlier results stay.
    if (s.samepleCount == 0)
        return;
    // In the default rounding mode halves go to even: 49 / 2 = 24.5 gives 24.
    s.averageFps = static_cast<std::int32_t>(std::nearbyint(s.cachedFpsSum / static_cast<float>(s.samepleCount)));
    // Integer division truncates: 2 low samples of 3 give 200 / 3 = 66.
    s.lowFpsRate = s.lowFpsCount * 100 / s.samepleCount;
}

std::shared_ptr<FpsManager::Updater> FpsManager::updater() {
    return S()._updater;
}

void FpsManager::CalculateFps() {
    FpsState& s = S();
    ++s.frameAccumulater;
    const float t = RealTime();
    if (t <= s.nextTimeForCalc)
        return;
    // The due time is the period's start plus CAL_PERIOD, so the divisor is the full time since
    // that start: due at 11, now 11.5, 45 frames give 45 / 1.5 = 30.
    const float fps = static_cast<float>(s.frameAccumulater) / (t - s.nextTimeForCalc + CAL_PERIOD);
    s.frameAccumulater = 0;
    s.nextTimeForCalc = RealTime() + CAL_PERIOD;
    SampleFps(fps);
}

void FpsManager::SampleFps(float fps) {
    FpsState& s = S();
    s.calcFps = fps;
    if (!s.sampleEnabled)
        return;
    s.cachedFpsSum += fps;
    ++s.samepleCount;
    if (fps < fpsLowThres) {
        ++s.lowFpsCount;
        if (!s.LowFps) {
            const float now = RealTime();
            // Zero means no low run is open; the first low sample only opens one.
            if (s.startLowFpsTime == 0)
                s.startLowFpsTime = now;
            if (now - s.startLowFpsTime >= static_cast<float>(fpsLowMontiorContinuous))
                s.LowFps = true;
        }
    } else if (!s.LowFps) {
        s.startLowFpsTime = 0;
    }
}

float FpsManager::CalcFps() {
    return S().calcFps;
}
std::int32_t FpsManager::LowFpsRate() {
    return S().lowFpsRate;
}
std::int32_t FpsManager::AverageFps() {
    return S().averageFps;
}
bool FpsManager::LowFps() {
    return S().LowFps;
}
bool FpsManager::SampleEnabled() {
    return S().sampleEnabled;
}
std::int32_t FpsManager::SampleCount() {
    return S().samepleCount;
}

} // namespace OrbCore
