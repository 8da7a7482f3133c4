// The UI stage: field-of-view widening from the captured value, layers and parenting, the camera's placement,
// the backgrounds of the shell, and the render texture shown in a raw image.
#include "client/ui/panels/UIScene.h"

#include <gtest/gtest.h>

#include "client/uikit/CameraBackground.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/engine/Screen.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VirtualCamera.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Vector2;
using Platform::Vector3;

// Stages are built through Stage(), which wires the scene's fields by hand and leaves creation to
// the activation at its end. A test may build several; each call repoints stageObject, so a test
// that checks the object itself has to look at the stage built last.
class UISceneTest : public Testing::UITest {
protected:
    // Differs from 0, the layer the skipped objects are expected to keep, so a copied layer cannot
    // be mistaken for an untouched one.
    static constexpr int kStageLayer = 9;

    // A stage whose camera (or virtual camera) sits on a child on the stage layer, with its background; the
    // fields are set before creation runs.
    std::shared_ptr<UIScene> Stage(bool virtualCamera = false) {
        stageObject = Platform::SceneObject::Create("Stage");
        // Inactive while components are added; on an active object creation could run before
        // _camera or _vcamera is assigned.
        stageObject->SetActive(false);
        auto cameraObject = Platform::SceneObject::Create("StageCamera");
        cameraObject->GetTransform()->SetParent(stageObject->GetTransform(), false);
        // The layer is set on the camera's child and not on the stage object, so a stage that
        // reports 9 can only have read it from the camera.
        cameraObject->SetLayer(kStageLayer);
        auto stage = stageObject->AddComponent<UIScene>();
        if (virtualCamera) {
            stage->_vcamera = cameraObject->AddComponent<Platform::VirtualCamera>();
            auto background = cameraObject->AddComponent<Shell::CameraBackgroundRig>();
            background->_camera = stage->_vcamera;
            stage->_cameraBackgroundRig = background;
        } else {
            stage->_camera = cameraObject->AddComponent<Platform::Camera>();
            auto background = cameraObject->AddComponent<Shell::CameraBackground>();
            background->_camera = stage->_camera;
            stage->_cameraBackground = background;
        }
        // Activation comes last because creation reads the camera's layer and transform, which
        // must be in place by now.
        stageObject->SetActive(true);
        return stage;
    }

    // A raw image of `size` under a root canvas of scale factor `scale`.
    std::shared_ptr<Platform::RawImage> RawImage(Vector2 size, float scale) {
        // The size on screen is the rect's size times this scale: 401x301 at 0.5 gives
        // 200.5x150.5.
        auto canvasObject = MakeRect("Canvas", nullptr, {}, {1920, 1080});
        canvasObject->AddComponent<Platform::Canvas>()->SetScaleFactor(scale);
        return MakeRect("View", canvasObject, {}, size)->AddComponent<Platform::RawImage>();
    }

    std::shared_ptr<Platform::SceneObject> stageObject;
};

TEST_F(UISceneTest, CreationTakesTheCamerasLayerAndTransform) {
    auto stage = Stage();
    EXPECT_EQ(stage->_layerName, kStageLayer);
    EXPECT_EQ(stage->_cameraTransform, stage->_camera->GetTransform());
    auto rig = Stage(true);
    EXPECT_EQ(rig->_layerName, kStageLayer);
    EXPECT_EQ(rig->_cameraTransform, rig->_vcamera->GetTransform());
    // Init leaves either kind of camera switched off. The raw image test sees the camera on again
    // once an image and a background texture have been set.
    stage->Init();
    rig->Init();
    EXPECT_FALSE(stage->_camera->IsEnabled());
    EXPECT_FALSE(rig->_vcamera->IsEnabled());
}

TEST_F(UISceneTest, WideningStartsFromTheCapturedFieldOfViewAndNeverCompounds) {
    // The factor is 1440 / 1920, and the widened angle is the captured angle divided by it.
    Platform::Screen::SetSize(1440, 1080); // scale factor 0.75
    auto stage = Stage();
    stage->_camera->SetFieldOfView(45);
    // Switching off before anything was captured must not write the negative "nothing captured"
    // value into the camera.
    stage->SetExpandEnabled(false);
    EXPECT_FLOAT_EQ(stage->_camera->FieldOfView(), 45) << "nothing captured yet: untouched";
    EXPECT_LT(stage->CapturedFieldOfView(), 0);

    // Changed after creation, so the 80 expected below (60 / 0.75) shows that the angle is
    // captured on the first enable. Had 45 been captured, the result would be 60.
    stage->_camera->SetFieldOfView(60);
    stage->SetExpandEnabled(true);
    EXPECT_FLOAT_EQ(stage->_camera->FieldOfView(), 80);
    // Widening the current angle again would give 80 / 0.75, about 106.7.
    stage->SetExpandEnabled(true);
    EXPECT_FLOAT_EQ(stage->_camera->FieldOfView(), 80) << "from the captured 60, not from 80";
    stage->SetExpandEnabled(false);
    EXPECT_FLOAT_EQ(stage->_camera->FieldOfView(), 60);

    auto rig = Stage(true);
    // A virtual camera keeps its angle in its lens. 30 / 0.75 is 40, and a second widening on top
    // of that would give about 53.3.
    rig->_vcamera->m_Lens.FieldOfView = 30;
    rig->SetExpandEnabled(true);
    rig->SetExpandEnabled(true);
    EXPECT_FLOAT_EQ(rig->_vcamera->m_Lens.FieldOfView, 40);
    rig->SetExpandEnabled(false);
    EXPECT_FLOAT_EQ(rig->_vcamera->m_Lens.FieldOfView, 30);
}

