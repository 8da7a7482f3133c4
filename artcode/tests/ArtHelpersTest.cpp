// The art helpers on real scene objects: the extra point lights in their slots, the grass collision's idle and
// running values (and a paused frame), the face-shading values, the mirrored reflection camera and the eye depth.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "artcode/helpers/ArtDataAssets.h"
#include "artcode/helpers/FaceDirectionCalculator.h"
#include "artcode/helpers/ForwardPlus.h"
#include "artcode/helpers/ReflectionCameraControl.h"
#include "artcode/helpers/VegetationCollision.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"

namespace ArtCode::TATools {
namespace {

using Platform::LogLevel;
using Platform::ShaderGlobals;
using Platform::Vector4;

// Drives each helper by calling its frame methods directly, without running engine frames, and
// reads the outcome back from shader globals, materials and the helper's own fields. SetUp clears
// the process-wide state before it makes the engine, and TearDown drops the engine before clearing
// that state again, so globals written by one test do not leak into the next. Tests that expect an
// error start a log capture before the call that logs it.
class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
    }
    void TearDown() override {
        // The face test switches playing on, so it is put back here while the engine still exists.
        Platform::Application::SetPlaying(false);
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    // Joins prefix and index into a property name, so "FP_Light" and 4 read "FP_Light4". The
    // result is empty when that global was not written, which lets a test tell an untouched slot
    // from one filled with zeros.
    static std::optional<Vector4> Slot(const char* prefix, int i) {
        return ShaderGlobals::GetVector(Platform::Shader::PropertyToID(prefix + std::to_string(i)));
    }
    // A light under a parent, switched on or off.
    static std::shared_ptr<Platform::Light> ChildLight(const std::string& name, bool enabled, Platform::Vector3 at) {
        auto parent = Platform::SceneObject::Create(name + " holder");
        auto object = Platform::SceneObject::Create(name);
        // The parent is what makes a switched-off light eligible; the test below shows that a
        // disabled light at the root is left out.
        object->GetTransform()->SetParent(parent->GetTransform());
        object->GetTransform()->SetPosition(at);
        auto light = object->AddComponent<Platform::Light>();
        light->SetEnabled(enabled);
        return light;
    }
    std::unique_ptr<Platform::Engine> engine;
};

TEST_F(HelpersTest, ForwardPlusWritesFourSlotsAtLeastAndOnlyDisabledParentedLights) {
    auto plus = Platform::SceneObject::Create("fp")->AddComponent<ForwardPlus>();
    // With no lights in the scene the update still fills slots 0 to 3 with neutral values: black
    // with a fourth component of 1, and a zero position. Slot 4 stays unwritten.
    plus->Update();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Slot("FP_Light", i), (Vector4{0, 0, 0, 1})) << i;
        EXPECT_EQ(Slot("FP_LightPos", i), (Vector4{0, 0, 0, 0})) << i;
    }
    EXPECT_FALSE(Slot("FP_Light", 4).has_value());

    // Three lights that must be left out, each for one reason: it is enabled, it has no parent, or
    // its object is inactive. Counting one of them would make the list longer than six.
    ChildLight("enabled", true, {9, 9, 9});
    auto root = Platform::SceneObject::Create("root light")->AddComponent<Platform::Light>();
    root->SetEnabled(false);
    auto hidden = ChildLight("inactive", false, {8, 8, 8});
    hidden->GetSceneObject()->SetActive(false);
    // Six lights exceed the minimum of four, so the slot count has to grow. The x position equals
    // the index, which ties each slot to its light.
    for (int i = 0; i < 6; ++i) {
        auto light = ChildLight("point " + std::to_string(i), false, {float(i), 1, 2});
        light->SetColor({1, 0.5f, 0, 1});
        light->SetIntensity(2);
        light->SetRange(3);
    }
    plus->Update();
    ASSERT_EQ(plus->lights.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // The colour is scaled by the intensity: {1, 0.5, 0} times 2 gives {2, 1, 0}. The fourth
        // component of the position is the squared range, 3 * 3 = 9.
        EXPECT_EQ(Slot("FP_Light", i), (Vector4{2, 1, 0, 2})) << i;
        EXPECT_EQ(Slot("FP_LightPos", i), (Vector4{float(i), 1, 2, 9})) << i;
    }
    EXPECT_FALSE(Slot("FP_Light", 6).has_value());
}

TEST_F(HelpersTest, LinearEyeDepthUsesTheMainCameraPlanes) {
    auto object = Platform::SceneObject::Create("cam");
    // LinearEyeDepth is static and takes no camera, so it depends on finding this one by its tag.
    object->SetTag(Platform::Camera::kMainCameraTag);
    auto camera = object->AddComponent<Platform::Camera>();
    camera->SetNearClipPlane(1);
    camera->SetFarClipPlane(100);
    // Depth is reversed: raw 0 lies on the far plane at 100 and raw 1 on the near plane at 1.
    EXPECT_FLOAT_EQ(ForwardPlus::LinearEyeDepth(0), 100);
    EXPECT_FLOAT_EQ(ForwardPlus::LinearEyeDepth(1), 1);
}

