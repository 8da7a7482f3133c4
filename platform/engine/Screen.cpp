#include "platform/engine/Screen.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct State {
    std::mutex mutex;
    std::optional<Rect> safeArea; // under `mutex`; empty: the whole screen
    std::atomic<ScreenOrientation> orientation{ScreenOrientation::LandscapeLeft};
    std::atomic<int> sleepTimeout{Screen::SystemSetting};
};

State& S() {
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "Screen", [] {
    std::lock_guard lock(S().mutex);
    S().safeArea.reset();
    S().orientation = ScreenOrientation::LandscapeLeft;
    S().sleepTimeout = Screen::SystemSetting;
});

} // namespace

int Screen::Width() {
    return Application::ScreenWidth();
}

int Screen::Height() {
    return Application::ScreenHeight();
}

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("Screen size must be at least 1 by 1");
    Application::SetScreenSize(width, height);
}

Rect Screen::SafeArea() {
    std::lock_guard lock(S().mutex);
    if (S().safeArea)
        return *S().safeArea;
    return {0, 0, static_cast<float>(Width()), static_cast<float>(Height())};
}

void Screen::SetSafeArea(Rect area) {
    for (float v : {area.x, area.y, area.width, area.height})
        if (!std::isfinite(v))
            throw std::invalid_argument("Screen safe area must be finite");
    if (area.width < 0 || area.height < 0)
        throw std::invalid_argument("Screen safe area size must be >= 0");
    std::lock_guard lock(S().mutex);
    S().safeArea = area;
}

void Screen::ResetSafeArea() {
    std::lock_guard lock(S().mutex);
    S().safeArea.reset();
}

int Screen::SleepTimeout() {
    return S().sleepTimeout;
}

void Screen::SetSleepTimeout(int seconds) {
    S().sleepTimeout = seconds;
}

ScreenOrientation Screen::Orientation() {
    return S().orientation.load();
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    int value = static_cast<int>(orientation);
    if (value < 0 || value > 5)
        throw std::invalid_argument("Screen orientation must be 0 to 5");
    S().orientation = orientation;
}

} // namespace Platform
