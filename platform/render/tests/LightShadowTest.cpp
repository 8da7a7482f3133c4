// The sun light's direction, shadow settings and the graphics facts and render-target release that shadow code
// reads: settable for tests, put back by the process reset.
#include <gtest/gtest.h>

#include <cmath>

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
    object->GetTransform()->SetLocalEulerAngles({90, 0, 0}); // pitched down
    EXPECT_NEAR(-1, light->Forward().y, 1e-6f);
    EXPECT_EQ(Vector3::Zero(), Light().Forward()); // without a scene object

    EXPECT_EQ(LightShadows::Soft, light->GetShadows());
    EXPECT_EQ(-1, light->GetCullingMask());
    light->SetShadowStrength(1.5f);
    EXPECT_EQ(1, light->GetShadowStrength());
    light->SetShadowStrength(-2);
    EXPECT_EQ(0, light->GetShadowStrength());
}

TEST(LightShadow, GraphicsFactsAndGlobalVectorsComeBackWithTheProcessReset) {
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
    std::vector<std::string> order;
    PipelineShadows::BeginFrameRendering().Add(
        [&](ScriptableRenderContext&, const std::vector<std::shared_ptr<Camera>>& cameras) {
            order.push_back("begin " + std::to_string(cameras.size()));
        });
    PipelineShadows::EndFrameRendering().Add(
        [&](ScriptableRenderContext&, const std::vector<std::shared_ptr<Camera>>&) { order.push_back("end"); });
    renderer.Render(context, {camera});
    EXPECT_EQ((std::vector<std::string>{"begin 1", "end"}), order);

    EXPECT_FALSE(PipelineShadows::m_EnableShadowCache());
    PipelineShadows::m_EnableShadowCache() = true;
    PipelineShadows::Settings().shadowDistance = 500;
    PipelineShadows::SetShadowmaskMode(ShadowmaskMode::DistanceShadowmask);
    PipelineShadows::FrameShadowData().shadowSlice0Data.resolution = 1024;
    ProcessReset::ResetAll();
    EXPECT_FALSE(PipelineShadows::m_EnableShadowCache());
    EXPECT_EQ(50, PipelineShadows::Settings().shadowDistance);
    EXPECT_EQ(ShadowmaskMode::Shadowmask, PipelineShadows::GetShadowmaskMode());
    EXPECT_EQ(0, PipelineShadows::FrameShadowData().shadowSlice0Data.resolution);
    order.clear();
    renderer.Render(context, {camera});
    EXPECT_TRUE(order.empty()); // the handlers went with the reset
}
