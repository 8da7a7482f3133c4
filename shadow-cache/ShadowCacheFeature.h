// shadow-cache/ShadowCacheFeature.h
//
// ShadowCacheFeature — the render feature that draws the announced cascades just before the pipeline's own
// shadows (events 47, 48, 49; the pipeline's shadows are at 50). Per main base camera and frame it schedules at
// most three of its five caster passes: in separate mode the static pass when a cascade is flagged and the dynamic
// pass; in atlas mode the off-screen pass when a flagged cascade is a dynamic one, the static pass when a flagged
// one is static, and the dynamic pass. A cached pass clears the flag of every cascade it draws, so a cascade is
// drawn once per announcement, even in a frame whose culling finds no casters for the sun. Overlay cameras never
// schedule; while playing nothing is scheduled before the shell has a generator.
// ElvoraBaseShadowCasterPass — each pass records into the pooled list "<name>_Pass": the write keyword, the sun
// direction and the depth test (greater-or-equal on OpenGL ES-like devices, less-or-equal elsewhere), its own
// draws, then the receivers' matrices and the write keyword and depth test reset.
// Threads: main thread only, inside the pipeline's rendering of a frame.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"
#include "shadow-cache/PipelineHelper.h"

namespace ShadowCache {

class ElvoraBaseShadowCasterPass : public Platform::ScriptableRenderPass {
public:
    ElvoraBaseShadowCasterPass(const std::string& name, int passEvent, EShadowCasterPass kind);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& frameData) override;
    const std::string& PassName() const { return m_passName; }
    EShadowCasterPass Kind() const { return m_kind; }

    static constexpr const char* kPassSuffix = "_Pass";

protected:
    virtual void BeforeExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd);
    virtual void SubExecute(Platform::ScriptableRenderContext& /*context*/, Platform::CommandBuffer& /*cmd*/,
                            Platform::RenderingData& /*frameData*/) {}
    virtual void AfterExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                              Platform::RenderingData& frameData);
    static bool ConditionCheck();
    // Clears the list, lets `record` fill it, and runs it on the context at once (commands reach it in call order).
    template <class F>
    static void Run(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd, F record) {
        cmd.Clear();
        record();
        context.ExecuteCommandBuffer(cmd);
    }
    static void SetRenderTarget(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                                const std::shared_ptr<Platform::RenderTexture>& targetRT, bool clear);
    static void ClearRenderTarget(Platform::CommandBuffer& cmd);
    static void SetViewPortAndScissorRect(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                                          Platform::Rect rect, bool clear);
    static void DisableScissorRect(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd);
    static void SetShaderParameter(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                                   int cascadeIndex);
    static Platform::Vector4 GetCullingSphere(int cascadeIndex);
    static void DrawShadows(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                            const Platform::CullingResults& cullingResults, int shadowLightIndex, int cascadeIndex);
    static Platform::CullingResults CullStatic(Platform::ScriptableRenderContext& context, bool distinctLayermask);
    // Draws one cached cascade from `results` and hands its receiver matrix over; the flag is cleared either way.
    static void DrawCachedCascade(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                                  const Platform::CullingResults& results, int lightIndex, int cascadeIndex);
    // Each flagged cascade from `start` on, drawn into its tile of the bound map with a clear inside the scissor.
    static void DrawFlaggedAtlasTiles(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                                      const Platform::CullingResults& results, int lightIndex, int start);
    void SubmitIfDue(Platform::ScriptableRenderContext& context) const;

private:
    std::string m_passName;
    EShadowCasterPass m_kind;
};

class ElvoraOffScreenShadowCasterPass : public ElvoraBaseShadowCasterPass {
public:
    ElvoraOffScreenShadowCasterPass()
        : ElvoraBaseShadowCasterPass("ShadowCache_OffScreen", 47, EShadowCasterPass::OffScreen) {}

protected:
    void SubExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                    Platform::RenderingData& frameData) override;
};

class ElvoraStaticShadowCasterPass : public ElvoraBaseShadowCasterPass {
public:
    ElvoraStaticShadowCasterPass() : ElvoraBaseShadowCasterPass("ShadowCache_Static", 48, EShadowCasterPass::Static) {}

protected:
    void SubExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                    Platform::RenderingData& frameData) override;
    void AfterExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                      Platform::RenderingData& frameData) override;
};

class ElvoraDynamicShadowCasterPass : public ElvoraBaseShadowCasterPass {
public:
    ElvoraDynamicShadowCasterPass()
        : ElvoraBaseShadowCasterPass("ShadowCache_Dynamic", 49, EShadowCasterPass::Dynamic) {}

protected:
    void SubExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                    Platform::RenderingData& frameData) override;
};

class ElvoraSeparateStaticShadowCasterPass : public ElvoraBaseShadowCasterPass {
public:
    ElvoraSeparateStaticShadowCasterPass()
        : ElvoraBaseShadowCasterPass("ShadowCache_SeparateStatic", 48, EShadowCasterPass::SeparateStatic) {}

protected:
    void SubExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                    Platform::RenderingData& frameData) override;
    void AfterExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                      Platform::RenderingData& frameData) override;
};

class ElvoraSeparateDynamicShadowCasterPass : public ElvoraBaseShadowCasterPass {
public:
    ElvoraSeparateDynamicShadowCasterPass()
        : ElvoraBaseShadowCasterPass("ShadowCache_SeparateDynamic", 49, EShadowCasterPass::SeparateDynamic) {}

protected:
    void SubExecute(Platform::ScriptableRenderContext& context, Platform::CommandBuffer& cmd,
                    Platform::RenderingData& frameData) override;
};

class ShadowCacheFeature : public Platform::ScriptableRendererFeature {
public:
    void Create() override;
    void CreateRes() override {}
    void DestroyRes() override {}
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    std::shared_ptr<ElvoraDynamicShadowCasterPass> m_dynamicPass;
    std::shared_ptr<ElvoraStaticShadowCasterPass> m_staticPass;
    std::shared_ptr<ElvoraOffScreenShadowCasterPass> m_offScreenPass;
    std::shared_ptr<ElvoraSeparateDynamicShadowCasterPass> m_separateDynamicPass;
    std::shared_ptr<ElvoraSeparateStaticShadowCasterPass> m_separateStaticPass;
};

} // namespace ShadowCache
