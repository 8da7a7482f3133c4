// The sun light's direction, shadow settings and the graphics facts and render-target release that shadow code
// reads: settable for tests, put back by the process reset.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"

using namespace Platform;

TEST(LightShadow, ShinesAlongItsObjectsForwardAxis) {
    Engine engine;
    auto object = SceneObject::Create("sun");
    auto light = object->AddComponent<Light>();
    EXPECT_EQ((Vector3{0, 0, 1}), light->Forward());
    // A pitch of 90 degrees turns +z to -y; the tolerance absorbs the rounding of the rotation.
    object->GetTransform()->SetLocalEulerAngles({90, 0, 0}); // pitched down
    EXPECT_NEAR(-1, light->Forward().y, 1e-6f);
    EXPECT_EQ(Vector3::Zero(), Light().Forward()); // without a scene object

    EXPECT_EQ(LightShadows::Soft, light->GetShadows());
    // As a mask, -1 has every bit set, so a new light excludes no layer.
    EXPECT_EQ(-1, light->GetCullingMask());
    // The strength is clamped to 0..1 when set: 1.5 is stored as 1, and -2 below as 0.
    light->SetShadowStrength(1.5f);
    EXPECT_EQ(1, light->GetShadowStrength());
    light->SetShadowStrength(-2);
    EXPECT_EQ(0, light->GetShadowStrength());
}

TEST(LightShadow, GraphicsFactsAndGlobalVectorsComeBackWithTheProcessReset) {
    // Each value set here differs from the one expected after the reset, so a reset that skipped
    // one of them would show.
    SystemInfo::SetGraphicsDeviceType(GraphicsDeviceType::OpenGLES3);
    SystemInfo::SetGraphicsUVStartsAtTop(false);
    Shader::SetGlobalVector("_ShadowCachePlayerPos", {1, 2, 3, 0});
    EXPECT_EQ((Vector4{1, 2, 3, 0}), Shader::GetGlobalVector("_ShadowCachePlayerPos"));
    ProcessReset::ResetAll();
    EXPECT_EQ(GraphicsDeviceType::Vulkan, SystemInfo::GetGraphicsDeviceType());
    EXPECT_TRUE(SystemInfo::GetGraphicsUVStartsAtTop());
    EXPECT_EQ(Vector4{}, Shader::GetGlobalVector("_ShadowCachePlayerPos"));
}

TEST(LightShadow, ReleasingARenderTargetFreesItUntilItIsCreatedAgain) {
    RenderTexture target(8, 8, 24, RenderTextureFormat::Default);
    // Construction alone leaves the target created; no separate Create call is needed before the
    // first release.
    EXPECT_TRUE(target.IsCreated());
    target.Release();
    EXPECT_FALSE(target.IsCreated());
    EXPECT_EQ(1, target.ReleaseCount());
    EXPECT_TRUE(target.Create());
    EXPECT_TRUE(target.IsCreated());
}

