/*
 * Computes screen-space ambient occlusion for the main camera and publishes it to later shaders
 * through global properties and keywords. Each frame the feature hands its settings to the pass
 * and enqueues it; the pass then sizes its targets in OnCameraSetup, records the draws in Execute
 * and releases the temporary targets in FrameCleanup. Setup has to come first, because the later
 * steps read the settings pointer it stores. What must outlast a frame (two history textures, the
 * pattern counter, the material) sits in a record per camera.
 */
#include "rendering/effects/GTAORenderFeature.h"

#include <cmath>
#include <stdexcept>

#include "engine/render-features/FeatureSupport.h"
#include "platform/log/Log.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/text/FormatText.h"
#include "rendering/effects/GraphicsUtility.h"

namespace Elvota::GTAO {

using namespace Platform;
using Elvora::PropertyId;

namespace {

RenderPassEvent EventOf(GTAOMode mode) {
    return mode == GTAOMode::Postprocess ? RenderPassEvent::BeforeRenderingTransparents
                                         : RenderPassEvent::BeforeRenderingOpaques;
}

const char* NormalKeyword(NormalQuality quality) {
    switch (quality) {
    case NormalQuality::Low:
        return "_RECONSTRUCT_NORMAL_LOW";
    case NormalQuality::Medium:
        return "_RECONSTRUCT_NORMAL_MEDIUM";
    case NormalQuality::High:
        return "_RECONSTRUCT_NORMAL_HIGH";
    }
    // The enumeration has a fixed int base, so a value such as 3 can get past the switch. Execute
    // catches this and skips the frame's occlusion.
    throw std::out_of_range("normalQuality: " + std::to_string(static_cast<int>(quality)));
}

// A material keeps its keywords from frame to frame, so switching off matters as much as switching
// on.
void SetKeyword(Material& material, const char* keyword, bool on) {
    if (on)
        material.EnableKeyword(keyword);
    else
        material.DisableKeyword(keyword);
}

std::string MissingMaterialText(const std::string& profilerTag) {
    return Platform::FormatText(GTAOPass::kMissingMaterial, {"GTAOPass", profilerTag});
}

// Each blur and temporal step: the target as colour and depth (don't-care loads, stored colour).
void DrawStep(CommandBuffer& cmd, const RenderTargetIdentifier& target, const Material& material,
              GTAOPass::ShaderPasses pass) {
    GraphicsUtility::BlitSRT(cmd, target, material, static_cast<int>(pass));
}

} // namespace

void GTAOPass::PerCameraData::Dispose() {
    // Index and counter go back to zero with the textures, so a record used again starts the
    // sample pattern from its first step.
    index = 0;
    m_sampleStep = 0;
    for (auto& history : phingphongRT)
        Elvora::ReturnRenderTexture(history);
    Elvora::SafeDestroy(material);
}

int GTAOPass::AOTextureId() {
    static const int id = PropertyId("_GTAO_AO_Texuture");
    return id;
}
int GTAOPass::BentNormalTextureId() {
    static const int id = PropertyId("_GTAO_BentNormal_Texuture");
    return id;
}
int GTAOPass::GTAOTextureId() {
    static const int id = PropertyId("_GTAO_Texuture");
    return id;
}

GTAOPass::GTAOPass() {
    m_GTAOAOBentNoramlTargets = {RenderTargetIdentifier(AOTextureId()), RenderTargetIdentifier(BentNormalTextureId())};
}

// Null settings are stored too, which leaves the event and inputs as they were. An unknown Source
// throws before anything is changed, so the previous settings pointer stays. The pass only borrows
// the pointer: its owner must keep the record alive while the pass can run.
bool GTAOPass::Setup(const GTAOSettings* settings) {
    if (settings) {
        switch (settings->Source) {
        case DepthSource::Depth:
            ConfigureInput(ScriptableRenderPassInput::Depth);
            break;
        case DepthSource::DepthNormals:
            ConfigureInput(ScriptableRenderPassInput::Normal);
            break;
        default:
            throw std::out_of_range("Source: " + std::to_string(static_cast<int>(settings->Source)));
        }
        renderPassEvent = EventOf(settings->mode);
    }
    m_settings = settings;
    return settings != nullptr;
}

void GTAOPass::OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {
    const auto& target = renderingData.cameraData.cameraTargetDescriptor;
    m_Descriptor = target;
    m_Descriptor.msaaSamples = 1;
    m_Descriptor.depthBufferBits = 0;
    // The product is truncated to whole pixels: a width of 1921 at ScreenScale 0.5 gives 960.
    m_Descriptor.width = static_cast<int>(static_cast<float>(target.width) * m_settings->ScreenScale);
    m_Descriptor.height = static_cast<int>(static_cast<float>(target.height) * m_settings->ScreenScale);
    float w = static_cast<float>(m_Descriptor.width);
    float h = static_cast<float>(m_Descriptor.height);
    // Only the size told to the shaders follows the dynamic factors; the descriptor keeps the
    // unscaled size. A 960 pixel width with a factor of 0.75 is published as 720 and 1/720.
    if (target.useDynamicScale) {
        w *= ScalableBufferManager::widthScaleFactor();
        h *= ScalableBufferManager::heightScaleFactor();
    }
    cmd.SetGlobalVector(PropertyIdOf<"_SourceSize">(), {w, h, 1.0f / w, 1.0f / h});
    m_Descriptor.colorFormat = RenderTextureFormat::RG16;
    cmd.GetTemporaryRT(AOTextureId(), m_Descriptor, FilterMode::Bilinear);
    if (m_settings->NeedBentNormal)
        cmd.GetTemporaryRT(BentNormalTextureId(), m_Descriptor, FilterMode::Bilinear);
    cmd.GetTemporaryRT(GTAOTextureId(), m_Descriptor, FilterMode::Bilinear);
    if (m_settings->NeedBentNormal)
        ConfigureTarget({m_GTAOAOBentNoramlTargets[0], m_GTAOAOBentNoramlTargets[1]});
    else
        ConfigureTarget({m_GTAOAOBentNoramlTargets[0]});
    ConfigureClear(ClearFlag::None, {1, 1, 1, 1});
}

// Runs on every Execute, so changed settings reach the material in the next frame drawn. An
// unknown normalQuality throws before any keyword is changed, though the numbers above it are
// already set.
void GTAOPass::PrepareMaterial(Material& material, const Camera& camera) const {
    const auto& s = *m_settings;
    material.SetFloat("_AO_DirSampler", static_cast<float>(s.DirSampler));
    material.SetFloat("_AO_SliceSampler", static_cast<float>(s.SliceSampler));
    material.SetFloat("_AO_Radius", s.Radius);
    material.SetFloat("_AO_Power", s.Power);
    material.SetFloat("_AO_Sharpeness", s.Sharpeness);
    material.SetFloat("_AO_TemporalScale", s.TemporalScale);
    material.SetFloat("_AO_TemporalResponse", s.TemporalResponse);
    const char* normal = NormalKeyword(s.normalQuality);
    // Exactly one of the three keywords ends up on. The string_view makes this a comparison of
    // text, not of pointer addresses.
    for (const char* k : {"_RECONSTRUCT_NORMAL_LOW", "_RECONSTRUCT_NORMAL_MEDIUM", "_RECONSTRUCT_NORMAL_HIGH"})
        SetKeyword(material, k, std::string_view(k) == normal);
    SetKeyword(material, "_SOURCE_DEPTH", s.Source == DepthSource::Depth);
    SetKeyword(material, "_SOURCE_DEPTH_NORMALS", s.Source == DepthSource::DepthNormals);
    SetKeyword(material, "_ORTHOGRAPHIC", camera.Orthographic());
}

void GTAOPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    const auto& cameraData = renderingData.cameraData;
    auto& data = _perCameraDataManager.GetOrAddData(cameraData.camera);
    // The material is made on the camera's first frame that has a shader, so a shader assigned
    // late is still picked up.
    if (!data.material && m_settings->s)
        data.material = std::make_shared<Material>(m_settings->s);
    if (!data.material) {
        Log::Error(MissingMaterialText(profilerTag));
        return;
    }
    auto& material = *data.material;
    // Leaving here, before the counter and index advance and before a command buffer is taken,
    // keeps the history sequence intact and leaves nothing to release.
    try {
        PrepareMaterial(material, *cameraData.camera);
    } catch (const std::out_of_range& e) {
        Log::Exception(e);
        return;
    }

