// engine/render-features/RenderFeatureMgr.h
//
// RenderFeatureMgr — the process-wide lookup of render features by asset name. The list is taken once, from
// the first renderer of the current pipeline asset, when it is first asked for; later changes of the pipeline
// are not seen. While the current pipeline is not the system's kind or has no renderer, nothing is taken (an
// error is logged and the next call tries again). Names compare ordinally and case-sensitively; an unknown name
// finds nothing, reads false and switches nothing.
// Threads: main thread only. The process reset forgets the instance.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/ScriptableRenderer.h"

namespace Elvora {

// Asset names features are registered under.
struct RenderFeatureName {
    static constexpr const char* HighDefinitionShadow = "HighDefinitionShadowFeature";
};

class RenderFeatureMgr {
public:
    static constexpr const char* kNoPipeline =
        "RenderFeatureMgr: the current pipeline is not a scriptable pipeline with a renderer";

    static RenderFeatureMgr* rfMgr;
    std::vector<std::shared_ptr<Platform::ScriptableRendererFeature>> renderFeatures;

    static RenderFeatureMgr& GetInstance();
    void GetRenderFeatures();
    std::shared_ptr<Platform::ScriptableRendererFeature> GetRenderFeature(const std::string& name) const;
    template <class T> std::shared_ptr<T> GetRenderFeature(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(GetRenderFeature(name));
    }
    void SetRenderFeatureEnable(const std::string& name, bool enable);
    bool GetRenderFeatureEnable(const std::string& name) const;

private:
    bool m_taken = false;
};

} // namespace Elvora
