// app-core/diagnostics/FpsManager.h
//
// FpsManager — measures the frame rate once a second while sampling is on (StartSampleFps to EndSampleFps) and,
// when it is switched off, gives the average of the samples (rounded half to even) and the share of low samples
// (below fpsLowThres) in percent. LowFps is a sticky mark, set once the samples have stayed low for
// fpsLowMontiorContinuous seconds in a row (a good sample restarts the run) and cleared only by StartSampleFps.
// A sampling span starts its measuring afresh: its first sample covers the frames since StartSampleFps, never the
// time before it. Times are the engine's real time since start-up, in seconds.
// The measuring is done by the span's Updater, an update item the game places into a game-loop phase; it runs
// while sampling is on and ends the sampling when the loop tears it down.
// The windowed low-rate rule (fpsLowPeriodThres, fpsLowMonitorLowPeriod, fpaLowMonitorPeriod and its interval
// queue) is not built: its band runs from fpsLowThres to fpsLowPeriodThres, both 25, so it is empty and never fires.
// All state is static (process state, put back by the process reset).
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app-core/util/IUpdate.h"

namespace OrbCore {

class FpsManager {
public:
    static constexpr float CAL_PERIOD = 1.0f;
    static constexpr float fpsLowThres = 25;
    static constexpr std::int32_t fpsLowMontiorContinuous = 10;

    class Updater : public IUpdate {
    public:
        static constexpr const char* kProfileName = "FpsManager";
        const std::string& profileName() const override;
        bool CheckCondition() override;
        void Execute() override;
        void Destroy() override;
    };

    static void StartSampleFps();
    // Ends the span and computes the results; nothing while sampling is off, results kept without samples.
    static void EndSampleFps();
    // The update item of the current span (none before the first StartSampleFps).
    static std::shared_ptr<Updater> updater();

    // One frame of measurement: counts the frame and takes a sample once a period has passed.
    static void CalculateFps();
    // Takes `fps` as a sample (only while sampling is on).
    static void SampleFps(float fps);

    static float CalcFps();
    static std::int32_t LowFpsRate();
    static std::int32_t AverageFps();
    static bool LowFps();
    static bool SampleEnabled();
    static std::int32_t SampleCount();
};

} // namespace OrbCore