    RenderTextureDescriptor historyDesc = m_Descriptor;
    // The history shares the size of the occlusion target but has a single channel.
    historyDesc.colorFormat = RenderTextureFormat::R8;
    for (std::size_t k = 0; k < 2; ++k)
        Elvora::ReuseRenderTexture(kHistoryNames[k], historyDesc, FilterMode::Bilinear, data.phingphongRT[k]);
    // The two textures swap roles each drawn frame: with index 0 the pass writes texture 0 and
    // reads texture 1 as the previous result, and the next frame does the reverse.
    const int i = data.index;
    const int j = (i + 1) % 2;
    const RenderTargetIdentifier history_i(data.phingphongRT[static_cast<std::size_t>(i)]);
    const RenderTargetIdentifier history_j(data.phingphongRT[static_cast<std::size_t>(j)]);

    // The rotation changes every frame and the offset every six. Step 7 takes rotation entry 1,
    // 300 / 360 = 0.833, and offset entry 1, 0.5.
    const int step = data.m_sampleStep;
    material.SetFloat("_AO_TemporalDirections", kTemporalRotations[static_cast<std::size_t>(step % 6)] / 360.0f);
    material.SetFloat("_AO_TemporalOffsets", kSpatialOffsets[static_cast<std::size_t>((step / 6) % 4)]);
    // The pattern repeats every 24 frames; keeping the counter inside it spares an overflow in long sessions.
    data.m_sampleStep = (step + 1) % 24;

