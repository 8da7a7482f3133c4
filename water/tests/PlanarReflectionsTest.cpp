// The planar reflection camera: one mirror render per camera per frame shared by the waters in view, the texture
// size per resolution setting, the camera filter, the horizontal camera, the mirror's geometry and the render state
// it runs with, and the clean-up when a component goes.
#include <gtest/gtest.h>

#include "platform/engine/QualitySettings.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/GL.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/PipelineCameraData.h"
#include "platform/render/RenderSettings.h"
#include "water/runtime/PlanarReflections.h"
#include "water/tests/WaterFixture.h"

namespace WaterSystem::Testing {
namespace {

using namespace Platform;

// Records the render state each camera it is asked about renders with.
class StateProbe : public ScriptableRendererFeature {
public:
    struct Seen {
        const Camera* camera;
        bool inverted, fog;
        int maxLod;
        float lodBias;
    };
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer&, RenderingData& data) override {
        seen.push_back({data.cameraData.camera.get(), GL::invertCulling(), RenderSettings::Current().fog,
                        QualitySettings::maximumLODLevel(), QualitySettings::lodBias()});
    }
    std::vector<Seen> seen;
};

class Reflections : public WaterTest {
protected:
    void SetUp() override {
        WaterTest::SetUp();
        Screen::SetSize(1920, 1080);
        pipeline->renderers.push_back(renderer);
        RenderPipelineSettings::SetDefaultPipeline(pipeline);
        renderer->AddRendererFeature(probe);
        auto object = SceneObject::Create("camera");
        object->SetTag(Camera::kMainCameraTag);
        object->GetTransform()->SetPosition({0, 5, -10});
        object->GetTransform()->SetLocalEulerAngles({20, 0, 0});
        main = object->AddComponent<Camera>();
    }
    void Frame(const std::vector<std::shared_ptr<Camera>>& cameras) {
        ScriptableRenderContext context;
        renderer->Render(context, cameras);
    }
    std::shared_ptr<ScriptablePipelineAsset> pipeline = std::make_shared<ScriptablePipelineAsset>("Pipeline");
    std::shared_ptr<ScriptableRenderer> renderer = std::make_shared<ScriptableRenderer>();
    std::shared_ptr<StateProbe> probe = std::make_shared<StateProbe>();
    std::shared_ptr<Camera> main;
};

TEST_F(Reflections, TwoWatersInViewShareOneMirrorRenderPerCameraPerFrame) {
    auto a = MakeWater("a", std::make_shared<Data::WaterSettingsData>());
    auto b = MakeWater("b", std::make_shared<Data::WaterSettingsData>());
    ASSERT_TRUE(a->GetSceneObject()->GetComponent<PlanarReflections>());
    Frame({main});
    const auto mirror = PlanarReflections::MirrorCamera();
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->GetSceneObject()->GetName(), PlanarReflections::kMirrorName);
    EXPECT_EQ(mirror->RenderCount(), 1);
    const auto texture = a->waterMaterial->GetTexture(PlanarReflections::kTextureProperty);
    ASSERT_TRUE(texture);
    EXPECT_EQ(b->waterMaterial->GetTexture(PlanarReflections::kTextureProperty), texture);
    // Quarter of 1920 x 1080 at render scale 1, 11-11-10 float with 16 depth bits.
    const auto rt = std::dynamic_pointer_cast<RenderTexture>(texture);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->Width(), 480);
    EXPECT_EQ(rt->Height(), 270);
    EXPECT_EQ(rt->Format(), RenderTextureFormat::RGB111110Float);
    EXPECT_EQ(rt->Depth(), 16);
    Frame({main});
    EXPECT_EQ(mirror->RenderCount(), 2); // the cache is emptied at frame end
    EXPECT_EQ(a->GetSceneObject()->GetComponent<PlanarReflections>()->ReflectionTexture(), rt); // same size: kept
}

TEST_F(Reflections, ReflectionRunsWithReducedStateAndPutsItBack) {
    QualitySettings::SetLodBias(2);
    auto values = RenderSettings::Current();
    values.fog = true;
    RenderSettings::Set(values);
    MakeWater("a", std::make_shared<Data::WaterSettingsData>());
    Frame({main});
    const auto mirror = PlanarReflections::MirrorCamera().get();
    ASSERT_EQ(probe->seen.size(), 2u); // the mirror inside the main camera's begin event, then the main camera
    EXPECT_EQ(probe->seen[0].camera, mirror);
    EXPECT_TRUE(probe->seen[0].inverted);
    EXPECT_FALSE(probe->seen[0].fog);
    EXPECT_EQ(probe->seen[0].maxLod, 1);
    EXPECT_FLOAT_EQ(probe->seen[0].lodBias, 1);
    EXPECT_EQ(probe->seen[1].camera, main.get());
    EXPECT_FALSE(probe->seen[1].inverted);
    EXPECT_TRUE(probe->seen[1].fog);
    EXPECT_EQ(probe->seen[1].maxLod, 0);
    EXPECT_FLOAT_EQ(probe->seen[1].lodBias, 2);
}

