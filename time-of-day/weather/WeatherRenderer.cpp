/*
 * Renders a top-down depth image for the weather and publishes it to shaders as
 * "_WeatherCameraTexture", combined with the scene's rain and snow mask where one exists. Setup
 * notices a new camera placement, raises Active, makes the pass and its two textures if needed and
 * enqueues the pass. The pass first loads the mask over one or more executions, then draws once
 * and lowers Active. Pass, textures and the placement count live in one shared state, so all
 * renderer instances work on the same set until ReleseTemporaryDepthRT drops it.
 */
#include "time-of-day/weather/WeatherRenderer.h"

#include <cmath>

#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/EnvironmentManager.h"

namespace Elvora {

namespace {
struct Shared {
    std::shared_ptr<WeatherDepthPass> depthPass;
    std::shared_ptr<Platform::RenderTexture> depthTexture, destTexture;
    // The placement count last acted on. Setup compares for inequality, so several placements
    // between two calls still lead to a single render.
    int seenPlacements = 0;
};
// A function-local static, so the state exists whenever it is first used, whatever the order of
// static initialization.
Shared& S() {
    static Shared shared;
    return shared;
}
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "WeatherRenderer", [] {
        S() = {};
        WeatherRenderer::Active = false;
    });

int WeatherCameraTexture() {
    static const int id = Platform::Shader::PropertyToID("_WeatherCameraTexture");
    return id;
}
} // namespace

bool WeatherRenderer::Active = false;

WeatherDepthPass::WeatherDepthPass(Platform::RenderPassEvent event, Platform::RenderQueueRange renderQueueRange,
                                   std::int32_t layerMask, float textureMultiplyingPowerSceneSize)
    : _texturetureMultiplyingPowerSceneSize(textureMultiplyingPowerSceneSize) {
    renderPassEvent = event;
    _filteringSettings.renderQueueRange = renderQueueRange;
    _filteringSettings.layerMask = layerMask;
    _filteringSettings.renderingLayerMask = 0xffffffffu;
    _filteringSettings.excludeMotionVectorObjects = false;
    auto assets = EnvironmentManager::Assets();
    _mat = std::make_shared<Platform::Material>(assets ? assets->heightmapShader : nullptr);
}

// Called on every Setup that enqueues the pass, so the pass follows the current textures. The
// target is the depth texture; the destination is only written by the later blit.
void WeatherDepthPass::SetRT(std::shared_ptr<Platform::RenderTexture> depthRt,
                             std::shared_ptr<Platform::RenderTexture> destRt) {
    _depthTexture = std::move(depthRt);
    _destTexture = std::move(destRt);
    ConfigureTarget({Platform::RenderTargetIdentifier(_depthTexture)});
    ConfigureClear(Platform::ClearFlag::All, {0, 0, 0, 1});
}

// Drops the extension and uses the rest as a folder: "Maps/Town.scene" with the name "Town" gives
// "Maps/Town/Town" plus kMaskSuffix. An unknown path or name gives an empty string, which means no
// load.
std::string WeatherDepthPass::MaskPath(const std::string& scenePath, const std::string& sceneName) {
    if (scenePath.empty() || sceneName.empty())
        return {};
    const auto dot = scenePath.rfind('.');
    const std::string stem = dot == std::string::npos ? scenePath : scenePath.substr(0, dot);
    return stem + "/" + sceneName + kMaskSuffix;
}

void WeatherDepthPass::LoadMaskTexture() {
    const auto& scene = Platform::SceneManager::GetActiveScene();
    const std::string path = MaskPath(Platform::SceneManager::ScenePathOf(scene.GetName()), scene.GetName());
    // Both early returns leave the state at Unload, so the next execution tries again.
    if (path.empty())
        return;
    auto model = EnvironmentManager::Model();
    if (!model)
        return;
    // Set before the request, so that a callback running at once is not overwritten by Loading.
    _loadState = LoadState::Loading;
    // The callback holds the pass weakly: a release during the load may destroy the pass, and the
    // result is then dropped. A failed load or an asset that is no texture still counts as Loaded,
    // with a null mask, so it is not requested again.
    model->LoadObject(path, [weak = weak_from_this()](std::shared_ptr<Platform::Object> loaded) {
        auto self = weak.lock();
        if (!self)
            return;
        self->_loadState = LoadState::Loaded;
        self->_maskTex = std::dynamic_pointer_cast<Platform::Texture2D>(loaded);
    });
}

void WeatherDepthPass::Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) {
    // Nothing is drawn until the load has finished. Active stays true on these early returns, so
    // Setup keeps enqueuing the pass and the render is delayed, not lost.
    switch (_loadState) {
    case LoadState::Unload:
        LoadMaskTexture();
        return;
    case LoadState::Loading:
        return;
    case LoadState::Loaded:
        break;
    }
    static const std::string kName = kSamplerName;
    auto cmd = Platform::CommandBufferPool::Get(kName);
    cmd->Clear();
    cmd->BeginSample(kName);
    Platform::DrawingSettings drawing;
    drawing.shaderPassNames = {kShaderTag};
    drawing.sorting = Platform::SortingCriteria::CommonOpaque;
    drawing.perObjectData = Platform::PerObjectData::None;
    cmd->DrawRenderers(std::move(drawing), _filteringSettings);
    cmd->EndSample(kName);
    // The draw commands recorded above are submitted inside this call, on both of its paths, so
    // the buffer may only be released afterwards.
    BlitRainAndSnowMaskTexToDestText(context, *cmd, renderingData.cameraData);
    Platform::CommandBufferPool::Release(cmd);
    WeatherRenderer::Active = false;
}

