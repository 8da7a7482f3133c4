// The background quad fitted to a camera's view, for the camera and the virtual-camera forms.
#include <gtest/gtest.h>

#include <cmath>

#include "client/uikit/CameraBackground.h"
#include "client/uikit/tests/EngineTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VirtualCamera.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Shell {
namespace {

using Platform::SceneObject;

class CameraBackgroundTest : public Vorex::Shell::Testing::EngineTest {
protected:
    CameraBackgroundTest() : EngineTest(1600, 900) {}
    // Height of the view at the far plane for a field of view of 60 degrees and a far plane of 100.
    static float ViewHeight() { return 2 * std::tan(30 * 3.14159265f / 180) * 100; }
    std::shared_ptr<Platform::Camera> MainCamera() {
        auto o = SceneObject::Create("Camera");
        o->SetTag(Platform::Camera::kMainCameraTag);
        auto camera = o->AddComponent<Platform::Camera>();
        camera->SetFarClipPlane(100);
        camera->SetNearClipPlane(1);
        return camera;
    }
};

struct FitCase : Vorex::Testing::NamedCase {
    QuadMatchMode mode;
    Platform::Vector2 view;    // pixels
    Platform::Vector2 texture; // pixels
    float widthInViews;        // the quad's width in view widths
    float heightInViews;       // its height in view heights
};
const FitCase kFits[] = {
    {{"ExpandWideViewNarrowTexture"}, QuadMatchMode::Expand, {1600, 900}, {800, 600}, 1, (16.0f / 9) / (4.0f / 3)},
    {{"ExpandNarrowViewWideTexture"}, QuadMatchMode::Expand, {800, 600}, {1600, 900}, (16.0f / 9) / (4.0f / 3), 1},
    {{"ShrinkNarrowViewWideTexture"}, QuadMatchMode::Shrink, {800, 600}, {1600, 900}, 1, (4.0f / 3) / (16.0f / 9)},
    {{"ShrinkWideViewNarrowTexture"}, QuadMatchMode::Shrink, {1600, 900}, {800, 600}, (4.0f / 3) / (16.0f / 9), 1},
    {{"SameAspect"}, QuadMatchMode::Shrink, {1600, 900}, {320, 180}, 1, 1},
};

class CameraBackgroundFit : public CameraBackgroundTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CameraBackgroundFit, CoversOrFitsTheView) {
    const FitCase& c = GetParam();
    auto camera = MainCamera();
    auto background = SceneObject::Create("Background")->AddComponent<CameraBackground>();
    background->_quadMatchMode = c.mode;
    background->SetTexture(nullptr, Platform::Color::White(), c.texture.x, c.texture.y);
    background->SetViewSize(c.view);
    const float h = ViewHeight(), w = h * c.view.x / c.view.y;
    EXPECT_NEAR(background->_matchH, h, 1e-3f);
    EXPECT_NEAR(background->_matchW, w, 1e-3f);
    const auto scale = background->GetTransform()->GetLocalScale();
    EXPECT_NEAR(scale.x, w * c.widthInViews, 1e-3f);
    EXPECT_NEAR(scale.y, h * c.heightInViews, 1e-3f);
    EXPECT_EQ(scale.z, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraBackgroundFit, ::testing::ValuesIn(kFits), Vorex::Testing::CaseName{});

TEST_F(CameraBackgroundTest, EnablingPlacesTheQuadBeforeTheFarPlaneAndUsesTheScreenAspect) {
    auto camera = MainCamera();
    camera->GetTransform()->SetPosition({0, 1, 0});
    camera->GetTransform()->SetRotation(Platform::Quaternion::AngleAxis(90, {0, 1, 0})); // looks along +x
    auto object = SceneObject::Create("Background");
    auto renderer = object->AddComponent<Platform::MeshRenderer>();
    object->SetActive(false);
    auto background = object->AddComponent<CameraBackground>();
    EXPECT_EQ(background->_size, (Platform::Vector3{1600, 900, 0})) << "the screen's size at construction";
    background->_viewSize = {100, 100};
    object->SetActive(true); // enable: the main camera is taken and the view size zeroed
    EXPECT_EQ(background->_camera, camera);
    EXPECT_EQ(background->_viewSize, (Platform::Vector2{}));
    const auto p = object->GetTransform()->GetPosition();
    EXPECT_NEAR(p.x, 100 - 1 - 0.1f, 1e-3f);
    EXPECT_NEAR(p.y, 1, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_FLOAT_EQ(background->_matchAspectRatio, 1600.0f / 900);

    auto texture = std::make_shared<Platform::Texture2D>(4, 3);
    background->SetTexture(texture, {0.5f, 0.5f, 0.5f, 1}, 4, 3);
    auto material = renderer->GetSharedMaterial();
    ASSERT_EQ(material, background->_material) << "made and given to the renderer";
    EXPECT_EQ(material->GetShaderName(), "UI/Unlit/Transparent");
    EXPECT_EQ(material->GetHideFlags(), Platform::HideFlags::HideAndDontSave);
    EXPECT_EQ(material->GetTexture("_MainTex"), texture);
    EXPECT_EQ(material->GetColor("_Color"), (Platform::Color{0.5f, 0.5f, 0.5f, 1}));
    Platform::Object::DestroyImmediate(object);
    EXPECT_TRUE(material->IsDestroyed());
    EXPECT_EQ(background->_material, nullptr);
}

TEST_F(CameraBackgroundTest, WithoutACameraNothingMovesAndAnOwnMaterialIsKept) {
    auto object = SceneObject::Create("Background");
    auto renderer = object->AddComponent<Platform::MeshRenderer>();
    auto own = std::make_shared<Platform::Material>("Custom");
    renderer->SetSharedMaterial(own);
    auto background = object->AddComponent<CameraBackground>(); // no main camera
    background->SetViewSize(400, 300);
    EXPECT_EQ(object->GetTransform()->GetLocalScale(), Platform::Vector3::One());
    EXPECT_EQ(background->material(), own);
    background->_quadMatchMode = static_cast<QuadMatchMode>(3);
    MainCamera();
    background->_camera = Platform::Camera::Main();
    background->resetSize(); // an unknown mode leaves the size as stored
    EXPECT_EQ(object->GetTransform()->GetLocalScale(), (Platform::Vector3{1600, 900, 0}));
}

TEST_F(CameraBackgroundTest, TheRigFormFollowsTheVirtualCamerasLens) {
    auto rigObject = SceneObject::Create("Rig");
    auto rig = rigObject->AddComponent<Platform::VirtualCamera>();
    rig->m_Lens = {90, 2, 50};
    MainCamera(); // never used by the rig form
    auto object = SceneObject::Create("Background");
    object->SetActive(false);
    CameraBackgroundRig* background = object->AddComponent<CameraBackgroundCinemachine>().get();
    background->_camera = rig;
    object->SetActive(true);
    EXPECT_NEAR(object->GetTransform()->GetPosition().z, 50 - 2 - 0.1f, 1e-3f);
    EXPECT_NEAR(background->_matchH, 2 * 50, 1e-3f);
    EXPECT_EQ(background->material()->GetShaderName(), "Unlit/Transparent-Color");
}

} // namespace
} // namespace Vorex::Shell