TEST_F(Reflections, MirrorLooksFromBelowTheWaterAndClipsAtIt) {
    auto water = MakeWater("a", std::make_shared<Data::WaterSettingsData>());
    water->GetTransform()->SetPosition({0, 1, 0});
    Frame({main});
    const auto mirror = PlanarReflections::MirrorCamera();
    EXPECT_EQ(mirror->GetTransform()->GetPosition(), (Vector3{0, -3, -10}));
    EXPECT_EQ(mirror->CullingMask(), ~(1 << Water::WaterLayer));
    EXPECT_FALSE(mirror->UseOcclusionCulling());
    // Points on the water (raised by the clip offset, less the 0.1 margin) land on the oblique near plane.
    const Matrix4x4 clip = mirror->ProjectionMatrix() * mirror->WorldToCameraMatrix();
    for (const Vector3 p : {Vector3{0, 1 + 0.07f - 0.1f, 10}, Vector3{4, 1 + 0.07f - 0.1f, 30}}) {
        const Vector4 c = clip * Vector4{p.x, p.y, p.z, 1};
        EXPECT_NEAR(c.z / c.w, -1, 1e-3) << p.z;
    }
    // The mirror's view is the real view reflected: a point above the water is seen where its mirror image is.
    const Vector3 above{2, 4, 8}, image{2, -2 + 0.14f, 8}; // mirrored at y = 1 + clip offset 0.07
    const Vector3 seen = mirror->WorldToCameraMatrix().MultiplyPoint(image);
    const Vector3 real = main->WorldToCameraMatrix().MultiplyPoint(above);
    EXPECT_NEAR(seen.x, real.x, 1e-3);
    EXPECT_NEAR(seen.y, real.y, 1e-3);
    EXPECT_NEAR(seen.z, real.z, 1e-3);
}

TEST_F(Reflections, OnlyBaseGameCamerasTheTargetAndTheSceneViewAreReflected) {
    auto water = MakeWater("a", std::make_shared<Data::WaterSettingsData>());
    auto overlayObject = SceneObject::Create("overlay");
    overlayObject->GetTransform()->SetLocalEulerAngles({30, 0, 0});
    auto overlay = overlayObject->AddComponent<Camera>();
    PipelineCameraData::Of(*overlayObject)->renderType = CameraRenderType::Overlay;
    auto previewObject = SceneObject::Create("preview");
    auto preview = previewObject->AddComponent<Camera>();
    preview->SetCameraType(CameraType::Preview);
    Frame({overlay, preview});
    EXPECT_FALSE(PlanarReflections::MirrorCamera());

    // With a target camera only it is reflected.
    auto component = water->GetSceneObject()->GetComponent<PlanarReflections>();
    component->m_settings->targetCamera = overlay;
    Frame({main});
    EXPECT_FALSE(PlanarReflections::MirrorCamera());
    Frame({overlay});
    ASSERT_TRUE(PlanarReflections::MirrorCamera());
    EXPECT_EQ(PlanarReflections::MirrorCamera()->RenderCount(), 1);
    // The scene view is always reflected.
    overlay->SetCameraType(CameraType::SceneView);
    component->m_settings->targetCamera = main;
    Frame({overlay});
    EXPECT_EQ(PlanarReflections::MirrorCamera()->RenderCount(), 2);
}

TEST_F(Reflections, AHorizontalCameraSkipsTheRenderButGetsTheTexture) {
    auto water = MakeWater("a", std::make_shared<Data::WaterSettingsData>());
    main->GetTransform()->SetLocalEulerAngles({0, 30, 0});
    Frame({main});
    const auto mirror = PlanarReflections::MirrorCamera();
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->RenderCount(), 0);
    EXPECT_TRUE(water->waterMaterial->GetTexture(PlanarReflections::kTextureProperty));
}

TEST_F(Reflections, DisablingAComponentDestroysTheMirrorAndReturnsTheTexture) {
    auto water = MakeWater("a", std::make_shared<Data::WaterSettingsData>());
    Frame({main});
    const int out = RenderTexture::TemporaryCount();
    auto mirrorObject = PlanarReflections::MirrorCamera()->GetSceneObject();
    // The reflection item switched to another type disables the component.
    water->settingsData->reflectionSetting.refType = Data::ReflectionType::Cubemap;
    water->Refresh();
    EXPECT_FALSE(water->GetSceneObject()->GetComponent<PlanarReflections>()->IsEnabled());
    EXPECT_FALSE(PlanarReflections::MirrorCamera());
    EXPECT_EQ(RenderTexture::TemporaryCount(), out - 1);
    engine->Step(0.02f); // destroyed at the end of the frame during play
    EXPECT_TRUE(mirrorObject->IsDestroyed());
    Frame({main});
    EXPECT_FALSE(PlanarReflections::MirrorCamera()); // unsubscribed
}

} // namespace
} // namespace WaterSystem::Testing