TEST_F(HelpersTest, VegetationCollisionSettlesToIdleAndRunValuesAndSurvivesAPausedFrame) {
    auto object = Platform::SceneObject::Create("player");
    auto collision = object->AddComponent<VegetationCollision>();
    collision->Initialize();
    const auto radiusId = Platform::Shader::PropertyToID("_GlobalGrassCollisionRadius");
    const auto intensityId = Platform::Shader::PropertyToID("_GlobalGrassCollisionIntensity");
    // Sixty steps of 0.1 make six seconds of standing still, long enough for radius and intensity
    // to settle within the tolerance.
    for (int i = 0; i < 60; ++i)
        collision->Step(0.1f);
    EXPECT_NEAR(*ShaderGlobals::GetFloat(radiusId), 0.7f, 1e-4);
    EXPECT_NEAR(*ShaderGlobals::GetFloat(intensityId), 1.0f, 1e-4);

    Platform::Vector3 p{};
    for (int i = 0; i < 60; ++i) {
        p.x += 0.2f; // 2 units per second, above the running threshold of 1
        // The position must change before Step, which derives the velocity from the movement since
        // its previous call.
        object->GetTransform()->SetPosition(p);
        collision->Step(0.1f);
    }
    EXPECT_NEAR(collision->currentRadius, 1.2f, 1e-4);
    EXPECT_NEAR(collision->currentIntensity, 1.5f, 1e-4);
    EXPECT_EQ(ShaderGlobals::GetVector(Platform::Shader::PropertyToID("_GlobalGrassCollisionPos")),
              (Vector4{p.x, 0, 0, 0}));

    // Paused: no time passes, the last velocity is kept and nothing turns into NaN.
    const auto velocity = collision->moveDirection;
    // The object has not moved either, so dividing distance by time here would be 0 / 0.
    collision->Step(0);
    EXPECT_EQ(collision->moveDirection, velocity);
    EXPECT_FALSE(std::isnan(*ShaderGlobals::GetFloat(radiusId)));
    EXPECT_NEAR(collision->currentRadius, 1.2f, 1e-4);
}

TEST_F(HelpersTest, FaceDirectionWithTheLightInFrontGivesZeroAngleAndSignOne) {
    Platform::Application::SetPlaying(true);
    auto face = Platform::SceneObject::Create("face");
    auto renderer = face->AddComponent<Platform::MeshRenderer>();
    auto skin = std::make_shared<Platform::Material>("Face", "FaceSkin");
    // The skin sits in the second slot, so a calculator that ignored materialSlot would pick the
    // eye material instead.
    renderer->SetSharedMaterials({std::make_shared<Platform::Material>("Eye", "Eye"), skin});
    auto head = Platform::SceneObject::Create("head")->GetTransform();
    auto sun = Platform::SceneObject::Create("sun");
    auto light = sun->AddComponent<Platform::Light>();
    // The light shines towards -z onto a face looking along +z.
    sun->GetTransform()->SetRotation(Platform::Quaternion::AngleAxis(180, {0, 1, 0}));

    // The capture has to start before AddComponent, because adding the component already reports
    // the missing head.
    Platform::LogCapture log;
    auto calc = face->AddComponent<FaceDirectionCalculator>();
    EXPECT_TRUE(log.Has(LogLevel::Error, FaceDirectionCalculator::kNoHead));
    calc->OnWillRenderObject(); // no head: nothing
    EXPECT_EQ(calc->targetMaterial, nullptr);

    calc->headDirectionTransform = head;
    calc->currentRenderer = renderer;
    calc->materialSlot = 1;
    calc->useSdfForRimLight = false;
    calc->OnWillRenderObject();
    ASSERT_NE(calc->targetMaterial, nullptr);
    EXPECT_EQ(calc->mainLight, light); // found by the name "sun"
    // The calculator writes to a copy with the suffix "_runtime" and puts that copy into the
    // renderer's slot.
    EXPECT_EQ(calc->targetMaterial->GetName(), "FaceSkin_runtime");
    EXPECT_EQ(renderer->GetSharedMaterials()[1], calc->targetMaterial);
    EXPECT_NEAR(calc->targetMaterial->GetFloat("_PrecomputeArccosine"), 0, 1e-3);
    EXPECT_EQ(calc->targetMaterial->GetFloat("_PrecomputeFaceSign"), 1); // R . D = 0 counts as the right side

    // The light from the left of the face: a quarter turn, and the sign of the other side.
    sun->GetTransform()->SetRotation(Platform::Quaternion::AngleAxis(90, {0, 1, 0}));
    // Turning the light 90 degrees about y makes it shine along +x, so it now arrives from -x.
    calc->OnWillRenderObject();
    // The angle is stored as a fraction of a half turn: 90 / 180 = 0.5.
    EXPECT_NEAR(calc->targetMaterial->GetFloat("_PrecomputeArccosine"), 0.5f, 1e-3);
    EXPECT_EQ(calc->targetMaterial->GetFloat("_PrecomputeFaceSign"), 0);
    EXPECT_EQ(renderer->GetSharedMaterials()[1], calc->targetMaterial); // one copy per slot, kept
}

