#include "shadow-cache/PipelineHelper.h"

#include "shadow-cache/ConfigData.h"
#include "shadow-cache/ShadowCacheShell.h"

namespace ShadowCache {

Platform::Rect PipelineHelper::GetStaticViewPort(int i) {
    auto& config = ConfigDataManager::Instance();
    const float s = static_cast<float>(config.RTSize());
    switch (static_cast<ECascadeType>(config.CascadeType())) {
    case ECascadeType::_1Cascade:
        m_viewPortRect.x = 0;
        m_viewPortRect.y = 0;
        break;
    case ECascadeType::_2Cascade:
        m_viewPortRect.x = s * static_cast<float>(i % 2);
        m_viewPortRect.y = 0;
        break;
    case ECascadeType::_4Cascade:
        m_viewPortRect.x = s * static_cast<float>(i % 2);
        m_viewPortRect.y = s * static_cast<float>(i / 2);
        break;
    case ECascadeType::_5Cascade:
        m_viewPortRect.x = s * static_cast<float>(i % 5);
        m_viewPortRect.y = 0;
        break;
    case ECascadeType::_6Cascade:
        m_viewPortRect.x = s * static_cast<float>(i % 3);
        m_viewPortRect.y = s * static_cast<float>(i / 3);
        break;
    default:
        break; // an unknown type keeps the previous corner
    }
    m_viewPortRect.width = s;
    m_viewPortRect.height = s;
    return m_viewPortRect;
}

void PipelineHelper::SetCascadeNeedToDraw(int cascadeIndex, bool needToDraw) {
    if (m_cascadeDrawStates && cascadeIndex >= 0 && cascadeIndex < kMaxCascade)
        (*m_cascadeDrawStates)[static_cast<std::size_t>(cascadeIndex)] = needToDraw;
}

bool PipelineHelper::IsCascadeNeedToDraw(int cascadeIndex) const {
    return m_cascadeDrawStates && cascadeIndex >= 0 && cascadeIndex < kMaxCascade &&
           (*m_cascadeDrawStates)[static_cast<std::size_t>(cascadeIndex)];
}

bool PipelineHelper::NeedExecuteStaticPass() const {
    return maxCascadeIndex >= ConfigDataManager::Instance().DynamicCascadeNum();
}

bool PipelineHelper::NeedExecuteDynamicPass() const {
    auto& config = ConfigDataManager::Instance();
    return config.DynamicShadowEnabled() && config.DynamicLayermask() != 0;
}

bool PipelineHelper::ShouldExecuteSubmit(EShadowCasterPass pass) const {
    if (!NeedExecuteDynamicPass())
        return false;
    if (ShadowCacheShell::IsSeparateRT)
        return pass == EShadowCasterPass::SeparateStatic;
    if (pass == EShadowCasterPass::OffScreen)
        return !NeedExecuteStaticPass();
    return pass == EShadowCasterPass::Static;
}

void PipelineHelper::OnDisable() {
    Singleton<PipelineHelper>::OnDisable();
    m_cascadeDrawStates.reset();
}

} // namespace ShadowCache
