// engine/render/RenderDefine.h
//
// RenderDefine — the property ids and switches of the render system. InstancedThreshold (0 at start) is the
// instance count up to which a batch draws one instance at a time; a render system built on a device without
// instancing sets it to 128, and the hot-loaded code may set it through SetInstancedCombine.
// Threads: ids are fixed at start-up; the threshold is set on the main thread before draws.
#pragma once
#include <atomic>

namespace ElvoraEngine {

class RenderDefine {
public:
    static constexpr const char* kFadeTimeName = "_FadeTime";
    static constexpr const char* kLightmapOnKeyword = "LIGHTMAP_ON";
    static constexpr const char* kShadowMaskKeyword = "SHADOWS_SHADOWMASK";
    static constexpr const char* kDirLightmapKeyword = "DIRLIGHTMAP_COMBINED";
    static constexpr int kNoInstancingThreshold = 128;
    // The recording renderer's names of the per-object lightmap bindings.
    static constexpr const char* kLightmapSTName = "_LightmapST";
    static constexpr const char* kShadowMaskName = "_ShadowMask";
    static constexpr const char* kShadowMasksName = "_ShadowMasks";
    static constexpr const char* kLightmapName = "_Lightmap";
    static constexpr const char* kLightmapsName = "_Lightmaps";
    static constexpr const char* kLightmapIndName = "_LightmapInd";
    static constexpr const char* kLightmapsIndName = "_LightmapsInd";

    static const int _FadeTime;
    static const int LightmapSTId;
    static const int ShadowMaskId;
    static const int ShadowMasksId;
    static const int LightmapId;
    static const int LightmapsId;
    static const int LightmapIndId;
    static const int LightmapsIndId;

    static int InstancedCombine() { return InstancedThreshold.load(std::memory_order_relaxed); }
    static void SetInstancedCombine(int value) { InstancedThreshold.store(value, std::memory_order_relaxed); }

    static inline std::atomic<int> InstancedThreshold{0};
    static inline bool TickBySelf = false;
};

} // namespace ElvoraEngine
