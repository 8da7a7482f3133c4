// Shared fixture of the text widget tests: a fresh process and engine, and one widget of type Widget on a 400 by
// 100 rectangle at the screen origin, laid out with DejaVu Sans Mono at size 20 (skipped without the fonts).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI::Testing {

template <class Widget> class TextWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        if (!Platform::Font::FindOSFontFile("DejaVuSansMono"))
            GTEST_SKIP() << "the DejaVu fonts are not installed (scripts/setup installs fonts-dejavu-core)";
        engine.emplace();
        object = Platform::SceneObject::Create<Platform::RectTransform>("Text");
        Rect()->SetSize(400, 100);
        text = object->template AddComponent<Widget>();
        text->SetFont(Platform::Font::CreateDynamicFontFromOSFont("DejaVuSansMono", 20));
        text->SetFontSize(20);
    }
    void TearDown() override {
        text.reset();
        object.reset();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    std::shared_ptr<Platform::RectTransform> Rect() const {
        return std::dynamic_pointer_cast<Platform::RectTransform>(object->GetTransform());
    }

    std::optional<Platform::Engine> engine;
    std::shared_ptr<Platform::SceneObject> object;
    std::shared_ptr<Widget> text;
};

} // namespace Vorex::Client::UI::Testing