    const auto& camera = *cameraData.camera;
    const float fullHeight = static_cast<float>(cameraData.cameraTargetDescriptor.height);
    // Half of the distance, in pixels, at which the target's height fills the field of view; the
    // constant turns degrees into radians. A height of 1080 at 60 degrees gives 1080 / (2 * 0.577)
    // * 0.5, about 468. The height is the camera target's, without ScreenScale.
    material.SetFloat("_AO_HalfProjScale",
                      fullHeight / (2.0f * std::tan(camera.FieldOfView() * 0.017453292f / 2.0f)) * 0.5f);
    material.SetFloat("_AO_FarClip", camera.FarClipPlane() * 0.9f);

    auto cmd = CommandBufferPool::Get(kCommandListName);
    cmd->BeginSample(kCommandListName);
    cmd->EnableShaderKeyword(kKeyword);
    // The keyword is global and outlives the frame, so it has to be switched off explicitly once
    // MultiBounce is cleared.
    if (m_settings->MultiBounce)
        cmd->EnableShaderKeyword(kMultiBounceKeyword);
    else
        cmd->DisableShaderKeyword(kMultiBounceKeyword);

    const RenderTargetIdentifier ao(AOTextureId());
    if (m_settings->NeedBentNormal)
        GraphicsUtility::BlitMRT(*cmd, {m_GTAOAOBentNoramlTargets[0], m_GTAOAOBentNoramlTargets[1]}, ao, material,
                                 static_cast<int>(ShaderPasses::AO));
    else
        DrawStep(*cmd, ao, material, ShaderPasses::AO);

    // The horizontal blur borrows history_i as scratch space, which costs nothing because the
    // temporal step overwrites it anyway. history_j must not be used this way: it holds the
    // previous frame's result until that step has read it.
    cmd->SetGlobalTexture(ShaderIDs::_BaseMap(), ao);
    DrawStep(*cmd, history_i, material, ShaderPasses::BlurHorizontal);
    cmd->SetGlobalTexture(ShaderIDs::_BaseMap(), history_i);
    DrawStep(*cmd, ao, material, ShaderPasses::BlurVertical);

