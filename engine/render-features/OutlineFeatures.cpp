/*
 * Records the command lists for outline blur, depth outline, depth peeling and a full-screen blit,
 * and publishes the albedo colour globals. The features check their shaders in AddRenderPasses and
 * queue a pass; its Execute takes a list from the pool, records into it and ends in
 * SendAndRelease. Materials come from shaders through MaterialOf, which yields null for a null
 * shader, so the passes test the material before drawing. The peeling layers are kept between
 * frames, whereas the blur levels are requested and released within one list.
 */
#include "engine/render-features/OutlineFeatures.h"

#include <algorithm>
#include <cstdio>

#include "engine/render-features/FeatureSupport.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/ShaderGlobals.h"

namespace Elvora {

using namespace Platform;

namespace {

std::shared_ptr<Material> MaterialOf(const std::shared_ptr<Shader>& shader) {
    return shader ? std::make_shared<Material>(shader) : nullptr;
}

FilteringSettings Filtering(RenderQueueRange range, std::int32_t layerMask) {
    FilteringSettings f;
    f.renderQueueRange = range;
    f.layerMask = layerMask;
    return f;
}

void SendAndRelease(ScriptableRenderContext& context, const std::shared_ptr<CommandBuffer>& cmd) {
    // The list must be submitted before it goes back to the pool, and callers must not touch it
    // afterwards, as the pool may hand it out again.
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

} // namespace

// ---- outline blur ----

OutlineBlurPass::OutlineBlurPass(const myFilterSettings& settings, const DualKawaseBlurSettings& blur,
                                 const BlitSettings& blit) {
    renderPassEvent = settings.renderPassEvent;
    // The level table holds 10 levels: more iterations would index past it.
    dualBlurIteration = std::min(blur.DualIterations, kLevels);
    dualBlurRadius = blur.dualblurRadius;
    if (!_BlurMaterial)
        _BlurMaterial = MaterialOf(blur.dualKawaseBlurShader);
    if (!_BlitMaterial)
        _BlitMaterial = MaterialOf(blit.BlitShader);
    // Any queue type other than Transparent selects the opaque range.
    m_FilteringSettings =
        Filtering(settings.renderQueueType == RenderQueueType::Transparent ? RenderQueueRange::transparent()
                                                                           : RenderQueueRange::opaque(),
                  settings.layerMask);
    // Looks up the ids for all levels once, so Execute only indexes the table. Level 3, for
    // example, gets "_BlurMipDown3" and "_BlurMipUp3".
    for (int i = 0; i < kLevels; ++i)
        myLevels[static_cast<std::size_t>(i)] = {PropertyId("_BlurMipDown" + std::to_string(i)),
                                                 PropertyId("_BlurMipUp" + std::to_string(i))};
}

void OutlineBlurPass::OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {
    // Execute derives the size of the first blur level from this member, so the setup has to run
    // before it for the current camera.
    _descriptor = renderingData.cameraData.cameraTargetDescriptor;
    _descriptor.msaaSamples = 1;
    // The fill texture needs no depth of its own, because Execute binds the camera's depth next to
    // it.
    _descriptor.depthBufferBits = 0;
    _descriptor.colorFormat = RenderTextureFormat::ARGB32;
    cmd.GetTemporaryRT(PropertyIdOf<"_OutlineFillTexture">(), _descriptor, FilterMode::Point);
    cmd.GetTemporaryRT(PropertyIdOf<"_BlurRT1">(), _descriptor, FilterMode::Bilinear);
    cmd.GetTemporaryRT(PropertyIdOf<"_BlurRT2">(), _descriptor, FilterMode::Bilinear);
}

void OutlineBlurPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    // The upper limit is applied in the constructor; zero and negative counts pass through it and
    // end here, before the level table is indexed.
    if (dualBlurIteration < 1)
        return;
    if (!_BlurMaterial || !_BlitMaterial) {
        Log::Error(kNoMaterial);
        return;
    }
    const auto& colour = _renderer ? _renderer->cameraColorTarget() : renderingData.cameraData.targetTexture;
    const RenderTargetIdentifier colourId(colour);
    const RenderTargetIdentifier fill(PropertyIdOf<"_OutlineFillTexture">());
    const RenderTargetIdentifier rt1(PropertyIdOf<"_BlurRT1">());
    const RenderTargetIdentifier rt2(PropertyIdOf<"_BlurRT2">());
    auto cmd = CommandBufferPool::Get(kProfilingName);
    cmd->BeginSample(kProfilingName);
    cmd->SetRenderTarget(fill, colourId);
    // Clears colour only. The depth bound here belongs to the camera target, and clearing it would
    // wipe the scene depth that later passes still need.
    cmd->ClearRenderTarget(ClearFlag::Color, {0, 0, 0, 0});
    cmd->DrawRenderers("OutlineFill", SortingCriteria::CommonOpaque, PerObjectData::Default, m_FilteringSettings);
    cmd->SetGlobalFloat(PropertyIdOf<"_DualBlurRadius">(), dualBlurRadius);
    // The first level has half the camera size and each further one half of the previous, never
    // below 1. A 1920 x 1080 camera with 3 iterations gives 960 x 540, 480 x 270 and 240 x 135.
    int w = std::max(1, _descriptor.width / 2);
    int h = std::max(1, _descriptor.height / 2);
    RenderTargetIdentifier source = fill;
    for (int j = 0; j < dualBlurIteration; ++j) {
        const auto& level = myLevels[static_cast<std::size_t>(j)];
        const RenderTextureDescriptor desc{w, h, 0, RenderTextureFormat::ARGB32, 1};
        cmd->GetTemporaryRT(level.down, desc, FilterMode::Bilinear);
        cmd->GetTemporaryRT(level.up, desc, FilterMode::Bilinear);
        cmd->Blit(source, RenderTargetIdentifier(level.down), *_BlurMaterial, 0);
        // The result of this step feeds the next one, so after the loop source is the smallest
        // level.
        source = RenderTargetIdentifier(level.down);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // Starts one level above the smallest, which is already the source. With 3 iterations, down 2
    // goes to up 1, then up 1 to up 0; with 1 iteration the loop is skipped and down 0 goes
    // straight to the full-size texture below.
    for (int i = dualBlurIteration - 2; i >= 0; --i) {
        const RenderTargetIdentifier up(myLevels[static_cast<std::size_t>(i)].up);
        cmd->Blit(source, up, *_BlurMaterial, 1);
        source = up;
    }
    cmd->Blit(source, rt1, *_BlurMaterial, 1);
    cmd->Blit(rt1, rt2, *_BlitMaterial, 0);
    // The camera colour is first written here; up to this point the effect has worked in its own
    // textures.
    cmd->Blit(rt2, colourId, *_BlitMaterial, 1);
    // Uses the same count as the loop that requested the levels, so requests and releases match.
    for (int j = 0; j < dualBlurIteration; ++j) {
        cmd->ReleaseTemporaryRT(myLevels[static_cast<std::size_t>(j)].down);
        cmd->ReleaseTemporaryRT(myLevels[static_cast<std::size_t>(j)].up);
    }
    cmd->ReleaseTemporaryRT(rt1.nameId);
    cmd->ReleaseTemporaryRT(rt2.nameId);
    // Binds the camera colour together with its depth again for whatever draws next.
    cmd->SetRenderTarget(colourId, colourId);
    cmd->EndSample(kProfilingName);
    SendAndRelease(context, cmd);
}

void OutlineBlurPass::DestoryRes() {
    // Iterates over the addresses of the members so that reset empties the members themselves. A
    // second call then finds nothing to destroy, and Execute stops at its material check.
    for (auto* m : {&_OutlineFillMaterial, &_BlurMaterial, &_BlitMaterial}) {
        if (*m)
            Object::DestroyImmediate(*m);
        m->reset();
    }
}

void OutlineBlurFeature::Create() {
    _outlineBlurPass = std::make_shared<OutlineBlurPass>(Settings, BlurSettings, blitSettings);
    if (BlurSettings.DualIterations <= 1)
        BlurSettings.DualIterations = 2;
}

void OutlineBlurFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    // The target check stands last because it logs an error; with a shader unassigned the feature
    // stays silent.
    if (!_outlineBlurPass || !BlurSettings.dualKawaseBlurShader || !blitSettings.BlitShader ||
        !HasUsableTarget(renderingData.cameraData, "OutlineBlur"))
        return;
    // The pass keeps the pointer and asks it for the colour target only in Execute, so the
    // renderer must live until then.
    _outlineBlurPass->Setup(&renderer);
    renderer.EnqueuePass(_outlineBlurPass);
}

void OutlineBlurFeature::Dispose(bool) {
    // Dispose may come before Create, when there is no pass yet.
    if (_outlineBlurPass)
        _outlineBlurPass->DestoryRes();
}

// ---- depth outline ----

DepthOutlinePass::DepthOutlinePass(std::shared_ptr<Material> material, std::shared_ptr<DepthOutlineSettings> settings)
    : _depthOutlineMaterial(std::move(material)), _settings(std::move(settings)) {
    // The event is fixed here, while the remaining settings are read again at each execution.
    renderPassEvent = _settings->Event;
}

void DepthOutlinePass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    if (!_depthOutlineMaterial)
        return;
    const auto& s = *_settings;
    auto cmd = CommandBufferPool::Get(kProfilingName);
    cmd->BeginSample(kProfilingName);
    // Packs eight settings into two vectors. The order of the components is a contract with the
    // shader, so change both sides together.
    vector_1 = {s._OutlineDepthMultiplier, s._OutlineDepthBevelDamp, s._OutlineNear, s._OutlineFar};
    vector_2 = {s._OutlineStart, s._OutlineEnd, s._OutlineCurveMin, s._OutlineCurveMax};
    _depthOutlineMaterial->SetFloat("_Stencil", static_cast<float>(s.Stecil));
    _depthOutlineMaterial->SetVector("_OutlineVector1", vector_1);
    _depthOutlineMaterial->SetVector("_OutlineVector2", vector_2);
    // With identity matrices the mesh is not moved by the camera: its vertices count as clip-space
    // positions.
    cmd->SetViewProjectionMatrices(Matrix4x4::Identity(), Matrix4x4::Identity());
    cmd->DrawFullScreenMesh(Matrix4x4::Identity(), *_depthOutlineMaterial);
    const auto& camera = renderingData.cameraData.camera;
    // Puts the camera's matrices back, otherwise later draws in the frame would still use
    // identity. Without a camera, identity stays.
    cmd->SetViewProjectionMatrices(camera ? camera->WorldToCameraMatrix() : Matrix4x4::Identity(),
                                   camera ? camera->ProjectionMatrix() : Matrix4x4::Identity());
    cmd->EndSample(kProfilingName);
    SendAndRelease(context, cmd);
}

void DepthOutlineFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    if (!DepthOutlineShader)
        return;
    // The pass and its material are made on first use and kept, so a shader exchanged later does
    // not reach them.
    if (!_depthOutlinePass)
        _depthOutlinePass = std::make_shared<DepthOutlinePass>(MaterialOf(DepthOutlineShader), _settings);
    renderer.EnqueuePass(_depthOutlinePass);
}

// ---- depth peeling ----

MyDepthPeelingRenderPass::MyDepthPeelingRenderPass(const MyFeatureSettings& settings)
    : layer(std::max(0, settings.Layer)), isEnabled(settings.IsEnabled), clipExtraDepth(settings._ClipExtraDepth),
      writeDepthClipAlpha(settings._WriteDepthClipAlpha), mat(MaterialOf(settings.BlitShader)) {
    m_FilteringSettings = Filtering(RenderQueueRange::opaque(), settings._LayerMask);
}

void MyDepthPeelingRenderPass::OnCameraSetup(CommandBuffer&, RenderingData& renderingData) {
    const auto& desc = renderingData.cameraData.cameraTargetDescriptor;
    // Peeling into layers of another size than the camera's samples the wrong texels: make them again.
    const bool resized =
        !colorRTs.empty() && (colorRTs.front()->Width() != desc.width || colorRTs.front()->Height() != desc.height);
    // The layers are made on the first call and then reused while the size matches. With a layer
    // count of 0 the list stays empty and cannot count as resized.
    if (!isFirst && !resized)
        return;
    isFirst = false;
    // Both lists are emptied and refilled together, because Execute pairs colour and depth by
    // index.
    colorRTs.clear();
    depthRTs.clear();
    // The prefix has 18 characters and an int index at most 10 digits, so 29 bytes with the
    // terminator fit easily.
    char name[64];
    for (int i = 0; i < layer; ++i) {
        auto colour = std::make_shared<RenderTexture>(desc.width, desc.height, 0, RenderTextureFormat::ARGBHalf);
        std::snprintf(name, sizeof name, "_DepthPeelingColor%d", i);
        colour->SetName(name);
        auto depth = std::make_shared<RenderTexture>(desc.width, desc.height, 32, RenderTextureFormat::Depth);
        std::snprintf(name, sizeof name, "_DepthPeelingDepth%d", i);
        depth->SetName(name);
        colorRTs.push_back(std::move(colour));
        depthRTs.push_back(std::move(depth));
    }
}

void MyDepthPeelingRenderPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    const auto& colour = renderingData.cameraData.targetTexture;
    if (!mat || !colour)
        return;
    const RenderTargetIdentifier colourId(colour);
    const int temp = PropertyIdOf<"_TempColorRT">();
    auto cmd = CommandBufferPool::Get(profilerTag);
    cmd->BeginSample(profilerTag);
    cmd->GetTemporaryRT(temp, {colour->Width(), colour->Height(), 0, RenderTextureFormat::ARGBHalf, 1},
                        FilterMode::Bilinear);
    auto drawBoth = [&] {
        // Records two draws into whatever target is bound at the time of the call, opaque objects
        // first. The range is written into the member, so it remains at transparent afterwards.
        for (auto range : {RenderQueueRange::opaque(), RenderQueueRange::transparent()}) {
            m_FilteringSettings.renderQueueRange = range;
            cmd->DrawRenderers(kShaderTag, SortingCriteria::CommonTransparent, PerObjectData::Default,
                               m_FilteringSettings);
        }
    };
    const int enable = PropertyIdOf<"_EnableDepthPeeling">();
    // Limits the loops to textures that exist: if the setup has not made any yet, the count is 0
    // and no layer is indexed.
    const int layers = std::min<int>(layer, static_cast<int>(colorRTs.size()));
    for (int i = 0; i < layers; ++i) {
        cmd->SetRenderTarget(RenderTargetIdentifier(colorRTs[static_cast<std::size_t>(i)]),
                             RenderTargetIdentifier(depthRTs[static_cast<std::size_t>(i)]));
        // The first layer has nothing in front of it to peel away, so the comparison is off. With
        // 3 layers, layer 1 reads the depth of layer 0 and layer 2 that of layer 1.
        cmd->SetGlobalInt(enable, i == 0 ? 0 : 1);
        if (i > 0)
            cmd->SetGlobalTexture(PropertyIdOf<"_ForwardMostDepthTex">(),
                                  RenderTargetIdentifier(depthRTs[static_cast<std::size_t>(i - 1)]));
        cmd->SetGlobalFloat(PropertyIdOf<"_DepthPeelingClipExtraDepth">(), clipExtraDepth);
        // Must follow SetRenderTarget, since it clears the bound target. The layers survive from
        // frame to frame, so without it old colour and depth would remain in them.
        cmd->ClearRenderTarget(ClearFlag::All, {0, 0, 0, 0});
        drawBoth();
    }
    const int clipAlpha = PropertyIdOf<"_DepthPeelingClipAlpha">();
    // Globals outlast this list, so peeling is turned off again before anything else is drawn.
    cmd->SetGlobalInt(enable, 0);
    cmd->SetGlobalFloat(clipAlpha, writeDepthClipAlpha);
    cmd->SetRenderTarget(RenderTargetIdentifier(temp), colourId);
    drawBoth();
    cmd->SetGlobalFloat(clipAlpha, 0);
    // Composites from the last layer to the first, so that nearer layers land on top of farther
    // ones: with 3 layers the order is 2, 1, 0.
    for (int i = layers - 1; i >= 0; --i) {
        // The blend reads the colour composited so far while writing to the same target, so it
        // needs a fresh copy for each layer.
        cmd->Blit(colourId, RenderTargetIdentifier(temp));
        cmd->SetGlobalTexture(PropertyIdOf<"_DepthPeelingDepthMap">(),
                              RenderTargetIdentifier(depthRTs[static_cast<std::size_t>(i)]));
        cmd->SetGlobalTexture(PropertyIdOf<"_DepthPeelingBackColor">(), RenderTargetIdentifier(temp));
        cmd->Blit(RenderTargetIdentifier(colorRTs[static_cast<std::size_t>(i)]), colourId, *mat, 0);
    }
    cmd->ReleaseTemporaryRT(temp);
    cmd->SetRenderTarget(colourId, colourId);
    cmd->EndSample(profilerTag);
    SendAndRelease(context, cmd);
}

