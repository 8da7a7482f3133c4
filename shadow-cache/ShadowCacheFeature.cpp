/*
 * Renders shadow cascades through caster passes that share one frame: Execute wraps each pass's
 * SubExecute between a common setup and a common reset. Static casters are culled with CullStatic
 * and drawn only for cascades flagged in PipelineHelper, while the dynamic passes redraw their
 * cascades on every run from the frame's own culling results. PipelineHelper also carries the
 * static culling results from the off-screen pass to the static pass, so those two must run in
 * that order. Receiver matrices are gathered in ShaderVariableManager during the draws and
 * uploaded in AfterExecute. AddRenderPasses decides per camera which passes are enqueued.
 */
#include "shadow-cache/ShadowCacheFeature.h"

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/FrustumInfoManager.h"
#include "shadow-cache/LightManager.h"
#include "shadow-cache/RenderResources.h"
#include "shadow-cache/ShadowCacheShell.h"
#include "shadow-cache/ShadowGenerator.h"
#include "shadow-cache/ShadowObject.h"

namespace ShadowCache {
namespace {

using Platform::CommandBuffer;
using Platform::ScriptableRenderContext;

Platform::RenderTargetIdentifier Target(const std::shared_ptr<Platform::RenderTexture>& rt) {
    return Platform::RenderTargetIdentifier(std::shared_ptr<Platform::Texture2D>(rt));
}

} // namespace

// ---- the base pass --------------------------------------------------------------------------------------------

ElvoraBaseShadowCasterPass::ElvoraBaseShadowCasterPass(const std::string& name, int passEvent, EShadowCasterPass kind)
    : m_passName(name + kPassSuffix), m_kind(kind) {
    renderPassEvent = static_cast<Platform::RenderPassEvent>(passEvent);
}

// CullStatic dereferences this camera without a check of its own, so SubExecute may run only after
// this has returned true.
bool ElvoraBaseShadowCasterPass::ConditionCheck() {
    return CameraManager::HasInstance() && CameraManager::Instance().GetCamera() != nullptr;
}

// Without a camera nothing is recorded and no cascade flag is cleared, so a flagged cascade stays
// due for a later run. The pooled list is released on both paths.
void ElvoraBaseShadowCasterPass::Execute(ScriptableRenderContext& context, Platform::RenderingData& frameData) {
    auto cmd = Platform::CommandBufferPool::Get(m_passName);
    if (ConditionCheck()) {
        BeforeExecute(context, *cmd);
        SubExecute(context, *cmd, frameData);
        AfterExecute(context, *cmd, frameData);
    }
    Platform::CommandBufferPool::Release(cmd);
}

void ElvoraBaseShadowCasterPass::BeforeExecute(ScriptableRenderContext& context, CommandBuffer& cmd) {
    Run(context, cmd, [&] {
        cmd.EnableShaderKeyword(KeywordManager::SHADOW_CACHE_WRITE);
        Platform::Vector3 forward = LightManager::Instance().ForwardDir();
        // The w component is 0 because the vector is a direction, not a position.
        cmd.SetGlobalVector(ShaderID::_ShadowLightForwardDir, {forward.x, forward.y, forward.z, 0});
        ShaderVariableManager::SetShadowcasterPassZTest(&cmd, Utility::GetShadowCasterZTest());
    });
}

// Must follow SubExecute, since the draws store the receiver matrices that are uploaded here. The
// keyword and depth test set by BeforeExecute are undone so that they don't leak into whatever the
// pipeline renders next.
void ElvoraBaseShadowCasterPass::AfterExecute(ScriptableRenderContext& context, CommandBuffer& cmd,
                                              Platform::RenderingData& /*frameData*/) {
    Run(context, cmd, [&] {
        ShaderVariableManager::Instance().SetForwardPassMatrixVpToShader(&cmd);
        cmd.DisableShaderKeyword(KeywordManager::SHADOW_CACHE_WRITE);
        ShaderVariableManager::ResetShadowcasterPassZTest(&cmd);
    });
}

void ElvoraBaseShadowCasterPass::SetRenderTarget(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                 const std::shared_ptr<Platform::RenderTexture>& targetRT, bool clear) {
    // A null target records nothing, so the target bound before stays bound.
    if (!targetRT)
        return;
    Run(context, cmd, [&] {
        cmd.SetRenderTarget(Target(targetRT));
        if (clear)
            ClearRenderTarget(cmd);
    });
}

// The depth value has to be the far end for the depth test in use, or casters would fail against
// the cleared map. With greater-or-equal the map starts at 0, so a caster at 0.3 passes; with
// less-or-equal it starts at 1 and the same caster passes too. Only records into the list, so it
// must be called inside Run.
void ElvoraBaseShadowCasterPass::ClearRenderTarget(CommandBuffer& cmd) {
    cmd.ClearRenderTarget(Platform::ClearFlag::All, Platform::Color{0, 0, 0, 1},
                          Utility::IsOpenGLESAPI() ? 0.0f : 1.0f);
}

void ElvoraBaseShadowCasterPass::SetViewPortAndScissorRect(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                           Platform::Rect rect, bool clear) {
    Run(context, cmd, [&] {
        cmd.SetViewport(rect);
        // A viewport alone does not limit a clear; the scissor does. It has to be on before the
        // clear, or the neighbouring tiles of the map would be wiped as well. It stays on until
        // DisableScissorRect.
        cmd.EnableScissorRect(rect);
        if (clear)
            ClearRenderTarget(cmd);
    });
}

void ElvoraBaseShadowCasterPass::DisableScissorRect(ScriptableRenderContext& context, CommandBuffer& cmd) {
    Run(context, cmd, [&] { cmd.DisableScissorRect(); });
}

// Sets the caster matrix and bias of one cascade as shader globals. They hold until the next call,
// so this must come before the draws of each cascade.
void ElvoraBaseShadowCasterPass::SetShaderParameter(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                    int cascadeIndex) {
    Run(context, cmd, [&] {
        cmd.SetGlobalMatrix(ShaderID::_Matrix_VP,
                            ShadowObjectManager::Instance().GetShadowCasterPassMatrixVP(cascadeIndex));
        Platform::Vector2 bias = ShaderVariableManager::Instance().GetBias(cascadeIndex);
        cmd.SetGlobalVector(ShaderID::_ShadowCacheBias, {bias.x, bias.y, 0, 0});
    });
}

// Packs the cascade's centre into xyz and its radius into w. A cascade without a shadow object
// yields an all-zero sphere.
Platform::Vector4 ElvoraBaseShadowCasterPass::GetCullingSphere(int cascadeIndex) {
    const ShadowObject_Base* object = ShadowObjectManager::Instance().GetShadowObject(cascadeIndex);
    if (!object)
        return {};
    Platform::Vector3 c = object->Center();
    return {c.x, c.y, c.z, object->Radius()};
}

void ElvoraBaseShadowCasterPass::DrawShadows(ScriptableRenderContext& context, CommandBuffer& cmd,
                                             const Platform::CullingResults& cullingResults, int shadowLightIndex,
                                             int cascadeIndex) {
    // An index of -1 means there is no main light. The index must also lie within these culling
    // results, and the light must have casters in them; otherwise the draw is skipped without an
    // error. The bounds query comes last, so it is asked only for an index below
    // visibleLightCount.
    if (shadowLightIndex == -1 || shadowLightIndex >= cullingResults.visibleLightCount ||
        !cullingResults.GetShadowCasterBounds(shadowLightIndex))
        return;
    Run(context, cmd, [&] { cmd.DrawShadows(shadowLightIndex, GetCullingSphere(cascadeIndex)); });
}

// Culls the static casters once for all cascades, with the frustum stored for index CascadeType()
// - 1; a cascade type of 4 uses entry 3. The camera keeps the frustum and culling mask set here,
// and only the light is put back.
Platform::CullingResults ElvoraBaseShadowCasterPass::CullStatic(ScriptableRenderContext& context,
                                                                bool distinctLayermask) {
    auto& config = ConfigDataManager::Instance();
    int mask = config.StaticLayermask();
    if (distinctLayermask)
        mask = Utility::GetDistinctLayermask(mask, config.DynamicLayermask());
    auto* camera = CameraManager::Instance().GetCamera().get();
    Utility::SetLightCameraFrustum(camera, FrustumInfoManager::Instance().GetFrustumData(config.CascadeType() - 1));
    Utility::SetCameraCullingMask(camera, mask);
    auto& light = LightManager::Instance();
    // The light must cast shadows while the cull runs, or the results would hold no shadow casters
    // for it. Afterwards it is set to None whatever it was before, so the setting matters only for
    // the duration of this cull.
    light.SetShadowType(Platform::LightShadows::Hard);
    light.SetCullingMask(mask);
    Platform::CullingResults results = Utility::Cull(context, camera);
    light.ResetCullingMask();
    light.SetShadowType(Platform::LightShadows::None);
    return results;
}

void ElvoraBaseShadowCasterPass::DrawCachedCascade(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                   const Platform::CullingResults& results, int lightIndex,
                                                   int cascadeIndex) {
    DrawShadows(context, cmd, results, lightIndex, cascadeIndex);
    ShaderVariableManager::Instance().SetForwardPassMatrixVP(
        cascadeIndex, ShadowObjectManager::Instance().GetForwardPassMatrixVP(cascadeIndex));
    // Clearing the flag is what makes the cascade cached: the loops over flagged cascades skip it
    // until it is flagged again.
    PipelineHelper::Instance().SetCascadeNeedToDraw(cascadeIndex, false);
}

// The bound map is shared by several cascades, so each one gets its own viewport and scissor and
// clears just its tile. Unflagged tiles keep what an earlier frame drew. The caller must have
// bound the target already.
void ElvoraBaseShadowCasterPass::DrawFlaggedAtlasTiles(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                       const Platform::CullingResults& results, int lightIndex,
                                                       int start) {
    auto& helper = PipelineHelper::Instance();
    for (int i = start; i < PipelineHelper::kMaxCascade; ++i) {
        if (!helper.IsCascadeNeedToDraw(i))
            continue;
        SetShaderParameter(context, cmd, i);
        SetViewPortAndScissorRect(context, cmd, helper.GetStaticViewPort(i), true);
        DrawShadows(context, cmd, results, lightIndex, i);
        DisableScissorRect(context, cmd);
        // The light index of -1 makes the draw inside return at once, so the tile is not drawn a
        // second time.
        DrawCachedCascade(context, cmd, {}, -1, i); // matrix and flag; drawn above inside the scissor
    }
}

void ElvoraBaseShadowCasterPass::SubmitIfDue(ScriptableRenderContext& context) const {
    if (PipelineHelper::Instance().ShouldExecuteSubmit(m_kind))
        context.Submit();
}

// ---- the five passes ------------------------------------------------------------------------------------------

void ElvoraOffScreenShadowCasterPass::SubExecute(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                 Platform::RenderingData& frameData) {
    auto& helper = PipelineHelper::Instance();
    // Stored in the helper together with cullingExecuted so that the static pass, which runs one
    // event later, can reuse the results instead of culling again.
    helper.cullingResults = CullStatic(context, false);
    helper.cullingExecuted = true;
    const int n = ConfigDataManager::Instance().DynamicCascadeNum();
    for (int i = 0; i < n && i < PipelineHelper::kMaxCascade; ++i) {
        if (!helper.IsCascadeNeedToDraw(i))
            continue;
        // Each dynamic cascade owns a whole off-screen texture, so it is cleared entirely and
        // needs no tile rectangle. ElvoraDynamicShadowCasterPass copies it into the shared map
        // later.
        SetRenderTarget(context, cmd, RTManager::Instance().GetOffScreenRT(i), true);
        SetShaderParameter(context, cmd, i);
        DrawCachedCascade(context, cmd, helper.cullingResults, frameData.mainLightIndex, i);
    }
    SubmitIfDue(context);
}

void ElvoraStaticShadowCasterPass::SubExecute(ScriptableRenderContext& context, CommandBuffer& cmd,
                                              Platform::RenderingData& frameData) {
    auto& helper = PipelineHelper::Instance();
    auto& config = ConfigDataManager::Instance();
    // Bound without a clear, because the map still holds the cached tiles of cascades that are not
    // flagged now. DrawFlaggedAtlasTiles clears tile by tile.
    SetRenderTarget(context, cmd, RTManager::Instance().GetOnScreenRT(), false);
    // The off-screen pass may have culled already with the same mask and frustum; cull here only
    // if it has not.
    if (!helper.cullingExecuted) {
        helper.cullingResults = CullStatic(context, false);
        helper.cullingExecuted = true;
    }
    // With dynamic shadows on, the first cascades belong to the off-screen and dynamic passes. A
    // DynamicCascadeNum of 2 makes this pass start at index 2; with dynamic shadows off it covers
    // every cascade from 0.
    const int start = config.DynamicShadowEnabled() ? config.DynamicCascadeNum() : 0;
    DrawFlaggedAtlasTiles(context, cmd, helper.cullingResults, frameData.mainLightIndex, start);
    SubmitIfDue(context);
}

// Leaves the scissor off for later rendering, also when no tile was drawn.
void ElvoraStaticShadowCasterPass::AfterExecute(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                Platform::RenderingData& frameData) {
    ElvoraBaseShadowCasterPass::AfterExecute(context, cmd, frameData);
    DisableScissorRect(context, cmd);
}

// Combines cached static shadows with this frame's moving casters. Each dynamic cascade first gets
// its off-screen texture copied into its corner of the map, then the dynamic casters are drawn
// over it. Flags are not consulted, so all dynamic cascades are rebuilt on each run. The receiver
// matrix is not stored here; the off-screen pass stored it when it drew the static part.
void ElvoraDynamicShadowCasterPass::SubExecute(ScriptableRenderContext& context, CommandBuffer& cmd,
                                               Platform::RenderingData& frameData) {
    auto& rts = RTManager::Instance();
    auto& config = ConfigDataManager::Instance();
    auto& helper = PipelineHelper::Instance();
    SetRenderTarget(context, cmd, rts.GetOnScreenRT(), false);
    const int n = config.DynamicCascadeNum();
    for (int i = 0; i < n && i < PipelineHelper::kMaxCascade; ++i) {
        Run(context, cmd, [&] {
            Utility::AddCommand_BlitToCorner(&cmd, rts.GetOffScreenRT(i), rts.GetOnScreenRT(), config.CascadeType(), i);
        });
        SetShaderParameter(context, cmd, i);
        // No clear here: it would erase the static depth that was just copied into the tile.
        SetViewPortAndScissorRect(context, cmd, helper.GetStaticViewPort(i), false);
        DrawShadows(context, cmd, frameData.cullResults, frameData.mainLightIndex, i);
        DisableScissorRect(context, cmd);
    }
}

void ElvoraSeparateStaticShadowCasterPass::SubExecute(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                      Platform::RenderingData& frameData) {
    SetRenderTarget(context, cmd, RTManager::Instance().GetStaticShadowRT(), false);
    // Static shadows have a map of their own in this mode, so the loop starts at cascade 0 and
    // includes the dynamic ones. The culling results are used only for this call and are not
    // shared through the helper.
    DrawFlaggedAtlasTiles(context, cmd, CullStatic(context, false), frameData.mainLightIndex, 0);
    SubmitIfDue(context);
}

void ElvoraSeparateStaticShadowCasterPass::AfterExecute(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                        Platform::RenderingData& frameData) {
    ElvoraBaseShadowCasterPass::AfterExecute(context, cmd, frameData);
    DisableScissorRect(context, cmd);
}

void ElvoraSeparateDynamicShadowCasterPass::SubExecute(ScriptableRenderContext& context, CommandBuffer& cmd,
                                                       Platform::RenderingData& frameData) {
    auto& config = ConfigDataManager::Instance();
    // The whole map is cleared once here, as no cached content lives in it; the tiles below
    // therefore need no clear.
    SetRenderTarget(context, cmd, RTManager::Instance().GetDynamicShadowRT(), true);
    const float size = static_cast<float>(config.RTSize());
    const int n = config.DynamicCascadeNum();
    for (int i = 0; i < n && i < PipelineHelper::kMaxCascade; ++i) {
        SetShaderParameter(context, cmd, i);
        // Tiles lie side by side in one row. With an RTSize of 1024, cascade 0 starts at x = 0 and
        // cascade 1 at x = 1024, each 1024 wide and high.
        SetViewPortAndScissorRect(context, cmd, {size * static_cast<float>(i), 0, size, size}, false);
        DrawShadows(context, cmd, frameData.cullResults, frameData.mainLightIndex, i);
        DisableScissorRect(context, cmd);
        ShaderVariableManager::Instance().SetForwardPassMatrixVP(
            i, ShadowObjectManager::Instance().GetForwardPassMatrixVP(i));
    }
}

// ---- the feature ----------------------------------------------------------------------------------------------

void ShadowCacheFeature::Create() {
    m_dynamicPass = std::make_shared<ElvoraDynamicShadowCasterPass>();
    m_staticPass = std::make_shared<ElvoraStaticShadowCasterPass>();
    m_offScreenPass = std::make_shared<ElvoraOffScreenShadowCasterPass>();
    m_separateDynamicPass = std::make_shared<ElvoraSeparateDynamicShadowCasterPass>();
    m_separateStaticPass = std::make_shared<ElvoraSeparateStaticShadowCasterPass>();
    ShaderVariableManager::OnFeatureCreated();
}

// Runs per camera. Outside play mode, a scene view camera goes on to scheduling as well, while any
// other camera must be a game camera whose object carries the main camera tag. In play mode the
// tag is not tested; the shell decides.
void ShadowCacheFeature::AddRenderPasses(Platform::ScriptableRenderer& renderer,
                                         Platform::RenderingData& renderingData) {
    const auto& cameraData = renderingData.cameraData;
    if (renderingData.mainLightIndex == -1 || cameraData.isOverlay || !cameraData.camera)
        return;
    if (Platform::Application::IsPlaying()) {
        if (!ShadowCacheShell::HasInstance() || !ShadowCacheShell::Instance().IsShadowCachaEnabled())
            return;
    } else if (cameraData.cameraType == Platform::CameraType::SceneView) {
        // With the preview option on, the scene view camera's transform becomes the target of the
        // preview.
        if (ConfigDataManager::Instance().Debug_EditorPreview())
            PipelineHelper::Instance().previewModeTarget = cameraData.camera->GetTransform();
    } else {
        auto object = cameraData.camera->GetSceneObject();
        if (cameraData.cameraType != Platform::CameraType::Game || !object ||
            !object->CompareTag(Platform::Camera::kMainCameraTag))
            return;
    }
    auto& helper = PipelineHelper::Instance();
    std::shared_ptr<Platform::ScriptableRenderPass> dynamicPass;
    if (ShadowCacheShell::IsSeparateRT) {
        // A negative index means that no cascade is flagged, so the cached map can stay as it is.
        if (helper.maxCascadeIndex >= 0)
            renderer.EnqueuePass(m_separateStaticPass);
        dynamicPass = m_separateDynamicPass;
    } else {
        if (helper.NeedExecuteOffScreenPass())
            renderer.EnqueuePass(m_offScreenPass);
        if (helper.NeedExecuteStaticPass())
            renderer.EnqueuePass(m_staticPass);
        dynamicPass = m_dynamicPass;
    }
    if (helper.NeedExecuteDynamicPass())
        renderer.EnqueuePass(dynamicPass);
}

} // namespace ShadowCache
