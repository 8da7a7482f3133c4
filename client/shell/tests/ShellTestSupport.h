// Shared fixtures of the shell's foundation tests: a fresh process, the device clock standing at a chosen moment
// in a chosen zone, and the shell log's two sinks collecting their lines.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/foundation/Log.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/testing/FreshProcess.h"

namespace Vorex::Shell::Testing {

// A universal moment from its calendar fields.
inline Platform::DeviceClock::TimePoint Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0,
                                            int ms = 0) {
    using namespace std::chrono;
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

// The shell log's lines, as the two sinks receive them.
struct LogLines {
    std::vector<std::string> normal;
    std::vector<std::string> errors;
    void Install() {
        Log::logHandler = [this](const std::string& line) { normal.push_back(line); };
        Log::errorHandler = [this](const std::string& line) { errors.push_back(line); };
    }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    // The device clock stands at `utc` in zone `zone`.
    static void At(Platform::DeviceClock::TimePoint utc, const char* zone = "UTC") {
        Platform::DeviceClock::SetLocalZone(zone);
        Platform::DeviceClock::SetManualUtc(utc);
    }
};

// A fresh process with an engine running; `screen` gives the screen's size (0 by 0 leaves it as the engine has it).
class EngineTest : public ::testing::Test {
protected:
    explicit EngineTest(int screenWidth = 0, int screenHeight = 0) : width(screenWidth), height(screenHeight) {}
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        if (width > 0 && height > 0)
            Platform::Screen::SetSize(width, height);
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    std::unique_ptr<Platform::Engine> engine;

private:
    int width, height;
};

} // namespace Vorex::Shell::Testing