void DepthPeelingPassFeature::Create() {
    myDepthPeelingRenderPass = std::make_shared<MyDepthPeelingRenderPass>(Settings);
    // The constructor does not set the event, so it is assigned here.
    myDepthPeelingRenderPass->renderPassEvent = Settings.Event;
}

void DepthPeelingPassFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    if (!Settings.IsEnabled || !Settings.BlitShader || !myDepthPeelingRenderPass ||
        !HasUsableTarget(renderingData.cameraData, "Depth Peeling"))
        return;
    // Covers a shader that was assigned after Create, when the pass was built without a material.
    if (!myDepthPeelingRenderPass->mat)
        myDepthPeelingRenderPass->mat = MaterialOf(Settings.BlitShader);
    renderer.EnqueuePass(myDepthPeelingRenderPass);
}

// ---- blit pass ----

int BlitRenderPass::TempTargetId() {
    // Looked up once and shared by Execute and FrameCleanup, so both name the same texture.
    static const int id = PropertyId("_BlitPass");
    return id;
}

BlitRenderPass::BlitRenderPass(RenderPassEvent event, const std::shared_ptr<Shader>& shader) {
    renderPassEvent = event;
    // The pass can still be created without a shader; Execute then reports the absent material and
    // draws nothing.
    if (!shader) {
        Log::Info(kNoShader);
        return;
    }
    blitRenderMaterial = std::make_shared<Material>(shader);
}

void BlitRenderPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    if (!blitRenderMaterial) {
        Log::Error(kNoMaterial);
        return;
    }
    const auto& d = renderingData.cameraData;
    if (!d.postProcessEnabled || !currentTarget)
        return;
    Rect pixels = d.camera ? d.camera->PixelRect() : Rect{0, 0, 0, 0};
    // Width and height fall back separately to the target's size when the camera's rectangle is
    // below one pixel. A width of 0.5 would be cut to 0 and takes the target's width instead,
    // while 1280.7 becomes 1280.
    const int w = pixels.width >= 1 ? static_cast<int>(pixels.width) : currentTarget->Width();
    const int h = pixels.height >= 1 ? static_cast<int>(pixels.height) : currentTarget->Height();
    auto cmd = CommandBufferPool::Get(k_RenderTag);
    cmd->GetTemporaryRT(TempTargetId(), {w, h, 0, currentTarget->Format(), 1}, FilterMode::Point);
    // The material reads the target, so its output goes to the temporary texture first and is then
    // copied back without a material.
    cmd->Blit(RenderTargetIdentifier(currentTarget), RenderTargetIdentifier(TempTargetId()), *blitRenderMaterial, 0);
    cmd->Blit(RenderTargetIdentifier(TempTargetId()), RenderTargetIdentifier(currentTarget));
    cmd->ReleaseTemporaryRT(TempTargetId());
    SendAndRelease(context, cmd);
}

void BlitRenderPass::FrameCleanup(CommandBuffer* cmd) {
    // Throws on a null list before the dereference below.
    RequireCmd(cmd);
    cmd->ReleaseTemporaryRT(TempTargetId());
}

// ---- albedo brightness ----

void AlbedoBrightnessTool::Publish() const {
    const Color& m = MultiColor;
    // The multiplier is published as its distance from 1: white becomes 0, 0, 0, 0, a component of
    // 0.75 becomes 0.25 and one of 1.5 becomes -0.5. A shader reading it has to undo this, whereas
    // the add colour and the brightness offset are passed on unchanged.
    ShaderGlobals::SetColor(PropertyIdOf<"_AlbedoMultiColor">(), {1 - m.r, 1 - m.g, 1 - m.b, 1 - m.a});
    ShaderGlobals::SetColor(PropertyIdOf<"_AlbedoAddColor">(), AddColor);
    ShaderGlobals::SetFloat(PropertyIdOf<"_AlbedoBrightnessOffset">(), ChangeBrightness);
}

} // namespace Elvora
