// shadow-cache/PipelineHelper.h
//
// PipelineHelper — the per-frame scheduling state the generator writes and the caster passes read: which
// cascades must be drawn (six flags, out-of-range indices ignored and read as false), the highest of them, the
// static culling results the off-screen and static passes share, each cascade's viewport in the static atlas,
// and which single pass submits the frame's shadow work (none when there is no dynamic pass to draw: the static
// passes then never submit early, on purpose). Rewritten at the start of every frame's rendering.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/render/ScriptableRenderer.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

// The caster passes of the shadow-cache feature, as ShouldExecuteSubmit tells them apart.
enum class EShadowCasterPass : std::int32_t {
    OffScreen = 0,       // ElvoraOffScreenShadowCasterPass
    Static = 1,          // ElvoraStaticShadowCasterPass
    SeparateStatic = 2,  // ElvoraSeparateStaticShadowCasterPass
    SeparateDynamic = 3, // ElvoraSeparateDynamicShadowCasterPass
    Dynamic = 4,         // any other caster pass
};

class PipelineHelper : public Singleton<PipelineHelper> {
public:
    static constexpr int kMaxCascade = 6;

    Platform::Rect GetStaticViewPort(int cascadeIndex);
    void SetCascadeNeedToDraw(int cascadeIndex, bool needToDraw);
    bool IsCascadeNeedToDraw(int cascadeIndex) const;
    bool NeedExecuteOffScreenPass() const { return m_needExecuteOffScreenPass; }
    void SetNeedExecuteOffScreenPass(bool value) { m_needExecuteOffScreenPass = value; }
    bool NeedExecuteStaticPass() const;
    bool NeedExecuteDynamicPass() const;
    bool NeedExecuteSeparateStaticPass() const { return maxCascadeIndex >= 0; }
    bool ShouldExecuteSubmit(EShadowCasterPass pass) const;
    void OnDisable() override;

    std::shared_ptr<Platform::Transform> previewModeTarget;
    std::int32_t maxCascadeIndex = -1;
    bool cullingExecuted = false;
    Platform::CullingResults cullingResults;
    bool hasOffScreenPass = false;
    std::int32_t m_optimizeMethodToUse = 0;

private:
    Platform::Rect m_viewPortRect{};
    std::unique_ptr<std::array<bool, kMaxCascade>> m_cascadeDrawStates =
        std::make_unique<std::array<bool, kMaxCascade>>();
    bool m_needExecuteOffScreenPass = false;
};

} // namespace ShadowCache
