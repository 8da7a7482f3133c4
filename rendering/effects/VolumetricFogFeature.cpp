/*
 * Draws fog volumes into a reduced-size texture, filters that texture against the camera's own
 * history and composes the result over the camera colour. The feature hands its settings and the
 * renderer to the pass every frame; OnCameraSetup then sizes the fog texture, Execute records the
 * work and FrameCleanup gives the texture back. Execute's steps share one record per camera, and
 * their order matters: Filter must read last frame's depth, matrix and colour before CopyDepth,
 * Filter's own end and Compose replace them. HeightTexFetch stands apart: a one-off capture that
 * builds its camera, textures and material and frees them before it returns.
 */
#include "rendering/effects/VolumetricFogFeature.h"

#include <algorithm>
#include <stdexcept>

#include "engine/render-features/FeatureSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GL.h"

namespace Elvora {

using namespace Platform;

namespace {

// Both branches are needed because the material lives on between frames: a keyword that was merely
// not enabled would stay on from an earlier frame.
void SetKeyword(Material& material, const char* keyword, bool on) {
    if (on)
        material.EnableKeyword(keyword);
    else
        material.DisableKeyword(keyword);
}

// Records the switch in the command buffer, so it takes effect in order with the draws around it,
// while SetKeyword changes its material at once.
void SetGlobalKeyword(CommandBuffer& cmd, const char* keyword, bool on) {
    if (on)
        cmd.EnableShaderKeyword(keyword);
    else
        cmd.DisableShaderKeyword(keyword);
}

// View is applied first, then projection. Execute publishes the inverse of this matrix and Filter
// stores it for the next frame's reprojection, so both must come from this one function.
Matrix4x4 DeviceViewProjection(const Camera& camera) {
    return GL::GetGPUProjectionMatrix(camera.ProjectionMatrix(), false) * camera.WorldToCameraMatrix();
}

// An assigned shader wins over the name. The result is null when neither exists, which Execute
// tests before any material is built.
std::shared_ptr<Shader> ShaderOr(const std::shared_ptr<Shader>& assigned, const char* name) {
    return assigned ? assigned : Shader::Find(name);
}

} // namespace

// Puts the record back to its starting state, so it can be used again. The flags must fall with
// the textures, or Filter would bind history that has been returned; index -1 makes Prepare start
// over at entry 0, and frame count 0 restarts the jitter sequence. lastViewProj may stay, since it
// is read only when hasLastColor is set.
void VolumetricFogPass::FogCameraData::Dispose() {
    SafeDestroy(composeMaterial);
    SafeDestroy(filterMaterial);
    SafeDestroy(copyDepthMaterial);
    for (auto& rt : rts)
        ReturnRenderTexture(rt);
    ReturnRenderTexture(lastDepth);
    hasLastDepth = false;
    hasLastColor = false;
    curRtIndex = -1;
    frameCount = 0;
}

int VolumetricFogPass::FogTextureId() {
    static const int id = PropertyId(kFogTexture);
    return id;
}

// The event set here is only a default that Setup replaces with the one from the settings. The
// queue range limits RayMarch to renderers in the transparent queues.
VolumetricFogPass::VolumetricFogPass() {
    renderPassEvent = RenderPassEvent::AfterRenderingTransparents;
    _filteringSettings.renderQueueRange = RenderQueueRange::transparent();
}

// Mirrors the bits of the index about the binary point: bit 0 adds 0.5, bit 1 adds 0.25, and so
// on. Index 6 is binary 110, so it gives 0.25 + 0.125 = 0.375. Index 0 skips the loop and gives 0.
float VolumetricFogPass::Halton(int index) {
    float result = 0;
    float fraction = 0.5f;
    for (unsigned i = static_cast<unsigned>(index); i > 0; i >>= 1) {
        if (i & 1u)
            result += fraction;
        fraction *= 0.5f;
    }
    return result;
}

// Keeps plain pointers and owns neither object, so both must outlive the frame. OnCameraSetup and
// Execute read the settings without a test, so they need a call with non-null settings first.
void VolumetricFogPass::Setup(const VolumetricFogSetting* settings, ScriptableRenderer* renderer) {
    _settings = settings;
    _renderer = renderer;
    if (settings)
        renderPassEvent = settings->Event;
}

// Must run before Execute: Prepare sizes the history from m_fogDescriptor, and the fog texture
// requested here is what RayMarch draws into.
void VolumetricFogPass::OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {
    const auto& target = renderingData.cameraData.cameraTargetDescriptor;
    m_fogDescriptor = target;
    m_fogDescriptor.msaaSamples = 1;
    m_fogDescriptor.depthBufferBits = 0;
    m_fogDescriptor.colorFormat = RenderTextureFormat::ARGB32;
    // A scale that truncates a side to nothing still leaves one texel to draw into.
    m_fogDescriptor.width = std::max(1, static_cast<int>(static_cast<float>(target.width) * _settings->scale));
    // The cast truncates: at scale 0.6 a 1920 x 1080 target gives 1152 x 648, and a side of 1
    // gives 0, which max raises to 1.
    m_fogDescriptor.height = std::max(1, static_cast<int>(static_cast<float>(target.height) * _settings->scale));
    cmd.GetTemporaryRT(FogTextureId(), m_fogDescriptor, FilterMode::Point);
    const RenderTargetIdentifier fog(FogTextureId());
    ConfigureTarget({fog});
    ConfigureClear(ClearFlag::Color, {0, 0, 0, 1});
    // RayMarch sets this target again without clearing it, so pixels that no fog volume covers
    // keep the value written here.
    cmd.SetRenderTarget(fog);
    cmd.ClearRenderTarget(ClearFlag::Color, {0, 0, 0, 1});
}

// Materials are built once per camera record, so a shader assigned later takes effect only after
// the record has been disposed. Filter, CopyDepth and Compose dereference these materials and
// textures, so this step comes first.
void VolumetricFogPass::Prepare(FogCameraData& data, const RenderingData& renderingData) {
    const auto& s = *_settings;
    if (!data.filterMaterial)
        data.filterMaterial = std::make_shared<Material>(ShaderOr(s.filterShader, VolumetricFogFeature::kFilterShader));
    if (!data.composeMaterial)
        data.composeMaterial =
            std::make_shared<Material>(ShaderOr(s.composeShader, VolumetricFogFeature::kComposeShader));
    if (!data.copyDepthMaterial)
        data.copyDepthMaterial =
            std::make_shared<Material>(ShaderOr(s.copyDepthShader, VolumetricFogFeature::kCopyDepthShader));

    RenderTextureDescriptor depth = renderingData.cameraData.cameraTargetDescriptor;
    depth.colorFormat = RenderTextureFormat::Depth;
    depth.depthBufferBits = 32;
    depth.msaaSamples = 1;
    // A true result means the texture was replaced and holds no depth of the last frame, so Filter
    // must not clamp against it.
    if (ReuseRenderTexture(kDepthTexture, depth, FilterMode::Point, data.lastDepth))
        data.hasLastDepth = false;

    RenderTextureDescriptor color = m_fogDescriptor;
    color.colorFormat = RenderTextureFormat::ARGBHalf;
    // -1 marks a new or disposed record, which has no earlier colour to blend.
    if (data.curRtIndex == -1) {
        data.curRtIndex = 0;
        data.hasLastColor = false;
    }
    // Only the entry about to be written is checked against the current size. After a resize the
    // other entry is still read as history at its old size, and is replaced when its own turn
    // comes.
    const auto cur = static_cast<std::size_t>(data.curRtIndex);
    ReuseRenderTexture(kHistoryNames[cur], color, FilterMode::Bilinear, data.rts[cur]);
}

// Records the globals ahead of the draw that reads them. Without the temporal filter the jitter
// stays at 1 and the frame counter stands still.
void VolumetricFogPass::RayMarch(CommandBuffer& cmd, FogCameraData& data) {
    const auto& s = *_settings;
    SetGlobalKeyword(cmd, "_NoiseEnable", s.spatialFilter);
    if (s.spatialFilter && s.noiseTexture) {
        cmd.SetGlobalTexture(PropertyIdOf<"_NoiseMap">(), s.noiseTexture);
        // x and y hold the width and height themselves, not their reciprocals.
        cmd.SetGlobalVector(
            PropertyIdOf<"_NoiseMap_TexelSize">(),
            {static_cast<float>(s.noiseTexture->Width()), static_cast<float>(s.noiseTexture->Height()), 0, 0});
    }
    SetGlobalKeyword(cmd, "_HighQuality", s.highQuality);
    float jitter = 1;
    if (s.temporalFilter) {
        // The jitter uses the count before the increment and _FogParam the count after it. On the
        // fourth temporal frame k is 3, so Halton gives 0.75, while w is 4.
        const int k = data.frameCount++;
        jitter = Halton(k) * s.jitterScale;
    }
    cmd.SetGlobalVector(PropertyIdOf<"_FogParam">(),
                        {jitter, static_cast<float>(s.stepCount), 1, static_cast<float>(data.frameCount)});
    cmd.SetRenderTarget(RenderTargetIdentifier(FogTextureId()));
    cmd.DrawRenderers(_shaderTagId, SortingCriteria::CommonTransparent, PerObjectData::Default, _filteringSettings);
}

// Writes the current history entry from the raw fog and, when there is one, the other entry. Needs
// the materials and textures from Prepare.
void VolumetricFogPass::Filter(CommandBuffer& cmd, FogCameraData& data, const Matrix4x4& viewProj) {
    const auto& s = *_settings;
    auto& material = *data.filterMaterial;
    bool gaussian = false, bilateral = false, box = false;
    if (s.spatialFilter) {
        // Point leaves all three keywords off. An unknown mode throws before the material or the
        // record has been changed here, and only while the spatial filter is on; Execute catches
        // it.
        switch (s.spatialFilterMode) {
        case EFilterMode::Point:
            break;
        case EFilterMode::Gaussian:
            gaussian = true;
            break;
        case EFilterMode::Bilateral:
            bilateral = true;
            break;
        case EFilterMode::Box4X4:
            box = true;
            break;
        default:
            throw std::out_of_range("spatialFilterMode: " + std::to_string(static_cast<int>(s.spatialFilterMode)));
        }
    }
    SetKeyword(material, "_FilterMode_Gaussian", gaussian);
    SetKeyword(material, "_FilterMode_Bilateral", bilateral);
    SetKeyword(material, "_FilterMode_Box4x4", box);

    bool clamp = false;
    if (s.temporalFilter && data.hasLastColor) {
        // Read right to left: the inverse takes this frame's clip position to world space, then
        // last frame's matrix takes it to last frame's clip space.
        material.SetMatrix("_ClipToLastClip", data.lastViewProj * viewProj.Inverse());
        // The entry not being written is the one Compose left behind last frame. With index 0 this
        // reads entry 1, so source and target are never the same texture.
        material.SetTexture("_HistoryFogTexture", data.rts[static_cast<std::size_t>((data.curRtIndex + 1) % 2)]);
        material.SetVector("_TemporalFilterParam",
                           {s.historyWeight, data.lastCameraPos.x, data.lastCameraPos.y, data.lastCameraPos.z});
        if (s.depthClampEnable && data.hasLastDepth) {
            clamp = true;
            material.SetTexture("_LastDepthTexture", data.lastDepth);
            material.SetTexture("_DepthThresholdTex", s.depthThresholdTex);
            material.SetVector("_DepthClampParam",
                               {s.depthClampThresholdMin, s.depthClampThresholdMax, s.depthClampMaxDistance, 0});
        }
    } else {
        // The material keeps its values between frames, so the history weight has to be put back
        // to 0 here.
        material.SetVector("_TemporalFilterParam", {0, 0, 0, 0});
    }
    // At most one of the two clamp keywords is on, chosen by depthClampSpread; both are off when
    // no clamp applies.
    SetKeyword(material, "_DepthClamp_Neighbor", clamp && s.depthClampSpread);
    SetKeyword(material, "_DepthClamp", clamp && !s.depthClampSpread);
    // Must follow the _ClipToLastClip product above; stored earlier, it would turn that product
    // into the identity and cancel the reprojection.
    data.lastViewProj = viewProj;

    const RenderTargetIdentifier fog(FogTextureId());
    const RenderTargetIdentifier target(data.rts[static_cast<std::size_t>(data.curRtIndex)]);
    const auto& shader = material.GetShader();
    // A material without a shader counts as one pass. Each pass reads the raw fog, not the result
    // of the pass before it.
    const int passes = shader ? shader->PassCount() : 1;
    for (int pass = 0; pass < passes; ++pass)
        cmd.Blit(fog, target, material, pass);
}

// Recorded after Filter, which still needs the previous copy. While the clamp or the temporal
// filter is off the flag is dropped, so the first frame after switching back on does not clamp
// against an old depth.
void VolumetricFogPass::CopyDepth(CommandBuffer& cmd, FogCameraData& data, const Camera& camera) {
    const auto& s = *_settings;
    if (!(s.temporalFilter && s.depthClampEnable)) {
        data.hasLastDepth = false;
        return;
    }
    cmd.SetRenderTarget(RenderTargetIdentifier(data.lastDepth));
    cmd.DrawFullScreenMesh(Matrix4x4::Identity(), *data.copyDepthMaterial, 0);
    data.hasLastDepth = true;
    auto transform = camera.GetTransform();
    data.lastCameraPos = transform ? transform->GetPosition() : Vector3{};
}

// Prefers the renderer's colour target and falls back to the camera's target texture.
void VolumetricFogPass::Compose(CommandBuffer& cmd, FogCameraData& data, const RenderingData& renderingData) {
    std::shared_ptr<Texture2D> color = _renderer ? _renderer->cameraColorTarget() : nullptr;
    if (!color)
        color = renderingData.cameraData.targetTexture;
    cmd.Blit(RenderTargetIdentifier(data.rts[static_cast<std::size_t>(data.curRtIndex)]), RenderTargetIdentifier(color),
             *data.composeMaterial, 0);
    // Flips only after the blit above has used the index. A frame that wrote entry 0 leaves index
    // 1, so the next frame writes entry 1 and reads entry 0 as history.
    if (_settings->temporalFilter)
        data.curRtIndex = (data.curRtIndex + 1) % 2;
    // Switching the temporal filter off drops the history, so the first frame after it returns
    // blends nothing.
    data.hasLastColor = _settings->temporalFilter;
}

void VolumetricFogPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    const auto& s = *_settings;
    const std::pair<const std::shared_ptr<Shader>*, const char*> shaders[] = {
        {&s.filterShader, VolumetricFogFeature::kFilterShader},
        {&s.composeShader, VolumetricFogFeature::kComposeShader},
        {&s.copyDepthShader, VolumetricFogFeature::kCopyDepthShader}};
    // Checked before the record and the command buffer are fetched, so a missing shader leaves
    // nothing to undo.
    for (const auto& [assigned, name] : shaders)
        if (!ShaderOr(*assigned, name)) {
            Log::Error(std::string(kMissingShader) + name);
            return;
        }
    const auto& camera = *renderingData.cameraData.camera;
    auto& data = _perCameraDataManager.GetOrAddData(renderingData.cameraData.camera);
    auto cmd = CommandBufferPool::Get(_profilingSampler);
    cmd->BeginSample(_profilingSampler);
    try {
        Prepare(data, renderingData);
        const Matrix4x4 viewProj = DeviceViewProjection(camera);
        cmd->SetGlobalVector(PropertyIdOf<"_FogTextureSize">(), {static_cast<float>(m_fogDescriptor.width),
                                                                 static_cast<float>(m_fogDescriptor.height), 0, 0});
        cmd->SetGlobalMatrix(PropertyIdOf<"_MyInvViewProjMatrix">(), viewProj.Inverse());
        RayMarch(*cmd, data);
        // The fog draw is submitted on its own, then the buffer is emptied for the filter steps.
        // If Filter throws, the camera colour has not been touched.
        context.ExecuteCommandBuffer(*cmd);
        cmd->Clear();
        Filter(*cmd, data, viewProj);
        CopyDepth(*cmd, data, camera);
        Compose(*cmd, data, renderingData);
    } catch (const std::out_of_range& e) {
        Log::Exception(e);
        // Discards whatever was half recorded. The code below still runs, so the sample is closed
        // and the buffer goes back to the pool.
        cmd->Clear();
    }
    cmd->EndSample(_profilingSampler);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void VolumetricFogPass::FrameCleanup(CommandBuffer* cmd) {
    RequireCmd(cmd);
    cmd->ReleaseTemporaryRT(FogTextureId());
}

// Can be called repeatedly: the feature calls it, and so does the destructor. Records are made
// anew if the pass runs again.
void VolumetricFogPass::Dispose() {
    _renderer = nullptr;
    _perCameraDataManager.Dispose();
}

// The pass is shared, so its textures and materials are released here rather than when the last
// reference goes.
VolumetricFogFeature::~VolumetricFogFeature() {
    if (_volumetricFogPass)
        _volumetricFogPass->Dispose();
}

// Fills in only the shaders left unset. A repeated call disposes the old pass before replacing it.
void VolumetricFogFeature::Create() {
    if (!settings.filterShader)
        settings.filterShader = Shader::Find(kFilterShader);
    if (!settings.composeShader)
        settings.composeShader = Shader::Find(kComposeShader);
    if (!settings.copyDepthShader)
        settings.copyDepthShader = Shader::Find(kCopyDepthShader);
    if (_volumetricFogPass)
        _volumetricFogPass->Dispose();
    _volumetricFogPass = std::make_shared<VolumetricFogPass>();
}

void VolumetricFogFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    if (!settings.enable || !_volumetricFogPass)
        return;
    // Passes the address of the settings, so edits to them reach the next frame without another
    // Create.
    _volumetricFogPass->Setup(&settings, &renderer);
    renderer.EnqueuePass(_volumetricFogPass);
}

