// client/app/AppSample.h
//
// AppSample — what the hot-loaded game does with the application core, made by the client run once start-up is
// over: a sample application (App<T>) with two start-up items, one update item in each game-loop phase and a
// 1-second clock started from OnAppStart, on a game clock in milliseconds of the engine's game time. It prints
// "app:" lines for the start-up progress, OnAppStart, every tick and, when the engine quits (which destroys the
// application), the game time, the clock's start and its tick count, so that a harness can check one tick per
// game second. Its bug reporter logs exceptions through QmDebug::LogException, which the shell routes to its log.
// Threads: main thread, on a running engine.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>

#include "app-core/app/BugReport.h"

namespace Vorex::Client {

class AppSample {
public:
    // Makes the sample application; it lives until the engine quits.
    static void Start();

    // The game clock: the engine's game time in whole milliseconds, rounded.
    static std::int64_t GameTimeMs();

    // The sample's reporter: exceptions go to QmDebug::LogException with the reporter as context, game errors to
    // QmDebug::LogError, game logs to QmDebug::Log.
    class Report : public OrbCore::BugReport {
    public:
        void ReportException(const std::exception& e) override;
        void ReportGameError(const std::string& error) override;
        void ReportGameLog(const std::string& log) override;
    };
};

} // namespace Vorex::Client
