// water/runtime/SSPlanarReflectionFeature.h
//
// SSPlanarReflectionFeature — the screen-space planar reflection: while `Enable` is set, every camera gets a
// reflection texture of ceil(scale x its target size) (RGBA8, random write, "_SSPlanarReflectionTexture") and a
// word buffer of one 32-bit word per pixel of the 8 x 8 group-aligned area, both kept per camera and made again
// only when the size grows (buffer) or changes (texture); the pass then runs the three kernels clear, project and
// fill hole over (groupX, groupY, 1) groups and publishes the texture globally. The statics `Enable`, `Scale` and
// `WaterLevel` are the ones the reflection setting writes and the water component clears.
// SSPlanarReflectionPass — only for the main camera and the scene view; without a compute shader nothing; on a
// device without compute support the error "当前设备<name>不支持ComputeShader" is logged and `Enable` switched off.
// Disabling or destroying the feature releases every camera's texture and buffer.
// Threads: main thread only.
#pragma once
#include <memory>
#include <unordered_map>

#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/ScriptableRenderer.h"
#include "water/shared/WaterStatics.h"

namespace WaterSystem {

struct SSRPSetting {
    std::shared_ptr<Platform::ComputeShader> ssrpCS;
    float stretchIntensity = 4.5f;
    float stretchThreshold = 0.2f;
    Platform::RenderPassEvent renderEvent = Platform::RenderPassEvent::BeforeRenderingTransparents;
    float waterLevel = 0;
    float scale = 1;
    bool isEnable = true;
    bool standardReflect = false;
};

struct ReflectData {
    std::shared_ptr<SSRPSetting> setting;
    std::shared_ptr<Platform::RenderTexture> reflectTexture;
    std::shared_ptr<Platform::ComputeBuffer> computeBuffer;
    int groupX = 0;
    int groupY = 0;
};

class SSPlanarReflectionPass : public Platform::ScriptableRenderPass {
public:
    static constexpr int KernelClear = 0;
    static constexpr int KernelProject = 1;
    static constexpr int KernelFillHole = 2;
    static constexpr const char* kProfilerTag = "SSRP Project";
    static constexpr const char* kNoComputePrefix = "当前设备";
    static constexpr const char* kNoComputeSuffix = "不支持ComputeShader";

    void Setup(std::shared_ptr<ReflectData> data, Platform::ScriptableRenderer* renderer,
               Platform::RenderPassEvent event, std::shared_ptr<Platform::ComputeShader> shader);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

    // The camera's pitch in degrees, mapped to (-180, 180].
    static float Pitch(const Platform::Camera& camera);

private:
    std::shared_ptr<Platform::ComputeShader> m_Shader;
    std::shared_ptr<ReflectData> m_Data;
    Platform::ScriptableRenderer* m_Renderer = nullptr;
};

class SSPlanarReflectionFeature : public Platform::ScriptableRendererFeature {
public:
    static inline bool& Enable = SSPlanarReflectionStatics::Enable;
    static inline float& Scale = SSPlanarReflectionStatics::Scale;
    static inline float& WaterLevel = SSPlanarReflectionStatics::WaterLevel;
    static void SetSSPREnable(bool value) { Enable = value; }

    struct CameraData {
        std::shared_ptr<Platform::RenderTexture> reflTexture;
        std::shared_ptr<Platform::ComputeBuffer> computeBuffer;
    };

    ~SSPlanarReflectionFeature() override;
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    std::shared_ptr<SSRPSetting> setting;
    const std::unordered_map<std::shared_ptr<Platform::Camera>, CameraData>& cameraData() const { return m_Cameras; }
    const std::shared_ptr<SSPlanarReflectionPass>& pass() const { return m_Pass; }

protected:
    void Dispose(bool disposing) override;

private:
    void ReleaseCameras();

    std::unordered_map<std::shared_ptr<Platform::Camera>, CameraData> m_Cameras;
    std::shared_ptr<ReflectData> m_Data;
    std::shared_ptr<SSPlanarReflectionPass> m_Pass;
};

} // namespace WaterSystem
