/*
 * Checks the component that publishes the UI cameras and canvases through static calls.
 * MakeCanvasRoot supplies a complete root and the objects the tests compare against; tests of
 * absent parts build their own or go without. The first root created becomes the registered
 * instance, while later ones stay unregistered but keep watching the screen orientation. Because
 * the instance, the orientation event and the saved culling mask are reached statically, the order
 * of creating roots, adding listeners and changing the screen decides what a test sees. The
 * remaining tests cover the scale factor, main camera culling and the overlay camera stack.
 */
#include <gtest/gtest.h>

#include "client/ui/panels/UICanvasRoot.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/engine/Screen.h"
#include "platform/log/Log.h"

namespace Vorex::Client::UI {
namespace {

using Platform::LogCapture;
using Platform::LogLevel;
using Platform::Screen;
using Platform::ScreenOrientation;

class UICanvasRootTest : public Testing::UITest {};

TEST_F(UICanvasRootTest, RegistersOnceAndPublishesItsCamerasAndCanvases) {
    // Set before the root exists, so creation is what has to pick the value up.
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    int changes = 0;
    // The event can be subscribed to without a root. Listening this early is what lets the test
    // count the change raised during creation.
    UICanvasRoot::OnScreenOrientationChangeEvent().AddListener([&] { ++changes; });
    MakeCanvasRoot();
    EXPECT_EQ(UICanvasRoot::Instance(), root);
    EXPECT_EQ(UICanvasRoot::UICamera(), uiCamera);
    EXPECT_EQ(UICanvasRoot::MainCamera(), mainCamera);
    EXPECT_EQ(UICanvasRoot::CommonCanvas(), canvas);
    EXPECT_EQ(UICanvasRoot::OverlayCanvas(), overlay);
    EXPECT_EQ(UICanvasRoot::CommonRoot(), RectOf(canvasObject));
    EXPECT_EQ(UICanvasRoot::Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(changes, 1) << "creation runs the orientation change once";
    EXPECT_EQ(scaler->ReferenceResolution(), (Platform::Vector2{1920, 1080}));

    // Capturing starts after the first root, so the error found can only come from the second.
    LogCapture log;
    auto second = MakeRect("SecondRoot", nullptr)->AddComponent<UICanvasRoot>();
    EXPECT_TRUE(log.Has(LogLevel::Error, UICanvasRoot::kNotSingleton));
    EXPECT_EQ(UICanvasRoot::Instance(), root);
    EXPECT_EQ(second->uiCamera, nullptr);
    // A rejected root must not run the orientation change again; the count stays at the one from
    // the first creation.
    EXPECT_EQ(changes, 1);
}

TEST_F(UICanvasRootTest, RaisesTheOrientationChangeOnceInTheFirstFrameThatSeesIt) {
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    MakeCanvasRoot();
    MakeRect("SecondRoot", nullptr)->AddComponent<UICanvasRoot>(); // unregistered, still watching
    int changes = 0;
    // Added after both roots are made, so creation does not count and the first two frames must
    // leave the counter at 0.
    UICanvasRoot::OnScreenOrientationChangeEvent().AddListener([&] { ++changes; });
    Frames(2);
    EXPECT_EQ(changes, 0);
    // A deliberately wrong resolution: getting 1920 by 1080 back proves that the orientation
    // change writes it anew.
    scaler->SetReferenceResolution({1, 1});
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    Frame();
    // Two roots watch, yet one change is raised: once one of them has handled the new orientation,
    // the other must no longer see a difference.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(UICanvasRoot::Orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(scaler->ReferenceResolution(), (Platform::Vector2{1920, 1080}));
    Frames(3);
    EXPECT_EQ(changes, 1);
}

TEST_F(UICanvasRootTest, AnUnregisteredRootStillRaisesTheChangeWhenTheRegisteredOneIsGone) {
    MakeCanvasRoot();
    auto second = MakeRect("SecondRoot", nullptr)->AddComponent<UICanvasRoot>();
    Platform::Object::Destroy(root->GetSceneObject());
    // The frame lets the destruction take effect before the listener is added, so what is counted
    // below comes from the remaining root.
    Frame();
    int changes = 0;
    UICanvasRoot::OnScreenOrientationChangeEvent().AddListener([&] { ++changes; });
    Screen::SetOrientation(ScreenOrientation::Portrait);
    Frame();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(UICanvasRoot::CommonRoot(), nullptr) << "a destroyed root counts as absent";
}

TEST_F(UICanvasRootTest, ScaleFactorFollowsTheScreenAspect) {
    struct Row {
        int width, height;
        float factor;
    };
    // The factor is the screen aspect divided by the design aspect, capped at 1. 2340 / 1080 =
    // 2.17 exceeds 16:9 = 1.78 and gives 1; 1440 / 1080 = 1.33 gives 1.33 / 1.78 = 0.75.
    for (Row row : {Row{2340, 1080, 1.0f}, Row{1920, 1080, 1.0f}, Row{1440, 1080, 0.75f}}) {
        Screen::SetSize(row.width, row.height);
        EXPECT_FLOAT_EQ(UICanvasRoot::ScaleFactor(), row.factor) << row.width << " by " << row.height;
    }
    EXPECT_FLOAT_EQ(UICanvasRoot::DesignAspectRatio(), 16.0f / 9.0f) << "works without a root";
    MakeCanvasRoot();
    // With a 4:3 design the same 1440 by 1080 screen now fits exactly, and a square one gives 1 /
    // 1.33 = 0.75.
    root->designResolutionRatio = {1440, 1080};
    Screen::SetSize(1440, 1080);
    EXPECT_FLOAT_EQ(UICanvasRoot::ScaleFactor(), 1.0f);
    Screen::SetSize(1080, 1080);
    EXPECT_FLOAT_EQ(UICanvasRoot::ScaleFactor(), 0.75f);
    EXPECT_FLOAT_EQ(root->scaleFactor, 0.75f) << "a registered root stores the factor";
}

TEST_F(UICanvasRootTest, MissingChildrenKeepWhatWasFoundBeforeThem) {
    auto rootObj = MakeRect("UIRoot", nullptr);
    auto cameraObject = MakeRect("Camera", rootObj);
    auto camera = cameraObject->AddComponent<Platform::Camera>();
    // The overlay canvas does exist, so a null overlayCanvas below shows that the search never
    // reached it, the common canvas before it being absent.
    auto overlayObject = MakeRect("Canvas_Overlay", rootObj);
    overlayObject->AddComponent<Platform::Canvas>();
    // Added last: the object is active, so creation searches the children at once and they must
    // already be in place.
    auto noCanvas = rootObj->AddComponent<UICanvasRoot>();
    EXPECT_EQ(UICanvasRoot::Instance(), noCanvas) << "registered all the same";
    EXPECT_EQ(noCanvas->uiCamera, camera);
    EXPECT_EQ(noCanvas->commonCanvas, nullptr);
    EXPECT_EQ(noCanvas->overlayCanvas, nullptr) << "the search stops at the first missing child";
    EXPECT_EQ(noCanvas->commonCanvasScaler, nullptr);
    EXPECT_EQ(UICanvasRoot::CommonRoot(), nullptr);
}

TEST_F(UICanvasRootTest, CallsThatNeedARootOrAMainCameraAnswerNoneWithAnError) {
    LogCapture log;
    EXPECT_EQ(UICanvasRoot::UICamera(), nullptr);
    EXPECT_EQ(UICanvasRoot::CommonCanvas(), nullptr);
    EXPECT_EQ(UICanvasRoot::OverlayCanvas(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.Has(LogLevel::Error, UICanvasRoot::kNoRoot));
    EXPECT_EQ(UICanvasRoot::CommonRoot(), nullptr);

    log.Clear();
    UICanvasRoot::CloseMainCameraCulling();
    UICanvasRoot::OpenMainCameraCulling();
    // This root has no children and no main camera. Its creation must log no error itself, or the
    // count below would be off.
    auto holder = MakeRect("Holder", nullptr)->AddComponent<UICanvasRoot>();
    auto overlayCamera = Platform::SceneObject::Create("Overlay")->AddComponent<Platform::Camera>();
    holder->AddOverlayCamera(overlayCamera);
    holder->AddOverlayCamera(overlayCamera, 0);
    holder->RemoveOverlayCamera(overlayCamera);
    // Two culling calls, two adds (append and insert) and one remove make five errors, one per
    // call.
    EXPECT_EQ(log.Count(LogLevel::Error), 5u);
    EXPECT_TRUE(log.Has(LogLevel::Error, UICanvasRoot::kNoMainCamera));
}

TEST_F(UICanvasRootTest, CullingClosesAndReopensWithoutLosingTheMask) {
    MakeCanvasRoot();
    mainCamera->SetCullingMask(0x00FF);
    // With nothing saved yet, opening falls back to the default mask and replaces the 0x00FF set
    // just before.
    UICanvasRoot::OpenMainCameraCulling();
    EXPECT_EQ(mainCamera->CullingMask(), UICanvasRoot::kDefaultCullingMask) << "open before any close";
    EXPECT_EQ(UICanvasRoot::kDefaultCullingMask, 1061032081);

    mainCamera->SetCullingMask(0x0F0F);
    UICanvasRoot::CloseMainCameraCulling();
    EXPECT_EQ(mainCamera->CullingMask(), 0);
    // Were the mask saved again here, 0 would overwrite 0x0F0F and opening would leave the camera
    // drawing nothing.
    UICanvasRoot::CloseMainCameraCulling(); // a second close keeps the mask the first one saved
    EXPECT_EQ(UICanvasRoot::CullingIndex(), 0x0F0F);
    UICanvasRoot::OpenMainCameraCulling();
    EXPECT_EQ(mainCamera->CullingMask(), 0x0F0F);

    mainCamera->SetCullingMask(0x7);
    UICanvasRoot::CloseMainCameraCulling();
    UICanvasRoot::OpenMainCameraCulling();
    EXPECT_EQ(mainCamera->CullingMask(), 0x7) << "after an open, the next close saves again";
}

TEST_F(UICanvasRootTest, OverlayStackAppendsInsertsOnceAndRemoves) {
    MakeCanvasRoot();
    auto a = Platform::SceneObject::Create("A")->AddComponent<Platform::Camera>();
    auto b = Platform::SceneObject::Create("B")->AddComponent<Platform::Camera>();
    // A reference, so the checks follow the live stack.
    auto& stack = mainCamera->CameraStack();
    root->AddOverlayCamera(a);
    root->AddOverlayCamera(a);
    EXPECT_EQ(stack.size(), 2u) << "append checks no duplicate";
    // An index means insert, and this form does check for duplicates. The stack goes from a, a to
    // a, b, a; the second insert, at 0, is ignored because b is already present.
    root->AddOverlayCamera(b, 1);
    root->AddOverlayCamera(b, 0);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[1], b);
    // Removal takes out the first match and not both: a, b, a becomes b, a. The next call leaves
    // b, and one more for an absent camera does nothing.
    root->RemoveOverlayCamera(a);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0], b);
    root->RemoveOverlayCamera(a);
    root->RemoveOverlayCamera(a);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0], b);
}

} // namespace
} // namespace Vorex::Client::UI
