// The desktop helpers: the performance-counter clock, exact over the counter's range, and the window-system calls
// that Linux does not have.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "client/shell/desktop/Win32API.h"
#include "client/shell/desktop/Win32Help.h"
#include "client/shell/desktop/Win32Time.h"
#include "client/shell/foundation/TextFormat.h"
#include "platform/engine/PerformanceCounter.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"
#include "platform/threading/WaitClock.h"

namespace {

using namespace Vorex::Shell;

class DesktopHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        Platform::WaitClock::UseManual(); // the counter stands still between setting and reading it
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(DesktopHelpersTest, CurTimeIsCounterMillisecondsComputedExactly) {
    struct Case {
        std::int64_t frequency, count, milliseconds;
    };
    const Case cases[] = {
        {10'000'000, 123'456'789, 12'345},
        // Doubles would lose the last count here (2^53 + 1) and round up there.
        {1000, 9'007'199'254'740'993, 9'007'199'254'740'993},
        {10'000'000, std::numeric_limits<std::int64_t>::max(), 922'337'203'685'477},
        {3'000'017, 3'000'016, 999},
    };
    for (const Case& c : cases) {
        Vorex::Testing::FreshProcess();
        Platform::WaitClock::UseManual();
        Platform::PerformanceCounter::SetFrequency(c.frequency);
        Platform::PerformanceCounter::SetCount(c.count);
        EXPECT_EQ(Win32Time::CurTime(), c.milliseconds) << c.frequency << " " << c.count;
        EXPECT_EQ(Win32Time::Ticks(), c.count);
        EXPECT_EQ(Win32Time::freq, c.frequency);
    }
}

TEST_F(DesktopHelpersTest, TheFrequencyIsReadOnceAndKept) {
    Platform::PerformanceCounter::SetFrequency(1000);
    Platform::PerformanceCounter::SetCount(5000);
    EXPECT_EQ(Win32Time::CurTime(), 5000);
    Platform::PerformanceCounter::SetFrequency(2000); // the counter now counts twice as fast
    Platform::WaitClock::Advance(std::chrono::seconds(1));
    EXPECT_EQ(Win32Time::Ticks(), 7000);
    EXPECT_EQ(Win32Time::CurTime(), 7000); // still divided by the frequency read first
}

struct NotAvailableCase : Vorex::Testing::NamedCase {
    const char* call;
    std::function<void()> invoke;
};

TEST_F(DesktopHelpersTest, WindowSystemCallsFailClearly) {
    const NotAvailableCase cases[] = {
        {{"keybd_event"}, "Win32API.keybd_event", [] { Win32API::keybd_event(0x41, 0, 0, 0); }},
        {{"PressKey"}, "Win32API.keybd_event", [] { Win32API::PressKey(0x41); }},
        {{"mouse_event"}, "Win32API.mouse_event", [] { Win32API::mouse_event(1, 2, 3, 0, 0); }},
        {{"MouseMove"}, "Win32API.mouse_event", [] { Win32API::MouseMove(2, 3); }},
        {{"GetCursorPos"},
         "Win32API.GetCursorPos",
         [] {
             Win32API::Point p;
             Win32API::GetCursorPos(p);
         }},
        {{"MouseLBClick"}, "Win32API.GetCursorPos", [] { Win32API::MouseLBClick(); }},
        {{"GetProcessWnd"}, "Win32Help.GetProcessWnd", [] { Win32Help::GetProcessWnd(); }},
        {{"GetImeStatus"}, "Win32Help.GetImeStatus", [] { Win32Help::GetImeStatus(); }},
        {{"Width"}, "Win32Help.Width", [] { Win32Help::Width(); }},
        {{"Height"}, "Win32Help.Height", [] { Win32Help::Height(); }},
    };
    for (const NotAvailableCase& c : cases) {
        try {
            c.invoke();
            ADD_FAILURE() << c.name << " pretended to succeed";
        } catch (const PlatformNotAvailableError& e) {
            EXPECT_EQ(std::string(e.what()), FormatText(PlatformNotAvailableError::kMessage, {c.call})) << c.name;
        }
    }
    EXPECT_NO_THROW(Win32Help::SetImeEnable(true)); // has no effect anywhere
}

} // namespace