void WeatherDepthPass::BlitRainAndSnowMaskTexToDestText(Platform::ScriptableRenderContext& context,
                                                        Platform::CommandBuffer& cmd,
                                                        const Platform::CameraData& cameraData) {
    // Without a mask the raw depth texture is published and the blit is skipped.
    if (!_maskTex) {
        context.ExecuteCommandBuffer(cmd);
        Platform::ShaderGlobals::SetTexture(WeatherCameraTexture(), _depthTexture);
        return;
    }
    // Maps the camera's ground rectangle to mask coordinates, with scale in x and y and the lower
    // corner in z and w. With orthographic size 50, a 2:1 screen, m = 1, a 200 by 200 mask and the
    // camera at x 300, z 100, h is 100 and w is 200, which gives (1, 0.5, 1, 0.25).
    const auto& camera = cameraData.camera;
    const Platform::Vector3 p = camera ? camera->GetTransform()->GetPosition() : Platform::Vector3{};
    const float h = 2 * (camera ? camera->OrthographicSize() : 0);
    const float w = h * static_cast<float>(Platform::Screen::Width()) / static_cast<float>(Platform::Screen::Height());
    const float m = _texturetureMultiplyingPowerSceneSize;
    const auto th = static_cast<float>(_maskTex->Height()), tw = static_cast<float>(_maskTex->Width());
    // Kept as the heightmap shaders read it: the view width over the mask's rows, its height over the columns.
    _mat->SetVector("_Mask_Scale_Offset",
                    {w / (m * th), h / (m * tw), (p.x - w / 2) / (m * th), (p.z - h / 2) / (m * tw)});
    _mat->SetTexture("_SnowRainMask", _maskTex);
    cmd.Blit(Platform::RenderTargetIdentifier(_depthTexture), Platform::RenderTargetIdentifier(_destTexture), *_mat, 0);
    context.ExecuteCommandBuffer(cmd);
    Platform::ShaderGlobals::SetTexture(WeatherCameraTexture(), _destTexture);
}

void WeatherRenderer::GetTemporaryDepthRT(const Platform::CameraData& cameraData) {
    auto& s = S();
    if (s.depthTexture && s.destTexture)
        return;
    const float size = cameraData.camera ? cameraData.camera->OrthographicSize() : 0;
    // One texel per world unit: orthographic size 50 on a 1920 by 1080 screen gives 177 by 100. A
    // size below 0.5 rounds to zero height, so no texture is made and Setup skips the pass while
    // Active stays set.
    const int height = static_cast<int>(std::floor(2 * size));
    const int width = static_cast<int>(std::floor(2 * size * static_cast<float>(Platform::Screen::Width()) /
                                                  static_cast<float>(Platform::Screen::Height())));
    if (width < 1 || height < 1)
        return;
    if (!s.depthTexture) {
        s.depthTexture = Platform::RenderTexture::GetTemporary(width, height, 16, Platform::RenderTextureFormat::Depth);
        s.depthTexture->SetName("_WeatherCameraTexture");
    }
    if (!s.destTexture) {
        s.destTexture = Platform::RenderTexture::GetTemporary(width, height, 0, Platform::RenderTextureFormat::RGHalf);
        s.destTexture->SetName("_DestTexture");
        s.destTexture->SetFilterMode(Platform::FilterMode::Bilinear);
    }
}

void WeatherRenderer::ReleseTemporaryDepthRT() {
    auto& s = S();
    Platform::RenderTexture::ReleaseTemporary(s.depthTexture);
    Platform::RenderTexture::ReleaseTemporary(s.destTexture);
    s.depthTexture.reset();
    s.destTexture.reset();
    // Dropping the pass also drops its mask and load state, so the next pass loads the mask of the
    // scene active by then.
    s.depthPass.reset();
}

void WeatherRenderer::Setup(Platform::ScriptableRenderContext& /*context*/, Platform::RenderingData& renderingData) {
    auto& s = S();
    // Each placement of the weather camera asks for one depth render.
    if (const int placements = EnvironmentManager::WeatherCameraPlacements(); placements != s.seenPlacements) {
        s.seenPlacements = placements;
        Active = true;
    }
    if (!Active)
        return;
    const auto& camera = renderingData.cameraData.camera;
    // The culling mask and scene size are read only when the pass is made; later changes take
    // effect after a release.
    if (!s.depthPass)
        s.depthPass = std::make_shared<WeatherDepthPass>(Platform::RenderPassEvent::BeforeRenderingPrePasses,
                                                         Platform::RenderQueueRange::opaque(),
                                                         camera ? camera->CullingMask() : -1, _sceneSize);
    GetTemporaryDepthRT(renderingData.cameraData);
    if (!s.depthTexture || !s.destTexture)
        return;
    s.depthPass->SetRT(s.depthTexture, s.destTexture);
    EnqueuePass(s.depthPass);
}

const std::shared_ptr<WeatherDepthPass>& WeatherRenderer::depthPass() {
    return S().depthPass;
}
const std::shared_ptr<Platform::RenderTexture>& WeatherRenderer::depthTexture() {
    return S().depthTexture;
}
const std::shared_ptr<Platform::RenderTexture>& WeatherRenderer::destTexture() {
    return S().destTexture;
}

} // namespace Elvora
