/*
 * Draws the transparent casters into a temporary shadow map and publishes the shader globals that
 * go with it. Each frame the feature switches the receiver keyword off and, if enabled, enqueues
 * the pass. The pass then picks the side and requests the map in OnCameraSetup, fills it in
 * Execute and gives it back in FrameCleanup. That order matters because the map is known only by
 * its name ID. Feature and pass share one settings object, so changes to it reach the pass
 * directly, except PassTag, which the constructor copies.
 */
#include "shadow-cache/TransparentShadowFeature.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/render/Light.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/RenderResources.h"
#include "shadow-cache/ShadowObject.h"

using namespace Platform;

namespace {

int Id(const char* name) {
    return Shader::PropertyToID(name);
}

constexpr const char* kShadowCacheWrite = "SHADOW_CACHE_WRITE";
constexpr const char* kShadowCacheRead = "SHADOW_CACHE_READ";

} // namespace

// The ID is looked up on the first call and then kept in a function-local static, so no lookup
// runs during static initialisation. The four functions below work the same way.
int TransparentShadowPass::ShaderProperty::m_MainLightCascadeShadowMapTextureID() {
    static const int id = Id("_MainLightShadowmapTexture");
    return id;
}
int TransparentShadowPass::ShaderProperty::m_MainLightTransparentShadowMapTextureID() {
    static const int id = Id("_MainLightTransparentShadowmapTexture");
    return id;
}
int TransparentShadowPass::ShaderProperty::m_ShadowBiasID() {
    static const int id = Id("_ShadowBias");
    return id;
}
int TransparentShadowPass::ShaderProperty::m_ProjectionParamsID() {
    static const int id = Id("_ProjectionParams");
    return id;
}
int TransparentShadowPass::ShaderProperty::m_Cascade0OffsetID() {
    static const int id = Id("_Cascade0Offset");
    return id;
}

// m_shaderTagId is declared before m_settings, so PassTag is read before the pointer is moved
// from. Swapping the two members in the class would read through an emptied pointer. The settings
// must not be null.
TransparentShadowPass::TransparentShadowPass(std::shared_ptr<TransparentShadowSetting> settings)
    : m_shaderTagId(settings->PassTag), m_settings(std::move(settings)) {
    renderPassEvent = RenderPassEvent::AfterRenderingShadows;
}

int TransparentShadowPass::CalculateTransparentShadowmapResolution(const RenderingData&) {
    if (PipelineShadows::m_EnableShadowCache())
        return ShadowCache::ConfigDataManager::Instance().RTSize();
    return PipelineShadows::CascadeTileResolution(PipelineShadows::FrameShadowData());
}

void TransparentShadowPass::GetTempTransparentShadowRenderTexture(CommandBuffer& cmd, int nameID, int squareSize,
                                                                  bool useRGB) {
    RenderTextureDescriptor descriptor{squareSize, squareSize, 0,
                                       useRGB ? RenderTextureFormat::RGB111110Float : RenderTextureFormat::R16, 1};
    cmd.GetTemporaryRT(nameID, descriptor, FilterMode::Point);
}

void TransparentShadowPass::OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {
    m_transparentShadowmapResolution = CalculateTransparentShadowmapResolution(renderingData);
    GetTempTransparentShadowRenderTexture(cmd, ShaderProperty::m_MainLightTransparentShadowMapTextureID(),
                                          m_transparentShadowmapResolution, m_settings->UseRGB);
}

// x and y are one over the columns and rows of the cascade grid. Cache type 6 with two dynamic
// cascades gives {0.333, 0.5, 0.5, 1}: three columns, two rows and z = 1 / 2. On an unknown count
// it returns before the global is recorded, so the earlier value stays in force.
bool TransparentShadowPass::SetupCascadeOffset(CommandBuffer& cmd, const ShadowData& shadowData) {
    Vector4 offset{1, 1, 1, 1};
    if (PipelineShadows::m_EnableShadowCache()) {
        const auto& config = ShadowCache::ConfigDataManager::Instance();
        // The 0 in z is only a placeholder in these cases; it is replaced after the switch.
        switch (config.CascadeType()) {
        case 1:
            offset = {1, 1, 0, 1};
            break;
        case 2:
            offset = {0.5f, 1, 0, 1};
            break;
        case 4:
            offset = {0.5f, 0.5f, 0, 1};
            break;
        case 5:
            offset = {0.2f, 1, 0, 1};
            break;
        case 6:
            offset = {0.3333333f, 0.5f, 0, 1};
            break;
        default:
            Log::Error(kUndefinedCacheCascade);
            return false;
        }
        // No dynamic cascade (the default) would publish 1 / 0: infinity in every receiver.
        const int dynamic = config.DynamicCascadeNum();
        offset.z = dynamic == 0 ? 1.0f : 1.0f / static_cast<float>(dynamic);
    } else {
        switch (shadowData.mainLightShadowCascadesCount) {
        case 1:
            offset = {1, 1, 1, 1};
            break;
        case 2:
            offset = {0.5f, 1, 1, 1};
            break;
        // Three cascades share the two-by-two layout of four, with one tile left over.
        case 3:
        case 4:
            offset = {0.5f, 0.5f, 1, 1};
            break;
        default:
            Log::Error(kUnknownCascadeCount);
            return false;
        }
    }
    cmd.SetGlobalVector(ShaderProperty::m_Cascade0OffsetID(), offset);
    return true;
}