TEST_F(HelpersTest, ReflectionCameraMirrorsTheMainCameraInThePlane) {
    // Must come before InitializeReflection, which makes no material when the shader is unknown.
    Platform::Shader::Register(ReflectionCameraControl::kShaderName);
    auto eye = Platform::SceneObject::Create("main");
    auto camera = eye->AddComponent<Platform::Camera>();
    camera->SetFieldOfView(50);
    camera->SetCullingMask(0x30);
    eye->GetTransform()->SetPosition({2, 5, 3});
    eye->GetTransform()->SetLocalEulerAngles({20, 30, 0});
    auto plane = Platform::SceneObject::Create("plane");
    plane->GetTransform()->SetPosition({0, 1, 0});
    auto planeRenderer = plane->AddComponent<Platform::MeshRenderer>();

    auto control = eye->AddComponent<ReflectionCameraControl>();
    control->reflectionPlane = plane;
    control->InitializeReflection();
    ASSERT_NE(control->reflectionCamera, nullptr);
    EXPECT_EQ(control->reflectionCamera->CullingMask(), 0x30);
    EXPECT_EQ(control->reflectionRT->GetName(), ReflectionCameraControl::kTargetName);
    EXPECT_EQ(control->reflectionCamera->TargetTexture(), control->reflectionRT);
    // Closes the chain: the mirrored camera renders into the target, the material samples it, and
    // the plane shows the material.
    EXPECT_EQ(planeRenderer->GetSharedMaterial(), control->reflectionMaterial);
    EXPECT_EQ(control->reflectionMaterial->GetTexture("_MainTex"), control->reflectionRT);

    // Changed after initialisation, so the 40 expected below can only come from LateUpdate copying
    // the value again.
    camera->SetFieldOfView(40);
    control->LateUpdate();
    const auto mirror = control->reflectionCamera->GetTransform();
    // The height is mirrored in the plane at y = 1: 2 * 1 - 5 = -3, while x and z stay. The pitch
    // changes sign and the yaw does not.
    EXPECT_EQ(mirror->GetPosition(), (Platform::Vector3{2, -3, 3}));
    EXPECT_NEAR(mirror->GetLocalEulerAngles().x, -20, 1e-3);
    EXPECT_NEAR(mirror->GetLocalEulerAngles().y, 30, 1e-3);
    EXPECT_EQ(control->reflectionCamera->FieldOfView(), 40);

    Platform::LogCapture log;
    control->reflectionPlane = nullptr;
    control->LateUpdate();
    EXPECT_TRUE(log.Has(LogLevel::Error, ReflectionCameraControl::kNoPlane));
    auto bare = Platform::SceneObject::Create("not a camera")->AddComponent<ReflectionCameraControl>();
    bare->InitializeReflection();
    EXPECT_TRUE(log.Has(LogLevel::Error, ReflectionCameraControl::kNotOnCamera));
}

TEST_F(HelpersTest, ReflectionWithoutItsShaderLogsAndMakesNoMaterial) {
    // The shader is left unregistered, so this test relies on no registration from another test
    // surviving SetUp.
    auto eye = Platform::SceneObject::Create("main");
    eye->AddComponent<Platform::Camera>();
    auto control = eye->AddComponent<ReflectionCameraControl>();
    Platform::LogCapture log;
    control->InitializeReflection();
    EXPECT_TRUE(log.Has(LogLevel::Error, ReflectionCameraControl::kNoShader));
    EXPECT_EQ(control->reflectionMaterial, nullptr);
}

TEST_F(HelpersTest, DataHoldersKeepTheirShape) {
    auto object = Platform::SceneObject::Create("checked");
    auto renderer = object->AddComponent<Platform::MeshRenderer>();
    auto checker = object->AddComponent<MaterialPropertyBlockChecker>();
    EXPECT_EQ(checker->Renderer(), renderer);
    // The default index is -1, so an unset field does not point at the first material.
    EXPECT_EQ(MaterialPropertyBlockChecker::PropertyField{}.materialIndex, -1);
    Elvora::MaterialPostProcessorSetting setting;
    EXPECT_TRUE(setting.hasChange);
    EXPECT_EQ(Framework::TreeInstanceProperty::shaders.size(), 3u);
    EXPECT_TRUE(Framework::TreeInstanceProperty::shaders.count("Lumdor/Special/Billboard"));
}

} // namespace
} // namespace ArtCode::TATools
