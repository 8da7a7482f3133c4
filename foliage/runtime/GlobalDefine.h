// foliage/runtime/GlobalDefine.h
//
// The shared ground of the foliage subsystem:
//  - DynamicArray and DataStructPool/DataStructPoolManager are the engine layer's own (one implementation each);
//    ClearInstance therefore empties the pools of both layers.
//  - GlobalDefine: constants and shader-property ids every foliage part reads, and the instancing threshold.
//  - GlobalDebug: the grass and tree switches. Setting one flips m_Enable on the grass batches (indirect and
//    combined-mesh kinds) or on the entity batches of the shared render system only; setting InstancedCombine
//    marks only the entity batches dirty. The render system reaches these batches through BatchVisitor, which it
//    installs when it is made (no render system: no batches, nothing to change). Setting LODAddLevel tells the
//    entity system, and setting a distance bias makes it re-derive its entities' distances, through hooks the
//    entity system (a layer above) installs.
//  - TupleSet: plain two-, three- and four-item value types.
// Threads: the switches and constants are plain words read by the main thread and the worker, written by the main
// thread (atomics, so the worker's reads are well defined).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/render/DataStructPool.h"
#include "engine/render/DynamicArray.h"
#include "platform/engine/Math.h"

namespace Foliage {

using ElvoraEngine::DataStructPool;
using ElvoraEngine::DataStructPoolManager;
using ElvoraEngine::DynamicArray;

// Record kinds; a batch's kind is the kind of the records it holds.
enum class RenderDataType : std::uint8_t {
    None = 0,
    RenderData_Single = 1,
    RenderData_LOD = 2,
    RenderDataIndirect = 3,
    RenderDataCombineMesh = 4
};

// Which batches a switch acts on, and what it does to them.
enum class BatchGroup { Grass, Entity };
enum class BatchChange { Enable, Dirty };

struct GlobalDefine {
    static inline const std::string TagName = "Foliage";
    static constexpr float _FadeTimeScale = 0.35f;
    static const int _FadeTime, _Color, _Cull, _TexWidth, _InstanceTex, _LODDistance, _LODPercent, _LODBlend,
        _FoliageHeight, _OverrideLOD, _BigWorldInfo, _PatchSize, _LightmapST, _ShadowMask, _ShadowMasks, _Lightmap,
        _Lightmaps, _LightmapInd, _LightmapsInd, ShadowMapTexture;
    static inline float _LODBias = 1.0f;
    static constexpr Platform::Vector3 _VectorZero{0, 0, 0};
    static inline std::atomic<std::int32_t> InstancedThreshold{3};
    static constexpr RenderDataType IndirectType = RenderDataType::RenderDataIndirect;
    static constexpr RenderDataType GrassType = RenderDataType::RenderDataCombineMesh;
    static inline bool TickBySelf = false;
    static constexpr float NON_HEIGHT = 0.0f;
    static inline float _LoadDisBias = 2.0f;
    static inline float _UnloadDisBias = 6.0f;
    static inline bool LODFade = false;

    static std::int32_t InstancedCombine() { return InstancedThreshold.load(std::memory_order_relaxed); }
    static void SetInstancedCombine(std::int32_t value);
    static float LoadDitancesBias() { return _LoadDisBias; }
    static void SetLoadDitancesBias(float value) {
        _LoadDisBias = value;
        if (DistanceBiasChanged)
            DistanceBiasChanged();
    }
    static float UnloadDitancesBias() { return _UnloadDisBias; }
    static void SetUnloadDitancesBias(float value) {
        _UnloadDisBias = value;
        if (DistanceBiasChanged)
            DistanceBiasChanged();
    }
    // Installed by the entity system (a layer above) at static initialisation: re-derives the placed entities'
    // distances after a bias setter ran.
    static inline void (*DistanceBiasChanged)() = nullptr;

    static bool IsGrassType(RenderDataType type) { return type == IndirectType || type == GrassType; }
};

struct GlobalDebug {
    static inline std::atomic<bool> g_GrassSwitch{true};
    static inline std::atomic<bool> g_TreeSwitch{true};
    static inline std::atomic<std::int32_t> g_LODAddLevel{0};

    static bool Foliage_Enable() { return g_GrassSwitch.load(std::memory_order_relaxed); }
    static void SetFoliage_Enable(bool value);
    static bool Tree_Enable() { return g_TreeSwitch.load(std::memory_order_relaxed); }
    static void SetTree_Enable(bool value);
    static std::int32_t LODAddLevel() { return g_LODAddLevel.load(std::memory_order_relaxed); }
    static void SetLODAddLevel(std::int32_t value) {
        g_LODAddLevel.store(value, std::memory_order_relaxed);
        if (LODLevelChanged)
            LODLevelChanged();
    }
    // Installed by the entity system (a layer above) at static initialisation: told after LODAddLevel was set.
    static inline void (*LODLevelChanged)() = nullptr;
    // At least one switch on: the frame step and the worker do their work.
    static bool AnyEnabled() { return Foliage_Enable() || Tree_Enable(); }

    // Installed by the shared render system: applies a change to every batch of a group.
    using BatchVisitor = std::function<void(BatchGroup, BatchChange, bool)>;
    static void SetBatchVisitor(BatchVisitor visitor);
};

template <class T1, class T2, class T3 = void, class T4 = void> struct TupleSet {
    T1 item1;
    T2 item2;
    T3 item3;
    T4 item4;
    TupleSet(T1 a, T2 b, T3 c, T4 d) : item1(a), item2(b), item3(c), item4(d) {}
};
template <class T1, class T2> struct TupleSet<T1, T2, void, void> {
    T1 item1;
    T2 item2;
    TupleSet(T1 a, T2 b) : item1(a), item2(b) {}
};
template <class T1, class T2, class T3> struct TupleSet<T1, T2, T3, void> {
    T1 item1;
    T2 item2;
    T3 item3;
    TupleSet(T1 a, T2 b, T3 c) : item1(a), item2(b), item3(c) {}
};

} // namespace Foliage