    cmd->SetGlobalTexture(PropertyIdOf<"_PrevRT">(), history_j);
    // _BaseMap still points at history_i, the next target, so it is set back to the blurred
    // occlusion before the draw.
    cmd->SetGlobalTexture(ShaderIDs::_BaseMap(), ao);
    DrawStep(*cmd, history_i, material, ShaderPasses::TemporalFilter);

    // The history texture is published rather than the temporary one, so FrameCleanup does not
    // release what shaders sample.
    cmd->SetGlobalTexture(PropertyIdOf<"_ScreenSpaceOcclusionTexture">(), history_i);
    cmd->SetGlobalVector(PropertyIdOf<"_AmbientOcclusionParam">(), {0, 0, 0, 0.25f});
    cmd->SetGlobalFloat(PropertyIdOf<"_GTAOGlobalScale">(), m_settings->GTAOScale);

    if (m_settings->mode == GTAOMode::Postprocess) {
        cmd->DisableShaderKeyword(kKeyword);
        const RenderTargetIdentifier color(cameraData.targetTexture);
        GraphicsUtility::BlitStencil(*cmd, color, color, material, static_cast<int>(ShaderPasses::OpaqueBlit));
    }
    // Makes this frame's output the previous result of the next frame.
    data.index = j;
    cmd->EndSample(kCommandListName);
    // The buffer goes back to the pool only after the context has taken its commands.
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void GTAOPass::FrameCleanup(CommandBuffer* cmd) {
    Elvora::RequireCmd(cmd);
    cmd->DisableShaderKeyword(kKeyword);
    cmd->ReleaseTemporaryRT(GTAOTextureId());
    cmd->ReleaseTemporaryRT(AOTextureId());
    // The settings may be null after a Setup without any, hence the test before reading them.
    if (m_settings && m_settings->NeedBentNormal)
        cmd->ReleaseTemporaryRT(BentNormalTextureId());
}

// Can run several times on one pass, since both the feature and the pass's destructor call it. The
// keywords are switched off directly because no command buffer is at hand here.
void GTAOPass::Dispose() {
    _perCameraDataManager.Dispose();
    ShaderGlobals::DisableKeyword(kMultiBounceKeyword);
    ShaderGlobals::DisableKeyword(kKeyword);
}

// The pass is shared, so others may still hold it; disposing it here frees its resources without
// waiting for the last reference.
GTAORenderFeature::~GTAORenderFeature() {
    if (m_ScriptablePass)
        m_ScriptablePass->Dispose();
}

void GTAORenderFeature::Create() {
    // A repeated Create would otherwise leave the old pass's textures and materials alive for as
    // long as anyone holds that pass.
    if (m_ScriptablePass)
        m_ScriptablePass->Dispose();
    m_ScriptablePass = std::make_shared<GTAOPass>();
    m_ScriptablePass->renderPassEvent = EventOf(gTAOSettings->mode);
    // The pass sets both again each frame it runs; a frame without it (quality switch-off) leaves them off.
    m_frameKeywords.Own({GTAOPass::kKeyword, GTAOPass::kMultiBounceKeyword});
}

void GTAORenderFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    if (!m_ScriptablePass || !Elvora::IsMainCamera(renderingData.cameraData))
        return;
    try {
        // Setup runs before the pass is enqueued, so the renderer receives it with the event that
        // fits the current mode. If it throws, this frame goes without the pass.
        m_ScriptablePass->Setup(gTAOSettings.get());
    } catch (const std::out_of_range& e) {
        Log::Exception(e);
        return;
    }
    renderer.EnqueuePass(m_ScriptablePass);
}

void GTAORenderFeature::DestroyRes() {
    // Drops the per-camera resources but keeps the pass object; a later Execute builds new
    // records.
    if (m_ScriptablePass)
        m_ScriptablePass->Dispose();
    ScriptableRendererFeature::DestroyRes();
}

void GTAORenderFeature::Switch(bool enable) {
    gTAOSettings->mode = enable ? GTAOMode::Postprocess : GTAOMode::Normal;
}

} // namespace Elvota::GTAO
