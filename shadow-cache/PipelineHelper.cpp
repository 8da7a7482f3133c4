/*
 * Answers the questions the shadow passes ask: which atlas tile to render into, which cascades
 * need drawing, and which pass should submit. The answers combine the current configuration with
 * the per-cascade draw flags and maxCascadeIndex held here.
 */
#include "shadow-cache/PipelineHelper.h"

#include "shadow-cache/ConfigData.h"
#include "shadow-cache/ShadowCacheShell.h"
#include "shadow-cache/Utility.h"

namespace ShadowCache {

Platform::Rect PipelineHelper::GetStaticViewPort(int i) {
    auto& config = ConfigDataManager::Instance();
    const float s = static_cast<float>(config.RTSize());
    switch (static_cast<ECascadeType>(config.CascadeType())) {
    case ECascadeType::_1Cascade:
    case ECascadeType::_2Cascade:
    case ECascadeType::_4Cascade:
    case ECascadeType::_5Cascade:
    case ECascadeType::_6Cascade: {
        // The atlas grid: one-row layouts keep every tile in row 0.
        auto grid = Utility::AtlasGrid(config.CascadeType());
        // Tiles fill row by row. With 3 columns, 2 rows and size 1024, tile 4 has column 4 % 3 = 1
        // and row 4 / 3 = 1, so its corner is (1024, 1024).
        m_viewPortRect.x = s * static_cast<float>(i % grid[0]);
        m_viewPortRect.y = grid[1] > 1 ? s * static_cast<float>(i / grid[0]) : 0;
        break;
    }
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

// A missing flag array or an index outside 0..kMaxCascade - 1 reads as false, matching the setter,
// which ignores both.
bool PipelineHelper::IsCascadeNeedToDraw(int cascadeIndex) const {
    return m_cascadeDrawStates && cascadeIndex >= 0 && cascadeIndex < kMaxCascade &&
           (*m_cascadeDrawStates)[static_cast<std::size_t>(cascadeIndex)];
}

// With a dynamic cascade count of 2, a maxCascadeIndex of 2 needs the static pass and 1 does not.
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
    // OffScreen submits only when no static pass is due; otherwise that falls to Static, which is
    // accepted below without repeating the test.
    if (pass == EShadowCasterPass::OffScreen)
        return !NeedExecuteStaticPass();
    return pass == EShadowCasterPass::Static;
}

void PipelineHelper::OnDisable() {
    Singleton<PipelineHelper>::OnDisable();
    m_cascadeDrawStates.reset();
}

} // namespace ShadowCache
