/*
 * Checks the debug panel's log box by running whole engine frames and reading back the box that
 * the GUI pass drew. Log lines go from Platform::Log into a DebugLogBuffer, whose getter the panel
 * calls while drawing; a one-off text takes the box's place until its time runs out. The anchor
 * test asks the panel for its rectangle directly, then confirms one case through a drawn frame.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/core/debug/DebugLogBuffer.h"
#include "framework/core/debug/DebugUIPanel.h"
#include "framework/core/debug/tests/DebugPanelFixture.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

using namespace Vorex::Core;
using namespace Vorex::Core::Testing;
using Platform::GUIDrawKind;

namespace {

using DebugPanelLogTest = DebugPanelFixture;

// Gives the first box of the last GUI pass, or null when none was drawn. The pointer refers into
// the GUI's own list, so the tests look the box up again after each frame.
const Platform::GUIDrawCommand* LogBox() {
    for (auto& c : Platform::GUI::DrawCommands())
        if (c.kind == GUIDrawKind::Box)
            return &c;
    return nullptr;
}

TEST_F(DebugPanelLogTest, LiveLogBoxShowsCapturedLogLines) {
    DebugLogBuffer buffer(2);
    auto panel = DebugUIPanel::Instance();
    panel->ShowLog(buffer.Getter());
    Platform::Log::Info("first");
    Platform::Log::Warning("disk low");
    std::thread worker([] { Platform::Log::Error("socket closed"); }); // lines arrive from any thread
    // Joining before the frame puts the worker's line in the buffer before the getter runs, so the
    // expected order of lines is fixed.
    worker.join();
    Frame();

    auto* box = LogBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "[Warning] disk low\n[Error] socket closed") << "the oldest line gave way";
    EXPECT_FLOAT_EQ(box->rect.x, 0);
    EXPECT_FLOAT_EQ(box->rect.width, 1920 * DebugUIPanel::DefaultLogScale);
    EXPECT_EQ(box->style.normal.textColor, Platform::Color::White());
    EXPECT_FLOAT_EQ(box->style.normal.background->GetPixel(0, 0).a, 0.3f);
    EXPECT_TRUE(box->style.wordWrap);

    Platform::Log::Info("later");
    Frame();
    ASSERT_NE(LogBox(), nullptr);
    EXPECT_EQ(LogBox()->text, "[Error] socket closed\n[Info] later") << "read again on every pass";

    panel->HideLog();
    Frame();
    EXPECT_EQ(LogBox(), nullptr);
}

TEST_F(DebugPanelLogTest, OneOffTextStaysFiveSecondsThenTheLiveLogReturns) {
    DebugLogBuffer buffer;
    auto panel = DebugUIPanel::Instance();
    panel->ShowLog(buffer.Getter());
    Platform::Log::Info("live");
    panel->ShowLogOnce("saved");
    Platform::Time::SetTimeScale(0); // a paused game still runs the panel's timers
    for (int i = 0; i < 20; ++i)     // 20 x 0.25 = 5 s: not yet above the duration
        Frame();
    ASSERT_NE(LogBox(), nullptr);
    EXPECT_EQ(LogBox()->text, "saved");
    // The 21st frame takes the age to 5.25 s, above the duration, and the box falls back to the
    // live getter.
    Frame();
    EXPECT_FALSE(panel->IsLogOnceShown());
    ASSERT_NE(LogBox(), nullptr);
    EXPECT_EQ(LogBox()->text, "[Info] live");

    // HideLog leaves a one-off text to run out.
    panel->ShowLogOnce("again");
    panel->HideLog();
    Frame();
    ASSERT_NE(LogBox(), nullptr);
    EXPECT_EQ(LogBox()->text, "again");
    panel->UpdateElapsed(5.5f);
    Frame();
    EXPECT_EQ(LogBox(), nullptr);
}

TEST_F(DebugPanelLogTest, LogBoxSitsAtItsAnchor) {
    // Must come before Instance(): the panel belongs to the running engine, and this call replaces
    // the fixture's one.
    StartEngine(1000, 500);
    auto panel = DebugUIPanel::Instance();
    panel->SetLogPanelScale(1);
    struct Case {
        LogAnchor anchor;
        Platform::Rect rect;
    };
    // Scale 1 stores 0.2, so the box is 1000 x 0.2 = 200 wide and 500 x 0.2 = 100 high. Right-hand
    // boxes start at 1000 - 200 = 800, centred ones at 800 / 2 = 400. The value 42 matches no
    // enumerator and is placed like CenterTop.
    const Case cases[] = {
        {LogAnchor::LeftTop, {0, 0, 200, 100}},      {LogAnchor::RightTop, {800, 0, 200, 100}},
        {LogAnchor::LeftBottom, {0, 400, 200, 100}}, {LogAnchor::RightBottom, {800, 400, 200, 100}},
        {LogAnchor::CenterTop, {400, 0, 200, 100}},  {LogAnchor::CenterBottom, {400, 400, 200, 100}},
        {LogAnchor::Center, {400, 200, 200, 100}},   {static_cast<LogAnchor>(42), {400, 0, 200, 100}},
    };
    for (const auto& c : cases) {
        panel->SetLogPanelAnchor(c.anchor);
        auto r = panel->GetLogRect();
        SCOPED_TRACE(static_cast<int>(c.anchor));
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.width, c.rect.width);
        EXPECT_FLOAT_EQ(r.height, c.rect.height);
    }
    // Scale 2 stores 0.4: the box is 400 x 200, and its left edge at the right anchor is 1000 -
    // 400 = 600.
    panel->SetLogPanelScale(2);
    panel->SetLogPanelAnchor(LogAnchor::RightBottom);
    panel->ShowLogOnce("big");
    Frame();
    ASSERT_NE(LogBox(), nullptr);
    EXPECT_FLOAT_EQ(LogBox()->rect.x, 600);
    EXPECT_FLOAT_EQ(LogBox()->rect.height, 200);
}

} // namespace
