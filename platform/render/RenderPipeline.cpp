// platform/render/RenderPipeline.cpp
#include "platform/render/RenderPipeline.h"

#include <utility>

#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

// The slots share ownership, so an asset stays alive at least until its slot is overwritten or
// reset.
struct Slots {
    std::shared_ptr<RenderPipelineAsset> defaultPipeline;
    std::shared_ptr<RenderPipelineAsset> qualityLevelPipeline;
};

Slots& TheSlots() {
    static Slots slots;
    return slots;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "RenderPipelineSettings", [] { TheSlots() = {}; });

// Both setters come through here; the slot reference picks what is written and the call name picks
// what is recorded. Setting the same asset again is recorded again.
void Set(std::shared_ptr<RenderPipelineAsset>& slot, std::shared_ptr<RenderPipelineAsset> asset, const char* call) {
    // The name must be read before the move below, which leaves the asset pointer empty.
    Journal::Record(RenderPipelineSettings::kFacility, call, {asset ? asset->GetName() : std::string()});
    slot = std::move(asset);
}

} // namespace

std::shared_ptr<RenderPipelineAsset> RenderPipelineSettings::DefaultPipeline() {
    return TheSlots().defaultPipeline;
}

void RenderPipelineSettings::SetDefaultPipeline(std::shared_ptr<RenderPipelineAsset> asset) {
    Set(TheSlots().defaultPipeline, std::move(asset), kSetDefaultCall);
}

std::shared_ptr<RenderPipelineAsset> RenderPipelineSettings::QualityLevelPipeline() {
    return TheSlots().qualityLevelPipeline;
}

void RenderPipelineSettings::SetQualityLevelPipeline(std::shared_ptr<RenderPipelineAsset> asset) {
    Set(TheSlots().qualityLevelPipeline, std::move(asset), kSetQualityLevelCall);
}

// Worked out on each call, so setting the quality level's slot to null brings the default back at
// once. Null when both slots are empty.
std::shared_ptr<RenderPipelineAsset> RenderPipelineSettings::CurrentPipeline() {
    const Slots& slots = TheSlots();
    return slots.qualityLevelPipeline ? slots.qualityLevelPipeline : slots.defaultPipeline;
}

} // namespace Platform
