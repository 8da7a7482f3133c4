// framework/core/debug/tests/DebugPanelFixture.h
//
// A fresh engine per test (1920 x 1080 unless a test builds another), the development setting on, and
// helpers that tap and click in GUI coordinates and find what the last GUI pass drew.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/base/DevelopmentSetting.h"
#include "framework/core/debug/DebugUIPanel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/imgui/GUI.h"

namespace Vorex::Core::Testing {

class DebugPanelFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.25f; // exact in binary, so timer sums compare exactly

    void SetUp() override {
        DevelopmentSetting::SetDevelopmentBuild(true);
        StartEngine(1920, 1080);
    }
    void TearDown() override {
        engine.reset();
        ::Vorex::Testing::FreshProcess();
    }

    void StartEngine(int width, int height) {
        engine.reset();
        Platform::EngineOptions options;
        options.app.screenWidth = width;
        options.app.screenHeight = height;
        engine = std::make_unique<Platform::Engine>(options);
    }

    void Frame(float dt = kFrame) { engine->Step(dt); }

    // A tap in the opening corner (pointer coordinates start at the bottom-left).
    static void CornerTap() { Platform::Input::Tap({10, 10}); }

    // Clicks the middle of a rectangle given in GUI coordinates (top-left origin).
    static void ClickGui(const Platform::Rect& r) {
        float h = static_cast<float>(Platform::Screen::Height());
        Platform::Input::Click({r.x + r.width / 2, h - (r.y + r.height / 2)});
    }

    static const Platform::GUIDrawCommand* Drawn(Platform::GUIDrawKind kind, const std::string& text) {
        for (auto& c : Platform::GUI::DrawCommands())
            if (c.kind == kind && c.text == text)
                return &c;
        return nullptr;
    }
    static const Platform::GUIDrawCommand* Button(const std::string& text) {
        return Drawn(Platform::GUIDrawKind::Button, text);
    }

    // Clicks the drawn button `text` and runs the frame that handles it.
    void Press(const std::string& text) {
        auto* button = Button(text);
        ASSERT_NE(button, nullptr) << "no button " << text;
        ClickGui(button->rect);
        Frame();
    }

    std::unique_ptr<Platform::Engine> engine;
};

} // namespace Vorex::Core::Testing
