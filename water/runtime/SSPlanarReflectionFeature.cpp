/*
 * Produces a screen-space water reflection with compute shaders. For each camera, AddRenderPasses
 * sizes or reuses a texture and a buffer, places them in one ReflectData object and queues the
 * pass; Execute then records the kernels from that object. Because all cameras share the one
 * ReflectData and pass, a camera's Execute has to run before AddRenderPasses fills them for the
 * next. Create must come first, since it makes both.
 */
#include "water/runtime/SSPlanarReflectionFeature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Shader.h"

namespace WaterSystem {
namespace {

// Pixels per thread group along each axis; group counts, buffer size and the dimensions sent to
// the shader are all derived from it.
constexpr int kGroupSize = 8;

int CeilToInt(float value) {
    return static_cast<int>(std::ceil(value));
}

struct Ids {
    int param1 = Platform::Shader::PropertyToID("_Param1");
    int param2 = Platform::Shader::PropertyToID("_Param2");
    int texture = Platform::Shader::PropertyToID("_SSPlanarReflectionTexture");
    int buffer = Platform::Shader::PropertyToID("_ReflectBuffer");
};

Platform::RenderTargetIdentifier Target(const std::shared_ptr<Platform::RenderTexture>& texture) {
    return Platform::RenderTargetIdentifier(std::static_pointer_cast<Platform::Texture2D>(texture));
}

// The property names are looked up once, on the first call, rather than during static
// initialization.
const Ids& TheIds() {
    static const Ids ids;
    return ids;
}

} // namespace

void SSPlanarReflectionPass::Setup(std::shared_ptr<ReflectData> data, Platform::ScriptableRenderer* renderer,
                                   Platform::RenderPassEvent event, std::shared_ptr<Platform::ComputeShader> shader) {
    m_Data = std::move(data);
    m_Renderer = renderer;
    renderPassEvent = event;
    m_Shader = std::move(shader);
}

float SSPlanarReflectionPass::Pitch(const Platform::Camera& camera) {
    const auto transform = camera.GetTransform();
    if (!transform)
        return 0;
    // Clamping guards asin against a component that rounding has pushed just past 1, which would
    // give NaN. The sign is turned so that looking down is positive: a forward y of -0.5 gives 30
    // degrees.
    const float y = std::clamp(transform->Forward().y, -1.0f, 1.0f);
    float degrees = -std::asin(y) * 180.0f / std::numbers::pi_v<float>;
    if (degrees > 180)
        degrees -= 360;
    return degrees;
}

void SSPlanarReflectionPass::Execute(Platform::ScriptableRenderContext& context,
                                     Platform::RenderingData& renderingData) {
    if (!m_Shader || !m_Data)
        return;
    if (!Platform::SystemInfo::SupportsComputeShaders()) {
        Platform::Log::Error(std::string(kNoComputePrefix) + Platform::SystemInfo::DeviceName() + kNoComputeSuffix);
        // Switching Enable off makes AddRenderPasses return early, so the error is not logged
        // again on every frame.
        SSPlanarReflectionFeature::Enable = false;
        return;
    }
    const auto& cameraData = renderingData.cameraData;
    if (!cameraData.isMainCamera && cameraData.cameraType != Platform::CameraType::SceneView)
        return;
    const auto& ids = TheIds();
    const auto& setting = *m_Data->setting;
    auto cmd = Platform::CommandBufferPool::Get(kProfilerTag);
    // The first two values are the group-aligned size, not the texture's: a width of 1001 needs
    // 126 groups and is sent as 1008.
    cmd->SetComputeVectorParam(m_Shader, ids.param1,
                               {static_cast<float>(m_Data->groupX * kGroupSize),
                                static_cast<float>(m_Data->groupY * kGroupSize), setting.waterLevel, setting.scale});
    const float pitch = cameraData.camera ? Pitch(*cameraData.camera) : 0.0f;
    cmd->SetComputeVectorParam(m_Shader, ids.param2,
                               {setting.stretchIntensity, setting.stretchThreshold, pitch * 0.00001f, 0});
    // The order matters, since the kernels work on the same texture and buffer and each continues
    // from what the one before left. Bindings belong to a kernel, so they are repeated for each.
    for (const int kernel : {KernelClear, KernelProject, KernelFillHole}) {
        cmd->SetComputeTextureParam(m_Shader, kernel, ids.texture, Target(m_Data->reflectTexture));
        cmd->SetComputeBufferParam(m_Shader, kernel, ids.buffer, m_Data->computeBuffer);
        cmd->DispatchCompute(m_Shader, kernel, m_Data->groupX, m_Data->groupY, 1);
    }
    cmd->SetGlobalTexture(ids.texture, Target(m_Data->reflectTexture));
    // Makes the camera's own colour and depth the render target again for what is drawn next.
    if (m_Renderer && m_Renderer->cameraColorTarget())
        cmd->SetRenderTarget(Target(m_Renderer->cameraColorTarget()), Target(m_Renderer->cameraDepthTarget()));
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

SSPlanarReflectionFeature::~SSPlanarReflectionFeature() {
    ReleaseCameras();
}

void SSPlanarReflectionFeature::Create() {
    // Resources of an earlier Create are released before the state is rebuilt, so Create can be
    // called repeatedly.
    ReleaseCameras();
    if (!setting)
        setting = std::make_shared<SSRPSetting>();
    Enable = setting->isEnable;
    m_Cameras.clear();
    m_Data = std::make_shared<ReflectData>();
    m_Pass = std::make_shared<SSPlanarReflectionPass>();
}

void SSPlanarReflectionFeature::AddRenderPasses(Platform::ScriptableRenderer& renderer,
                                                Platform::RenderingData& renderingData) {
    if (!Enable || !m_Pass)
        return;
    const auto& cameraData = renderingData.cameraData;
    // The static values overwrite scale and waterLevel in the setting on each call, so editing
    // those two fields there has no lasting effect. With standardReflect on, the camera's own
    // height serves as the water level.
    setting->scale = Scale;
    setting->waterLevel = setting->standardReflect && cameraData.camera && cameraData.camera->GetTransform()
                              ? cameraData.camera->GetTransform()->GetPosition().y
                              : WaterLevel;
    // The map key is a shared pointer, so an entry keeps its camera alive until ReleaseCameras
    // clears the map.
    auto& perCamera = m_Cameras[cameraData.camera];
    const int width = CeilToInt(setting->scale * static_cast<float>(cameraData.cameraTargetDescriptor.width));
    const int height = CeilToInt(setting->scale * static_cast<float>(cameraData.cameraTargetDescriptor.height));
    if (width < 1 || height < 1)
        return; // a scale of 0 leaves nothing to reflect into
    m_Data->setting = setting;
    // Rounding up covers partial groups. A 1919 x 1080 target at scale 0.5 gives 960 x 540, hence
    // 120 x 68 groups and 522240 words, a little more than its 518400 pixels.
    m_Data->groupX = CeilToInt(static_cast<float>(width) / kGroupSize);
    m_Data->groupY = CeilToInt(static_cast<float>(height) / kGroupSize);
    const int words = m_Data->groupX * m_Data->groupY * kGroupSize * kGroupSize;
    // A buffer that is larger than needed is kept, while the texture below must match exactly.
    if (!perCamera.computeBuffer || perCamera.computeBuffer->Count() < words) {
        if (perCamera.computeBuffer)
            perCamera.computeBuffer->Release();
        perCamera.computeBuffer =
            std::make_shared<Platform::ComputeBuffer>(words, 4, Platform::ComputeBufferType::Default);
    }
    if (!perCamera.reflTexture || perCamera.reflTexture->Width() != width ||
        perCamera.reflTexture->Height() != height) {
        if (perCamera.reflTexture)
            perCamera.reflTexture->Release();
        perCamera.reflTexture =
            std::make_shared<Platform::RenderTexture>(width, height, 0, Platform::RenderTextureFormat::ARGB32);
        perCamera.reflTexture->SetEnableRandomWrite(true);
        perCamera.reflTexture->SetName("_SSPlanarReflectionTexture");
    }
    m_Data->reflectTexture = perCamera.reflTexture;
    m_Data->computeBuffer = perCamera.computeBuffer;
    m_Pass->Setup(m_Data, &renderer, setting->renderEvent, setting->ssrpCS);
    renderer.EnqueuePass(m_Pass);
}

void SSPlanarReflectionFeature::Dispose(bool) {
    ReleaseCameras();
}

// Releases the GPU resources explicitly before dropping the entries. Clearing the map leaves
// nothing for a second call, so Dispose, Create and the destructor can all use it.
void SSPlanarReflectionFeature::ReleaseCameras() {
    for (auto& [camera, data] : m_Cameras) {
        if (data.reflTexture)
            data.reflTexture->Release();
        if (data.computeBuffer)
            data.computeBuffer->Release();
    }
    m_Cameras.clear();
}

} // namespace WaterSystem
