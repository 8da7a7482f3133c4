/*
 * Checks how UI areas adapt to a canvas that differs from the 1920 by 1080 design and to the safe
 * margins of a device. The fixture builds a canvas with one inactive child, the test sets the
 * child's fields, and activation runs the matching code, whose result is then read from the rect,
 * the scale or the particle. Screen and orientation settings are static state, so tests that
 * depend on them set them before the step that reads them. The scale and orientation-event tests
 * also run a frame before they read a result.
 */
#include <gtest/gtest.h>

#include "client/ui/panels/MatchRectTransform.h"
#include "client/ui/panels/MatchUI.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/UIParticle.h"

namespace Vorex::Client::UI {
namespace {

using Platform::ScreenOrientation;
using Platform::Vector2;

class AdaptationTest : public Testing::UITest {
protected:
    // A root canvas of `size` with one child carrying T; the child is created inactive so that its authored
    // fields are set before creation runs.
    template <class T> std::shared_ptr<T> Under(Vector2 size, std::shared_ptr<Platform::SceneObject>* made = nullptr) {
        auto canvasObj = MakeRect("Root", nullptr, {}, size);
        canvasObj->AddComponent<Platform::Canvas>();
        auto child = MakeRect("Area", canvasObj, {}, {1920, 1080});
        child->SetActive(false);
        // A caller that has to activate the child asks for it through `made`; a test that only
        // calls getters can leave it out.
        if (made)
            *made = child;
        return child->AddComponent<T>();
    }
};

struct MatchCase : Vorex::Testing::NamedCase {
    MatchCase(const char* name, Vector2 target, bool oneSide, ScreenOrientation orientation, Vector2 size, float x)
        : NamedCase{name}, target(target), oneSide(oneSide), orientation(orientation), size(size), x(x) {}
    Vector2 target;
    bool oneSide;
    ScreenOrientation orientation;
    Vector2 size;
    // Expected local x of the area: half the width cut from one side, positive when the cut is on
    // the left and negative when it is on the right.
    float x;
};

class MatchUITable : public AdaptationTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchUITable, KeepsTheAreaInsideTheSafeWidth) {
    const auto& row = GetParam();
    // Both the screen and the canvas root are told the orientation, because no frame runs here
    // that could carry it from one to the other.
    Platform::Screen::SetOrientation(row.orientation);
    UICanvasRoot::SetOrientation(row.orientation);
    std::shared_ptr<Platform::SceneObject> area;
    auto match = Under<MatchUI>(row.target, &area);
    match->safeWidth = 80;
    match->OneSideSafe = row.oneSide;
    // A position unlike any expected one, so the x and z checks below can only pass if creation
    // overwrites it.
    RectOf(area)->SetLocalPosition({7, 9, 3});
    area->SetActive(true);
    EXPECT_EQ(match->Size(), row.size);
    EXPECT_EQ(RectOf(area)->GetSizeDelta(), row.size);
    EXPECT_FLOAT_EQ(RectOf(area)->GetLocalPosition().x, row.x);
    EXPECT_FLOAT_EQ(RectOf(area)->GetLocalPosition().z, 0) << "the authored pos is applied at creation";
}

// At 2400 wide a margin of 80 leaves 2400 - 160 = 2240 for both sides, or 2320 shifted by 40 for
// one. At 2000 only 80 units exceed the design width, so a side gives up at most 40: 1920 for
// both, or 1960 shifted by 20. At or below 1920 nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchUITable,
    ::testing::Values(
        MatchCase{"WideBothSides", {2400, 1080}, false, ScreenOrientation::LandscapeLeft, {2240, 1080}, 0},
        MatchCase{"WideOneSideLeft", {2400, 1080}, true, ScreenOrientation::LandscapeLeft, {2320, 1080}, 40},
        MatchCase{"WideOneSideRight", {2400, 1080}, true, ScreenOrientation::LandscapeRight, {2320, 1080}, -40},
        MatchCase{"FitsOneSide", {2000, 1080}, true, ScreenOrientation::LandscapeLeft, {1960, 1080}, 20},
        MatchCase{"FitsBothSides", {2000, 1080}, false, ScreenOrientation::LandscapeLeft, {1920, 1080}, 0},
        MatchCase{"DesignAspect", {1920, 1080}, true, ScreenOrientation::LandscapeLeft, {1920, 1080}, 0},
        MatchCase{"Narrower", {1440, 1080}, false, ScreenOrientation::LandscapeLeft, {1440, 1080}, 0}),
    Vorex::Testing::CaseName{});

TEST_F(AdaptationTest, SafeWidthComesFromTheDeviceSafeArea) {
    auto match = Under<MatchUI>({2400, 1080});
    Platform::ApplicationConfig desktop;
    desktop.platform = Platform::RuntimePlatform::LinuxPlayer;
    Platform::Application::Configure(desktop);
    EXPECT_FLOAT_EQ(match->GetSafeWidthLeft(), 100) << "desktop, no simulated platform";
    Platform::Screen::SetSize(2400, 1080);
    // The area starts at 120 and is 2160 wide, so 2400 - 120 - 2160 = 120 remains on the right as
    // well.
    Platform::Screen::SetSafeArea({120, 0, 2160, 1080});
    EXPECT_FLOAT_EQ(match->GetSafeWidthLeft(MatchUI::MoniRuntimePlatform::Android), 120);
    EXPECT_FLOAT_EQ(match->GetSafeWidthRight(MatchUI::MoniRuntimePlatform::Android), 120);
    EXPECT_FLOAT_EQ(match->GetSafeWidthLeft(MatchUI::MoniRuntimePlatform::iOS), 120 * 0.68f);
    // An authored safeWidth takes precedence over the value derived from the platform.
    match->safeWidth = 30;
    EXPECT_FLOAT_EQ(match->GetSafeWidthRight(), 30);
}