void VolumetricFogFeature::DestroyRes() {
    if (_volumetricFogPass)
        _volumetricFogPass->Dispose();
    ScriptableRendererFeature::DestroyRes();
}

void VolumetricFogFeature::SafeDestroy(std::shared_ptr<Object> object) {
    // The qualified name is essential: an unqualified call would find this method again and
    // recurse without end.
    Elvora::SafeDestroy(object);
}

std::shared_ptr<Texture2D> HeightTexFetch::GetDepth(Vector3 pos, float orthographicSize, float maxDistance,
                                                    int blurCount, std::int32_t layerMask, int texSize,
                                                    std::shared_ptr<Shader> depthCopyShader, const std::string&) {
    auto object = SceneObject::Create(kCameraName);
    auto camera = object->AddComponent<Camera>();
    object->GetTransform()->SetPosition(pos);
    // Up becomes world forward, so the camera looks straight down.
    object->GetTransform()->SetRotation(Quaternion::AngleAxis(90, {1, 0, 0}));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(orthographicSize);
    camera->SetNearClipPlane(0.01f);
    camera->SetFarClipPlane(maxDistance);
    camera->SetCullingMask(layerMask);

    auto depth = RenderTexture::GetTemporary(texSize, texSize, 24, RenderTextureFormat::Depth);
    auto a = RenderTexture::GetTemporary(texSize, texSize, 16, RenderTextureFormat::RFloat);
    auto b = RenderTexture::GetTemporary(texSize, texSize, 16, RenderTextureFormat::RFloat);
    if (SystemInfo::GetGraphicsDeviceType() == GraphicsDeviceType::OpenGLES3 ||
        SystemInfo::GetGraphicsDeviceType() == GraphicsDeviceType::OpenGLES2)
        for (const auto& t : {depth, a, b})
            t->SetFilterMode(FilterMode::Bilinear);
    camera->SetTargetTexture(depth);
    camera->Render();

    std::shared_ptr<Material> material = std::make_shared<Material>(depthCopyShader);
    CommandBuffer cmd("HeightTexFetch");
    cmd.Blit(depth, a, *material, 0);
    // Each round goes from a to b and back, so the result is in a for every count. Zero or a
    // negative count skips the blur.
    for (int i = 0; i < blurCount; ++i) {
        cmd.Blit(a, b, *material, 1);
        cmd.Blit(b, a, *material, 2);
    }
    // The recorded blits must run before CopyPixels reads a.
    cmd.Execute();
    auto result = std::make_shared<Texture2D>(texSize, texSize, TextureFormat::RGBAFloat, false);
    result->CopyPixels(*a);
    result->Apply();

    // Detached first, so the camera no longer refers to the depth texture when it returns to the
    // pool.
    camera->SetTargetTexture(nullptr);
    for (const auto& t : {depth, a, b})
        RenderTexture::ReleaseTemporary(t);
    SafeDestroy(material);
    std::shared_ptr<Object> cameraObject = object;
    SafeDestroy(cameraObject);
    return result;
}

} // namespace Elvora