TEST(LightShadow, ThePipelineRaisesItsFrameEventsAroundTheCamerasAndResetsItsShadowState) {
    Engine engine;
    auto object = SceneObject::Create("camera");
    auto camera = object->AddComponent<Camera>();
    ScriptableRenderer renderer;
    ScriptableRenderContext context;
    // The handlers below capture this local by reference but are held by process-wide events. The
    // ResetAll further down drops them before the vector goes out of scope; without it a later
    // render in the same process would write to a dead object.
    std::vector<std::string> order;
    PipelineShadows::BeginFrameRendering().Add(
        [&](ScriptableRenderContext&, const std::vector<std::shared_ptr<Camera>>& cameras) {
            order.push_back("begin " + std::to_string(cameras.size()));
        });
    PipelineShadows::EndFrameRendering().Add(
        [&](ScriptableRenderContext&, const std::vector<std::shared_ptr<Camera>>&) { order.push_back("end"); });
    // One camera is passed, so the begin handler records "begin 1", and the end handler must come
    // after it.
    renderer.Render(context, {camera});
    EXPECT_EQ((std::vector<std::string>{"begin 1", "end"}), order);

    EXPECT_FALSE(PipelineShadows::m_EnableShadowCache());
    // The accessor returns a reference to the process-wide flag, so assigning through it changes
    // what the pipeline reads.
    PipelineShadows::m_EnableShadowCache() = true;
    PipelineShadows::Settings().shadowDistance = 500;
    PipelineShadows::SetShadowmaskMode(ShadowmaskMode::DistanceShadowmask);
    PipelineShadows::FrameShadowData().shadowSlice0Data.resolution = 1024;
    ProcessReset::ResetAll();
    EXPECT_FALSE(PipelineShadows::m_EnableShadowCache());
    EXPECT_EQ(50, PipelineShadows::Settings().shadowDistance);
    EXPECT_EQ(ShadowmaskMode::Shadowmask, PipelineShadows::GetShadowmaskMode());
    EXPECT_EQ(0, PipelineShadows::FrameShadowData().shadowSlice0Data.resolution);
    // Emptied first, since the entries of the first render would otherwise make the check below
    // fail whatever the handlers did.
    order.clear();
    renderer.Render(context, {camera});
    EXPECT_TRUE(order.empty()); // the handlers went with the reset
}

// The pipeline's own cascade 0: a camera looking along +z under a sun shining straight down.
class MainLightCascade : public ::testing::Test {
protected:
    // The reset comes first so that nothing an earlier test left in the process-wide settings
    // reaches this one, and the engine and objects are made on top of the clean state. Tests also
    // call this in mid-body, always after TearDown.
    void SetUp() override {
        ProcessReset::ResetAll();
        engine = std::make_unique<Engine>();
        auto cameraObject = SceneObject::Create("camera");
        camera = cameraObject->AddComponent<Camera>();
        // A square view makes the horizontal and vertical half angles equal, which lets the
        // coverage test use one tangent for both axes.
        camera->SetAspect(1);
        auto sunObject = SceneObject::Create("sun");
        sunObject->GetTransform()->SetLocalEulerAngles({90, 0, 0});
        sun = sunObject->AddComponent<Light>();
        auto& lighting = PipelineShadows::Lighting();
        // Index 0 of one visible light, with a single caster entry set to true: all three must
        // agree for the pipeline to fill cascade 0.
        lighting.mainLightIndex = 0;
        lighting.visibleLightCount = 1;
        lighting.shadowCasterBounds = {true};
        PipelineShadows::FrameShadowData().mainLightShadowCascadesCount = 1; // cascade 0 is the whole map
    }
    // The engine goes before the reset, the reverse of SetUp.
    void TearDown() override {
        engine.reset();
        ProcessReset::ResetAll();
    }
    // Returns a reference into the process-wide record, which the next call overwrites. A test
    // that compares two frames must copy the first result.
    const ShadowSliceData& Render() {
        ScriptableRenderContext context;
        renderer.Render(context, {camera});
        return PipelineShadows::FrameShadowData().shadowSlice0Data;
    }
    std::unique_ptr<Engine> engine;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Light> sun;
    ScriptableRenderer renderer;
};

