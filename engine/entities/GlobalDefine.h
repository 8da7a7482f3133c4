// engine/entities/GlobalDefine.h
//
// GlobalDefine — the layer's tuning values: the cross-fade length in seconds (_FadeTimeScale), the level bias
// (_LODBias, larger keeps finer levels longer) and the asset load and unload distance biases, in units of the
// square root of the level metric. Setting a distance bias through its property tells every actor to recompute
// its load and unload distances (the actor manager installs that hook).
// FadeState — a level's cross-fade state as entities show it; GetSwitchFadeVector its shader vector
// (direction, 0, start time, signed duration), the same for render records and engine materials.
// Threads: the values are set on the main thread between frames and read on the worker.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/engine/Math.h"

namespace ElvoraEngine {

enum class FadeState : std::int32_t { kFadeIn = 0, kFadeOut = 1, kFadeNone = 2 };

class GlobalDefine {
public:
    static constexpr const char* GENERATE_MANIFEST_ASSET_PATH = "Assets/Generate/";
    static constexpr const char* CAST_SHADOW_RENDERER_NAME_EXT = "_CastShadow";

    static inline std::atomic<float> _FadeTimeScale{0.35f};
    static inline std::atomic<float> _LODBias{2.0f};
    static inline std::atomic<float> _LoadDisBias{1.0f};
    static inline std::atomic<float> _UnloadDisBias{4.0f};

    static float LoadDitancesBias() { return _LoadDisBias.load(std::memory_order_relaxed); }
    static void SetLoadDitancesBias(float value);
    static float UnloadDitancesBias() { return _UnloadDisBias.load(std::memory_order_relaxed); }
    static void SetUnloadDitancesBias(float value);

    // Called after a distance bias changed (the actor manager queues the recomputation).
    static inline void (*s_OnLoadBiasDirty)() = nullptr;
};

// (0,0,0,0) for kFadeNone; (1, 0, time, scale) for kFadeIn; (-1, 0, time, -scale) for kFadeOut.
Platform::Vector4 GetSwitchFadeVector(FadeState fadeState, float time);

} // namespace ElvoraEngine
