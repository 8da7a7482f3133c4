/*
 * Looks up render features by name for callers that switch them on or off. GetInstance builds the
 * one object on first use and tries to fill its feature list; each lookup and switch then goes
 * through GetRenderFeature.
 */
#include "engine/render-features/RenderFeatureMgr.h"

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/PipelineAsset.h"

namespace Elvora {

RenderFeatureMgr* RenderFeatureMgr::rfMgr = nullptr;

namespace {
// Registration happens as a side effect of initialising this constant, whose value is never read.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Engine, "RenderFeatureMgr", [] {
        delete RenderFeatureMgr::rfMgr;
        // Without the null, the next GetInstance would use the deleted object. References obtained
        // before the reset dangle.
        RenderFeatureMgr::rfMgr = nullptr;
    });
} // namespace

RenderFeatureMgr& RenderFeatureMgr::GetInstance() {
    if (!rfMgr)
        rfMgr = new RenderFeatureMgr();
    // Repeated on each access so that a failed take is retried; once m_taken is set it returns at
    // once.
    rfMgr->GetRenderFeatures();
    return *rfMgr;
}

void RenderFeatureMgr::GetRenderFeatures() {
    if (m_taken)
        return;
    auto asset = Platform::ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!asset || asset->renderers.empty() || !asset->renderers.front()) {
        Platform::Log::Error(kNoPipeline);
        return;
    }
    renderFeatures = asset->renderers.front()->rendererFeatures();
    m_taken = true;
}

std::shared_ptr<Platform::ScriptableRendererFeature> RenderFeatureMgr::GetRenderFeature(const std::string& name) const {
    // With duplicate names the first in list order wins, and empty entries are skipped.
    for (const auto& feature : renderFeatures)
        if (feature && feature->name() == name)
            return feature;
    return nullptr;
}

void RenderFeatureMgr::SetRenderFeatureEnable(const std::string& name, bool enable) {
    if (auto feature = GetRenderFeature(name))
        feature->SetActive(enable);
}

bool RenderFeatureMgr::GetRenderFeatureEnable(const std::string& name) const {
    auto feature = GetRenderFeature(name);
    return feature && feature->isActive();
}

} // namespace Elvora