bool TransparentShadowPass::SetupParameters(CommandBuffer& cmd, ScriptableRenderContext&,
                                            const RenderingData& renderingData) {
    const auto light = Light::FirstDirectional();
    if (renderingData.mainLightIndex < 0 || !light)
        return true;
    const auto& shadowData = PipelineShadows::FrameShadowData();
    const auto& slice = shadowData.shadowSlice0Data;
    const auto& pipeline = PipelineShadows::Settings();
    // A slice resolution of 0 is passed on as 1, so the bias calculation never receives a zero
    // size.
    cmd.SetGlobalVector(ShaderProperty::m_ShadowBiasID(),
                        PipelineShadows::GetShadowBias(*light, slice.projectionMatrix,
                                                       static_cast<float>(slice.resolution > 0 ? slice.resolution : 1),
                                                       pipeline.depthBias, pipeline.normalBias));
    cmd.SetGlobalVector(ShaderProperty::m_ProjectionParamsID(), {0, 0, 0, 0});
    // This runs before any matrix or cache keyword is recorded, so after a failure Execute has
    // only the receiver keyword to undo. The bias and projection parameters above are already in
    // the buffer and still get submitted.
    if (!SetupCascadeOffset(cmd, shadowData))
        return false;
    if (PipelineShadows::m_EnableShadowCache()) {
        auto& objects = ShadowCache::ShadowObjectManager::Instance();
        // Without an object for cascade 0 the casters are drawn with an identity matrix.
        cmd.SetGlobalMatrix(Id("_Matrix_VP"), objects.GetShadowObject(0) ? objects.GetShadowCasterPassMatrixVP(0)
                                                                         : Matrix4x4::Identity());
        const Vector2 bias = ShadowCache::ShaderVariableManager::Instance().GetBias(0);
        cmd.SetGlobalVector(Id("_ShadowCacheBias"), {bias.x, bias.y, 0, 0});
        cmd.EnableShaderKeyword(kShadowCacheWrite);
        cmd.EnableShaderKeyword(kShadowCacheRead);
        return true;
    }
    cmd.SetViewProjectionMatrices(slice.viewMatrix, slice.projectionMatrix);
    return true;
}

void TransparentShadowPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    auto cmd = CommandBufferPool::Get(m_profilingSamplerShadow);
    cmd->BeginSample(m_profilingSamplerShadow);
    const RenderTargetIdentifier map(ShaderProperty::m_MainLightTransparentShadowMapTextureID());
    cmd->SetRenderTarget(map);
    cmd->ClearRenderTarget(ClearFlag::Color, {1, 1, 1, 1});
    // The layer mask is read from the settings on each call, so a change applies from the next
    // Execute.
    m_filteringSettings = {RenderQueueRange::transparent(), m_settings->LayerMask, 0xffffffffu, false};
    // In place: the kept name list and its string are reused each frame.
    m_drawingSettings.shaderPassNames.assign(1, m_shaderTagId);
    m_drawingSettings.sorting = SortingCriteria::CommonTransparent;
    m_drawingSettings.perObjectData = PerObjectData::Default;
    // Recorded ahead of SetupParameters. If that fails, the disable in the else branch lands later
    // in the same buffer, and the last recorded state wins.
    cmd->EnableShaderKeyword(TransparentShadowFeature::TRANSPARENT_SHADOW_KEYWORD);
    if (SetupParameters(*cmd, context, renderingData)) {
        context.ExecuteCommandBuffer(*cmd);
        // The same buffer is submitted again at the end, so without this the map clear and the
        // parameters would be replayed before the draw.
        cmd->Clear();
        cmd->DrawRenderers(m_drawingSettings, m_filteringSettings);
        // Must be recorded after DrawRenderers, because keyword changes take effect in recorded
        // order and the casters need the write variant.
        if (PipelineShadows::m_EnableShadowCache())
            cmd->DisableShaderKeyword(kShadowCacheWrite);
    } else {
        // Nothing drawn this frame: receivers must not read the map either.
        cmd->DisableShaderKeyword(TransparentShadowFeature::TRANSPARENT_SHADOW_KEYWORD);
    }
    cmd->EndSample(m_profilingSamplerShadow);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void TransparentShadowPass::FrameCleanup(CommandBuffer* cmd) {
    if (!cmd)
        throw std::invalid_argument("cmd");
    // Uses the same name ID as the request in OnCameraSetup; the two must stay paired.
    cmd->ReleaseTemporaryRT(ShaderProperty::m_MainLightTransparentShadowMapTextureID());
}

// A repeated call replaces the pass and the resources but keeps m_Settings, so a value set through
// SetEnable survives it.
void TransparentShadowFeature::Create() {
    m_TransparentShadowPass = std::make_shared<TransparentShadowPass>(m_Settings);
    m_resources = std::make_shared<TransparentShadowResources>();
    // Cleanup releases the map after every camera: receivers may read it only in a camera frame whose pass ran.
    m_frameKeywords.Own({TRANSPARENT_SHADOW_KEYWORD});
}

void TransparentShadowFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    // Comes before the early return so that a disabled feature also leaves the keyword off.
    // Execute turns it on again later through its command buffer.
    ShaderGlobals::DisableKeyword(TRANSPARENT_SHADOW_KEYWORD);
    if (!m_TransparentShadowPass || !m_Settings->Enable || !PipelineShadows::Settings().supportsMainLightShadows)
        return;
    renderer.EnqueuePass(m_TransparentShadowPass);
}

void TransparentShadowFeature::DestroyRes() {
    ShaderGlobals::DisableKeyword(TRANSPARENT_SHADOW_KEYWORD);
    ScriptableRendererFeature::DestroyRes();
}

void TransparentShadowFeature::SetActive(bool active) {
    // Activating does not switch the keyword on; that waits for the next Execute whose setup
    // succeeds.
    if (!active)
        ShaderGlobals::DisableKeyword(TRANSPARENT_SHADOW_KEYWORD);
    ScriptableRendererFeature::SetActive(active);
}
