/*
 * Holds one process-wide set of clock values that the engine writes through the detail functions
 * and game code reads through the static getters. BeginFrameTime derives the scaled delta and adds
 * to the running totals, SetInFixedStep switches DeltaTime between frame and step length, and
 * EndFrameTime counts the frame. ResetTime returns everything to its starting values.
 */
#include "platform/engine/Time.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "platform/engine/detail/EngineState.h"

namespace Platform {
namespace {

struct TimeState {
    // Main thread only.
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    bool inFixedStep = false;
    // Read from any thread.
    std::atomic<int> frameCount{0};
    // Chooses what RealtimeSinceStartup reads: the sum in manualRealtime, or the steady clock
    // measured from start.
    std::atomic<bool> manualClock{true};
    std::atomic<double> manualRealtime{0};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(); // set before threads read it
};

TimeState& T() {
    static TimeState state;
    return state;
}

} // namespace

namespace detail {

void ResetTime(bool manualClock, std::chrono::steady_clock::time_point start) {
    auto& t = T();
    t.deltaTime = t.unscaledDeltaTime = 0;
    t.timeScale = 1;
    t.fixedDeltaTime = 0.02f;
    t.time = t.unscaledTime = t.fixedTime = 0;
    t.inFixedStep = false;
    t.frameCount = 0;
    t.manualClock = manualClock;
    t.manualRealtime = 0;
    t.start = start;
}

void BeginFrameTime(float unscaledDelta) {
    auto& t = T();
    t.unscaledDeltaTime = unscaledDelta;
    // The scale is applied once, here, so a later SetTimeScale does not alter this frame's delta:
    // 0.1 at scale 0.5 stays 0.05.
    t.deltaTime = unscaledDelta * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += unscaledDelta;
    if (t.manualClock)
        t.manualRealtime = t.manualRealtime.load() + unscaledDelta;
}

void AdvanceManualRealtime(double seconds) {
    auto& t = T();
    t.manualRealtime = t.manualRealtime.load() + seconds;
}

void SetInFixedStep(bool inFixed, double fixedTime) {
    // Both values are written on each call, so leaving a step must pass the time FixedTime should
    // go on reporting.
    T().inFixedStep = inFixed;
    T().fixedTime = fixedTime;
}

void EndFrameTime() {
    T().frameCount.fetch_add(1);
}

} // namespace detail

float Time::DeltaTime() {
    return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
double Time::TimeSinceStart() {
    return T().time;
}
double Time::UnscaledTime() {
    return T().unscaledTime;
}
double Time::FixedTime() {
    return T().fixedTime;
}
int Time::FrameCount() {
    return T().frameCount.load();
}
float Time::TimeScale() {
    return T().timeScale;
}

void Time::SetTimeScale(float scale) {
    // NaN compares false with 0 and would pass the second test alone, hence isfinite. Zero is
    // allowed and freezes scaled time.
    if (!std::isfinite(scale) || scale < 0)
        throw std::invalid_argument("Time scale must be finite and >= 0");
    T().timeScale = scale;
}

float Time::FixedDeltaTime() {
    return T().fixedDeltaTime;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0)
        throw std::invalid_argument("Fixed delta time must be finite and > 0");
    T().fixedDeltaTime = seconds;
}

double Time::RealtimeSinceStartup() {
    auto& t = T();
    if (t.manualClock)
        return t.manualRealtime.load();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t.start).count();
}

bool Time::InFixedTimeStep() {
    return T().inFixedStep;
}

} // namespace Platform
