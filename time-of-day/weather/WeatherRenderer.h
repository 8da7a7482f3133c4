// time-of-day/weather/WeatherRenderer.h
//
// The renderer of the weather camera (selected by its WeatherRendererData): after each placement of the weather
// camera by the environment manager it renders the opaque scene's depth from above once into a depth target and
// combines it with the scene's rain-and-snow mask into "_WeatherCameraTexture"; between placements nothing is
// enqueued and the last result stays published. Both targets are made on the first active frame, sized from
// the camera (width floor(2 x orthographic size x screen width / height), height floor(2 x orthographic size)),
// and kept until ReleseTemporaryDepthRT (called when the weather is switched off).
// WeatherDepthPass loads the mask of the active scene first ("<scene path without extension>/<name>_RainAndSnow
// Mask.tga", through the environment model; an unnamed or unregistered scene is retried next frame) and draws
// the depth on a later frame once the load answered. A mask that did not load publishes the raw depth texture;
// with one, "_Mask_Scale_Offset" = (W / (m th), H / (m tw), (P.x - W / 2) / (m th), (P.z - H / 2) / (m tw)) for
// the camera at P covering W x H world units, m world units per mask texel and a mask of tw x th texels.
// Threads: main thread only. The process reset forgets the class-wide targets and pass.
#pragma once
#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"

namespace Elvora {

class WeatherDepthPass : public Platform::ScriptableRenderPass, public std::enable_shared_from_this<WeatherDepthPass> {
public:
    enum class LoadState { Unload = 0, Loading = 1, Loaded = 2 };
    static constexpr const char* kSamplerName = "Weather Depth Pass";
    static constexpr const char* kShaderTag = "DepthOnly";
    static constexpr const char* kMaskSuffix = "_RainAndSnowMask.tga";

    WeatherDepthPass(Platform::RenderPassEvent event, Platform::RenderQueueRange renderQueueRange,
                     std::int32_t layerMask, float textureMultiplyingPowerSceneSize);
    void SetRT(std::shared_ptr<Platform::RenderTexture> depthRt, std::shared_ptr<Platform::RenderTexture> destRt);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void LoadMaskTexture();
    void BlitRainAndSnowMaskTexToDestText(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                                          const Platform::CameraData& cameraData);

    LoadState loadState() const { return _loadState; }
    // The mask path of a scene (empty when the path or the name is).
    static std::string MaskPath(const std::string& scenePath, const std::string& sceneName);
    const std::shared_ptr<Platform::Material>& material() const { return _mat; }

private:
    LoadState _loadState = LoadState::Unload;
    std::shared_ptr<Platform::RenderTexture> _depthTexture, _destTexture;
    std::shared_ptr<Platform::Material> _mat;
    std::shared_ptr<Platform::Texture2D> _maskTex;
    float _texturetureMultiplyingPowerSceneSize;
    Platform::FilteringSettings _filteringSettings;
};

class WeatherRenderer : public Platform::ScriptableRenderer {
public:
    // A depth render is wanted (set on each placement of the weather camera, cleared after one render).
    static bool Active;
    explicit WeatherRenderer(float textureMultiplyingPowerSceneSize) : _sceneSize(textureMultiplyingPowerSceneSize) {}
    void Setup(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    static void GetTemporaryDepthRT(const Platform::CameraData& cameraData);
    static void ReleseTemporaryDepthRT();
    static const std::shared_ptr<WeatherDepthPass>& depthPass();
    static const std::shared_ptr<Platform::RenderTexture>& depthTexture();
    static const std::shared_ptr<Platform::RenderTexture>& destTexture();

private:
    float _sceneSize;
};

class WeatherRendererData : public Platform::ScriptableRendererData {
public:
    using Platform::ScriptableRendererData::ScriptableRendererData;
    float textureMultiplyingPowerSceneSize = 1;
    float TextureMultiplyingPowerSceneSize() const { return textureMultiplyingPowerSceneSize; }

protected:
    std::shared_ptr<Platform::ScriptableRenderer> Create() override {
        return std::make_shared<WeatherRenderer>(textureMultiplyingPowerSceneSize);
    }
};

} // namespace Elvora
