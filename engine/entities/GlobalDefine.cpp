/*
 * Stores the distance biases, reports each change to the installed hook, and turns a fade state
 * into its shader vector.
 */
#include "engine/entities/GlobalDefine.h"

namespace ElvoraEngine {

void GlobalDefine::SetLoadDitancesBias(float value) {
    _LoadDisBias.store(value, std::memory_order_relaxed);
    // The value is stored first, so the hook already reads the new bias.
    if (s_OnLoadBiasDirty)
        s_OnLoadBiasDirty();
}

void GlobalDefine::SetUnloadDitancesBias(float value) {
    _UnloadDisBias.store(value, std::memory_order_relaxed);
    if (s_OnLoadBiasDirty)
        s_OnLoadBiasDirty();
}

Platform::Vector4 GetSwitchFadeVector(FadeState fadeState, float time) {
    const float scale = GlobalDefine::_FadeTimeScale.load(std::memory_order_relaxed);
    switch (fadeState) {
    case FadeState::kFadeIn:
        return {1, 0, time, scale};
    // With time 10 and scale 0.35 this gives (-1, 0, 10, -0.35).
    case FadeState::kFadeOut:
        return {-1, 0, time, -scale};
    default:
        return {0, 0, 0, 0};
    }
}

} // namespace ElvoraEngine