TEST_F(AdaptationTest, MatchUIFollowsTheOrientationEvent) {
    Platform::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    MakeCanvasRoot();
    RectOf(canvasObject)->SetSize(2400, 1080);
    auto area = MakeRect("Area", canvasObject, {}, {1920, 1080});
    area->SetActive(false);
    auto match = area->AddComponent<MatchUI>();
    match->safeWidth = 80;
    match->OneSideSafe = true;
    area->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(RectOf(area)->GetLocalPosition().x, 40);
    // Only the screen changes here and the area stays active, so the flip from 40 to -40 has to
    // come through the frame that follows.
    Platform::Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    Frame();
    EXPECT_FLOAT_EQ(RectOf(area)->GetLocalPosition().x, -40);
}

TEST_F(AdaptationTest, MatchRectTransformCoversOrFitsAndKeepsANativeSizeThatCovers) {
    struct Row {
        const char* name;
        Vector2 native, target;
        bool expand;
        Vector2 size;
    };
    // The two ratios of target to native decide the size: for 1000x500 in 3000x1200 they are 3 and
    // 2.4, so Expand takes 3 (3000x1500) and Shrink takes 2.4 (2400x1200). NativeCovers stays at
    // 2048x2048 although 1920x1920 would already cover the target.
    for (Row row : {Row{"NativeCovers", {2048, 2048}, {1920, 1080}, true, {2048, 2048}},
                    Row{"Expand", {1000, 500}, {3000, 1200}, true, {3000, 1500}},
                    Row{"Shrink", {1000, 500}, {3000, 1200}, false, {2400, 1200}},
                    Row{"ExpandWider", {1000, 200}, {3000, 1200}, true, {6000, 1200}},
                    Row{"SameAspect", {1000, 400}, {3000, 1200}, true, {3000, 1200}}}) {
        std::shared_ptr<Platform::SceneObject> obj;
        auto fit = Under<Tarsel::MatchRectTransform>(row.target, &obj);
        fit->SetNativeSize(row.native);
        fit->matchMode =
            row.expand ? Tarsel::MatchRectTransform::MatchMode::Expand : Tarsel::MatchRectTransform::MatchMode::Shrink;
        Vector2 told{};
        // The handler must be in place before activation, since that is when the size is computed
        // and reported.
        fit->onChangeSizeDeltaHandler = [&](Vector2 s) { told = s; };
        obj->SetActive(true);
        EXPECT_EQ(RectOf(obj)->GetSizeDelta(), row.size) << row.name;
        EXPECT_EQ(told, row.size) << row.name;
    }
}

TEST_F(AdaptationTest, MatchRectTransformCancelsTheShiftOfItsMatchUI) {
    Platform::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    UICanvasRoot::SetOrientation(ScreenOrientation::LandscapeLeft);
    std::shared_ptr<Platform::SceneObject> area;
    auto match = Under<MatchUI>({2400, 1080}, &area);
    match->safeWidth = 80;
    match->OneSideSafe = true;
    area->SetActive(true);
    // The area sits at +40, so the child needs -40 to be centred on the canvas again; its authored
    // x of 5 is replaced.
    auto inner = MakeRect("Background", area, {5, 6}, {10, 10});
    inner->SetActive(false);
    auto fit = inner->AddComponent<Tarsel::MatchRectTransform>();
    fit->SetNativeSize({100, 100});
    inner->SetActive(true);
    EXPECT_FLOAT_EQ(RectOf(inner)->GetLocalPosition().x, -40);
    // Despite its name this call sets the mode: false selects Shrink.
    fit->IsExpand(false);
    EXPECT_EQ(fit->matchMode, Tarsel::MatchRectTransform::MatchMode::Shrink);
}

TEST_F(AdaptationTest, ScaleMatchersScaleDesignedContentToTheTarget) {
    std::shared_ptr<Platform::SceneObject> obj;
    Under<ScaleMatch>({2400, 1080}, &obj);
    obj->SetActive(true);
    Frame();
    // 2400 / 1920 = 1.25 across and 1080 / 1080 = 1 down; z is written as 0.
    EXPECT_EQ(obj->GetTransform()->GetLocalScale(), (Platform::Vector3{1.25f, 1, 0}));

    std::shared_ptr<Platform::SceneObject> fx;
    auto particleMatch = Under<UIParticleScaleMatch>({2400, 2160}, &fx);
    auto particle = fx->AddComponent<Platform::UIParticle>();
    particle->SetScale3D({2, 2, 3});
    fx->SetActive(true);
    Frame();
    // The authored particle scale is multiplied by the ratios, 2 * 1.25 = 2.5 and 2 * 2160 / 1080
    // = 4, while z keeps its 3.
    EXPECT_EQ(particle->Scale3D(), (Platform::Vector3{2.5f, 4, 3}));
    EXPECT_NE(particleMatch, nullptr);
}

} // namespace
} // namespace Vorex::Client::UI