TEST_F(MainLightCascade, CoversTheViewOutToTheShadowDistanceAndStaysOnWholeTexels) {
    // Copied, not bound by reference, because the second Render below rewrites the record.
    const ShadowSliceData slice = Render();
    ASSERT_EQ(2048, slice.resolution);
    EXPECT_EQ(0, slice.offsetX);
    // Every corner of the camera's view out to the shadow distance lands inside the map.
    const float tanHalf = std::tan(30 * 3.14159265f / 180);
    // The camera stands unrotated at the origin, so view positions are also world positions. Near
    // and far depth with four sign pairs give the eight corners of the view; at the default
    // distance of 50 a far corner lies 50 * tan 30° = 28.9 to each side.
    for (float z : {camera->NearClipPlane(), PipelineShadows::Settings().shadowDistance})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                const Vector4 t = slice.shadowTransform * Vector4{sx * z * tanHalf, sy * z * tanHalf, z, 1};
                // x and y are the place in the map and z is the depth. They're compared without a
                // divide by w, as suits the parallel projection of a directional light.
                for (float c : {t.x, t.y, t.z}) {
                    EXPECT_GE(c, 0) << z;
                    EXPECT_LE(c, 1) << z;
                }
            }
    // Deeper along the sun's direction is farther in the map.
    const Vector4 high = slice.shadowTransform * Vector4{0, 10, 20, 1};
    const Vector4 low = slice.shadowTransform * Vector4{0, -10, 20, 1};
    // Also pins the sense of the depth: it grows away from the sun and isn't reversed.
    EXPECT_LT(high.z, low.z);
    // The transform applies the view, then the projection, then a scale and offset of one half
    // that takes clip range -1..1 to 0..1: -1 becomes 0, and 1 becomes 1.
    EXPECT_EQ(slice.shadowTransform, [&] {
        Matrix4x4 m = Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
        m.At(0, 3) = m.At(1, 3) = m.At(2, 3) = 0.5f;
        return m * slice.projectionMatrix * slice.viewMatrix;
    }());

    // A small camera move shifts a fixed point by whole texels only: the map does not shimmer.
    const Vector4 before = slice.shadowTransform * Vector4{3, 0, 7, 1};
    // Two unequal fractional steps, so that a cascade simply following the camera would be very
    // unlikely to land on whole texels along both map axes.
    camera->GetTransform()->SetPosition({0.0137f, 0, 0.0291f});
    const ShadowSliceData moved = Render();
    const Vector4 after = moved.shadowTransform * Vector4{3, 0, 7, 1};
    // Multiplying by the resolution turns map units into texels: a shift of 3/2048 counts as 3.
    // The shift must be within a hundredth of a whole number, and zero is allowed.
    for (float shift : {(after.x - before.x) * 2048, (after.y - before.y) * 2048})
        EXPECT_NEAR(std::round(shift), shift, 1e-2f);
}

TEST_F(MainLightCascade, AFrameWithoutMainLightShadowsClearsTheRecord) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The last case captures the fixture and reads its sun when it runs. It therefore changes the
    // light made by the latest SetUp, not the one that existed when this table was built.
    const Case cases[] = {
        {"main-light shadows off", [] { PipelineShadows::Settings().supportsMainLightShadows = false; }},
        {"no casters in range", [] { PipelineShadows::Lighting().shadowCasterBounds = {false}; }},
        {"no main light", [] { PipelineShadows::Lighting().mainLightIndex = -1; }},
        {"a sun without shadows", [this] { sun->SetShadows(LightShadows::None); }},
    };
    for (const Case& c : cases) {
        // gtest has already run SetUp once, so the old scene is taken down before a new one is
        // made. Each case then starts without the change of the case before it.
        TearDown();
        SetUp();
        // The record must be filled first; otherwise the 0 after the change could be a value that
        // was never written rather than one that was cleared.
        ASSERT_EQ(2048, Render().resolution) << c.what;
        c.change();
        EXPECT_EQ(0, Render().resolution) << c.what;
        EXPECT_EQ(Matrix4x4::Identity(), PipelineShadows::FrameShadowData().shadowSlice0Data.viewMatrix) << c.what;
    }
    // An overlay camera draws with its base camera's shadows: it leaves the record alone.
    TearDown();
    SetUp();
    const ShadowSliceData base = Render();
    // Being in another camera's stack is what makes this camera an overlay. It's then moved 40
    // units, far enough that a recomputed cascade would have a different view matrix.
    SceneObject::Create("base")->AddComponent<Camera>()->CameraStack().push_back(camera);
    camera->GetTransform()->SetPosition({40, 0, 0});
    EXPECT_EQ(base.viewMatrix, Render().viewMatrix);
    // Four cascades put cascade 0 in a quarter of the map.
    TearDown();
    SetUp();
    // Four cascades share the map as two by two tiles, so each side is 2048 / 2 = 1024 texels.
    PipelineShadows::FrameShadowData().mainLightShadowCascadesCount = 4;
    PipelineShadows::Settings().cascade0Split = 0.25f;
    EXPECT_EQ(1024, Render().resolution);
}
