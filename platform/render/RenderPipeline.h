// platform/render/RenderPipeline.h
//
// RenderPipelineAsset — a render pipeline's settings asset. RenderPipelineSettings — the engine's two pipeline
// slots: the default pipeline of the project and the pipeline of the current quality level (which wins when set).
// Headless nothing is drawn, so each set is kept and recorded in the Journal (facility kFacility, call
// "SetDefaultPipeline" or "SetQualityLevelPipeline", the asset's name as the one argument, "" for none).
// Both slots are process-wide and cleared by the process reset.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Object.h"

namespace Platform {

class RenderPipelineAsset : public ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;
};

class RenderPipelineSettings {
public:
    static constexpr const char* kFacility = "RenderPipelineSettings";
    static constexpr const char* kSetDefaultCall = "SetDefaultPipeline";
    static constexpr const char* kSetQualityLevelCall = "SetQualityLevelPipeline";

    static std::shared_ptr<RenderPipelineAsset> DefaultPipeline();
    static void SetDefaultPipeline(std::shared_ptr<RenderPipelineAsset> asset);
    static std::shared_ptr<RenderPipelineAsset> QualityLevelPipeline();
    static void SetQualityLevelPipeline(std::shared_ptr<RenderPipelineAsset> asset);
    // The pipeline in use: the quality level's, else the default.
    static std::shared_ptr<RenderPipelineAsset> CurrentPipeline();
};

} // namespace Platform
