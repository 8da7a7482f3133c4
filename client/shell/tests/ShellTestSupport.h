// Shared fixtures of the shell's foundation tests: a fresh process, the device clock standing at a chosen moment
// in a chosen zone, the shell log's two sinks collecting their lines, and a probe of the start-up's after-clear
// hook.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/shell/foundation/Log.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/hotfix/service/HotfixService.h"
#include "platform/engine/DeviceClock.h"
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

// Whether the start-up's after-clear hook (ResVersionData::Delete, which clears the launched-game flag) runs when a
// full clean-up of the writable package is requested and carried out, as the next launch would. After the
// framework's start, so that the writable package and the stored build are there.
inline bool AfterClearHookRuns() {
    using Core::FileSystem::OuterPackage;
    Framework::Hotfix::HotfixService::SetHasLaunchedGame(true);
    OuterPackage::ForceDeleteOutPackageFilesOnNextLaunch();
    OuterPackage::ProcessOutPackageContent();
    // The clean-up forgets the stored build; the next launch stores it again, ready for another probe.
    OuterPackage::ProcessOutPackageContent();
    return !Framework::Hotfix::HotfixService::HasLaunchedGame();
}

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

} // namespace Vorex::Shell::Testing
