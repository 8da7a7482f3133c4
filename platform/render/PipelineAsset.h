// platform/render/PipelineAsset.h
//
// ScriptablePipelineAsset — the system's kind of pipeline asset: its renderers, in order, each holding its
// feature list (the features' asset names are their names), and the temporal anti-aliasing and motion-vector
// switches and the render scale. It goes in the RenderPipelineSettings slots like any pipeline asset;
// CurrentScriptablePipeline is the current slot's asset when it is of this kind.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/render/RenderPipeline.h"
#include "platform/render/ScriptableRenderer.h"

namespace Platform {

class ScriptablePipelineAsset : public RenderPipelineAsset {
public:
    using RenderPipelineAsset::RenderPipelineAsset;
    std::vector<std::shared_ptr<ScriptableRenderer>> renderers;
    // The temporal anti-aliasing switches and the motion-vector switch, written together by the anti-aliasing
    // quality setting.
    bool m_TAAInternalActive = false;
    bool m_TAAEnable = false;
    bool m_MotionVectorEnable = false;
    // The factor the cameras' targets are drawn at (1: full size).
    float renderScale = 1;

    // The current pipeline when it is of this kind, else null.
    static std::shared_ptr<ScriptablePipelineAsset> CurrentScriptablePipeline() {
        return std::dynamic_pointer_cast<ScriptablePipelineAsset>(RenderPipelineSettings::CurrentPipeline());
    }
};

} // namespace Platform
