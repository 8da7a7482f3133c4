/*
 * Exercises the width limiter on a text that is narrower than its target, wider than it, or
 * stretched. The fixture measures the unrestricted preferred width once as `natural`, and the
 * tests set TargetWidth relative to it, so no expectation depends on the font's metrics. The
 * limiter is then triggered by AdjustWidth or by a resize, and the outcome is read from the
 * rectangle, the fitter or the log.
 */
#include "client/ui/controls/UITextMeshLinebreak.h"

#include <gtest/gtest.h>

#include <memory>

#include "client/ui/tests/UITestSupport.h"
#include "platform/log/Log.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Font.h"

namespace Vorex::Client::UI {
namespace {

using Assets::Tarsel::UI::UITextMeshLinebreak;
using Platform::Vector2;

// A label under the canvas with a real font, a size fitter and the width limiter, woken with its parts in place.
class UITextMeshLinebreakTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // A fatal failure here ends SetUp and gtest skips the test body, so no test runs on
        // pointers that were never set.
        ASSERT_TRUE(Platform::Font::FindOSFontFile("DejaVuSansMono")) << "the DejaVu fonts are installed by setup";
        MakeCanvasRoot();
        object = MakeRect("Label", canvasObject, {}, {100, 40});
        object->SetActive(false);
        text = object->AddComponent<Platform::TextMeshText>();
        text->SetFont(Platform::Font::CreateDynamicFontFromOSFont("DejaVuSansMono", 20));
        text->SetFontSize(20);
        text->SetText("A line of chat that is long enough to measure");
        fitter = object->AddComponent<Platform::ContentSizeFitter>();
        limiter = object->AddComponent<UITextMeshLinebreak>();
        object->SetActive(true);
        natural = text->PreferredWidth();
    }
    Vector2 Size() const { return RectOf(object)->GetSize(); }

    std::shared_ptr<Platform::SceneObject> object;
    std::shared_ptr<Platform::TextMeshText> text;
    std::shared_ptr<Platform::ContentSizeFitter> fitter;
    std::shared_ptr<UITextMeshLinebreak> limiter;
    float natural = 0;
};

TEST_F(UITextMeshLinebreakTest, ANarrowTextTakesItsWidthAndAWideOneIsHeldAtTheTarget) {
    EXPECT_EQ(fitter->VerticalFit(), Platform::ContentSizeFitter::FitMode::PreferredSize);
    // Keeps the second target, natural - 100, above zero.
    ASSERT_GT(natural, 100.0f);

    limiter->TargetWidth = natural + 100;
    limiter->AdjustWidth();
    EXPECT_EQ(fitter->HorizontalFit(), Platform::ContentSizeFitter::FitMode::PreferredSize);
    EXPECT_FLOAT_EQ(Size().x, natural);
    EXPECT_EQ(Size().y, 40.0f);

    // The horizontal fit has to be released for this target; a fitter still on PreferredSize would
    // ask for the full natural width again.
    limiter->TargetWidth = natural - 100;
    limiter->AdjustWidth();
    EXPECT_EQ(fitter->HorizontalFit(), Platform::ContentSizeFitter::FitMode::Unconstrained);
    EXPECT_FLOAT_EQ(Size().x, natural - 100);
    EXPECT_EQ(Size().y, 40.0f);
}

TEST_F(UITextMeshLinebreakTest, AResizeAdjustsTheWidthAgain) {
    limiter->TargetWidth = natural - 50;
    // AdjustWidth is not called here: the size change alone has to bring the width back from
    // natural + 300 to natural - 50.
    RectOf(object)->SetSize({natural + 300, 40}); // e.g. a layout pass widens it
    EXPECT_FLOAT_EQ(Size().x, natural - 50);
}

TEST_F(UITextMeshLinebreakTest, AStretchedTextLogsItsErrorAndKeepsItsSize) {
    auto rect = RectOf(object);
    // Different x anchors (0 and 1) stretch the rectangle horizontally, while the equal y anchors
    // leave the height unstretched.
    rect->SetAnchorMin({0, 0.5f});
    rect->SetAnchorMax({1, 0.5f});
    Platform::LogCapture log;
    limiter->AdjustWidth();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, UITextMeshLinebreak::kStretchedError));
    EXPECT_EQ(Size(), (Vector2{100, 40}));
}

} // namespace
} // namespace Vorex::Client::UI