TEST_F(UISceneTest, AddLayerSkipsInactiveDescendantsAndAddChildKeepsThePlacement) {
    auto stage = Stage();
    // Moves the stage off the origin, so that keeping the model's local position would put it at x
    // = 103 and fail the last check.
    stage->GetTransform()->SetPosition({100, 0, 0});
    auto model = Platform::SceneObject::Create("Model");
    auto shown = Platform::SceneObject::Create("Shown");
    shown->GetTransform()->SetParent(model->GetTransform(), false);
    auto hidden = Platform::SceneObject::Create("Hidden");
    hidden->GetTransform()->SetParent(model->GetTransform(), false);
    auto below = Platform::SceneObject::Create("Below");
    // Below is active itself and only its parent is not, so its unchanged layer shows that the
    // walk leaves out the whole branch under an inactive object.
    below->GetTransform()->SetParent(hidden->GetTransform(), false);
    hidden->SetActive(false);
    model->GetTransform()->SetPosition({3, 4, 5});

    stage->AddChild(model);
    EXPECT_EQ(model->GetLayer(), kStageLayer);
    EXPECT_EQ(shown->GetLayer(), kStageLayer);
    EXPECT_EQ(hidden->GetLayer(), 0);
    EXPECT_EQ(below->GetLayer(), 0);
    EXPECT_EQ(model->GetTransform()->GetParent(), stage->GetTransform());
    EXPECT_EQ(model->GetTransform()->GetPosition(), (Vector3{3, 4, 5}));
}

TEST_F(UISceneTest, SetCameraTransformPlacesTheCameraInTheWorld) {
    auto stage = Stage();
    // With the stage at x = 10, values taken as local to it would put the camera at x = 11 and not
    // at 1.
    stage->GetTransform()->SetPosition({10, 0, 0});
    stage->SetCameraTransform({1, 2, 3}, {30, 90, 0});
    // The reference has no parent, so its local angles are its world rotation, and the engine's
    // own angle order supplies the expected value.
    auto reference = Platform::SceneObject::Create("Reference")->GetTransform();
    reference->SetLocalEulerAngles({30, 90, 0});
    auto position = stage->_cameraTransform->GetPosition();
    EXPECT_NEAR(position.x, 1, 1e-4);
    EXPECT_NEAR(position.y, 2, 1e-4);
    EXPECT_NEAR(position.z, 3, 1e-4);
    auto a = stage->_cameraTransform->GetRotation();
    auto b = reference->GetRotation();
    // A quaternion and its negative describe the same rotation, hence the absolute value; for unit
    // quaternions a dot product of 1 or -1 means equal rotations.
    EXPECT_NEAR(std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1, 1e-5) << "the same rotation";
}

TEST_F(UISceneTest, TheRawImageShowsOneRenderTextureOfItsScreenSize) {
    auto stage = Stage();
    stage->Init();
    // Odd sides at half scale give fractions: the texture takes whole pixels, 200x150, while the
    // background keeps 200.5x150.5.
    auto view = RawImage({401, 301}, 0.5f);
    stage->SetRawImage(view);
    const auto texture = stage->RenderTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 200) << "200.5 truncated";
    EXPECT_EQ(texture->Height(), 150);
    EXPECT_EQ(texture->Depth(), UIScene::kDepthBits);
    EXPECT_EQ(texture->Format(), Platform::RenderTextureFormat::ARGB32);
    EXPECT_EQ(stage->_camera->TargetTexture(), texture);
    EXPECT_EQ(view->GetTexture(), texture);
    EXPECT_EQ(stage->_cameraBackground->_viewSize, (Vector2{200.5f, 150.5f})) << "untruncated";
    EXPECT_EQ(Platform::RenderTexture::TemporaryCount(), 1);

    // On screen this is now 400x300. Only the background's view size follows; the texture from the
    // first call stays in use at its old size.
    RectOf(view->GetSceneObject())->SetSize(800, 600);
    stage->SetRawImage(view);
    EXPECT_EQ(stage->RenderTexture(), texture) << "taken once, reused";
    EXPECT_EQ(stage->_cameraBackground->_viewSize, (Vector2{400, 300}));

    auto background = std::make_shared<Platform::Texture2D>(4, 2);
    stage->SetCameraBackgroundTexture(background, {0.5f, 0.5f, 0.5f, 1}, 4, 2);
    EXPECT_TRUE(stage->_camera->IsEnabled());

    // The texture goes back to the pool within this call, while the object's destruction is
    // checked only after a further frame.
    stage->Dispose();
    EXPECT_FALSE(stage->RenderTexture());
    EXPECT_EQ(Platform::RenderTexture::TemporaryCount(), 0) << "released to the pool";
    Frame();
    EXPECT_TRUE(stageObject->IsDestroyed());
}

TEST_F(UISceneTest, NoRenderTextureWithoutACameraOrWithoutASize) {
    // Captures from before the first stage. The count of 0 after the first half ties the error
    // found later to the image without a width.
    Platform::LogCapture log;
    auto rig = Stage(true);
    auto view = RawImage({400, 300}, 1);
    rig->SetRawImage(view);
    EXPECT_FALSE(view->GetTexture()) << "a virtual camera alone shows nothing";
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);

    auto stage = Stage();
    // One zero side is enough to refuse the texture, whatever the other side is.
    auto empty = RawImage({0, 300}, 1);
    stage->SetRawImage(empty);
    EXPECT_FALSE(stage->RenderTexture());
    EXPECT_FALSE(empty->GetTexture());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, UIScene::kNoSize));
    EXPECT_EQ(Platform::RenderTexture::TemporaryCount(), 0);
}

} // namespace
} // namespace Vorex::Client::UI
