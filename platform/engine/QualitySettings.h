// platform/engine/QualitySettings.h
//
// QualitySettings — the engine's global quality values that content code reads and the quality settings write:
// the LOD bias (1 when made; distances used for level-of-detail choices are divided by it) and the rest of the
// quality level's values (texture limit, anisotropic filtering, mipmap streaming, skin weights,
// vertical sync, LOD limit, particle and upload budgets; the shadow-mask mode is the
// pipeline's, PipelineShadows), held in one record with the engine's defaults. Nothing
// headless acts on the values beside the LOD bias; tests and the quality snapshot read them.
// Process-wide; the process reset puts every value back to its default.
// Threads: main thread only.
#pragma once
#include <cstdint>

namespace Platform {

enum class AnisotropicFiltering : std::int32_t { Disable = 0, Enable = 1, ForceEnable = 2 };
enum class SkinWeights : std::int32_t { OneBone = 1, TwoBones = 2, FourBones = 4, Unlimited = 255 };

// The quality level's values besides the LOD bias, with the engine's defaults.
struct QualityValues {
    std::int32_t masterTextureLimit = 0; // 0 full resolution, 1 half, 2 quarter, 3 eighth
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
    bool realtimeReflectionProbes = true;
    bool billboardsFaceCameraPosition = true;
    float resolutionScalingFixedDPIFactor = 1;
    bool streamingMipmapsActive = false;
    bool streamingMipmapsAddAllCameras = true;
    float streamingMipmapsMemoryBudget = 512; // megabytes
    std::int32_t streamingMipmapsMaxLevelReduction = 2;
    std::int32_t streamingMipmapsRenderersPerFrame = 512;
    SkinWeights skinWeights = SkinWeights::FourBones;
    std::int32_t vSyncCount = 1;
    std::int32_t maximumLODLevel = 0;
    std::int32_t particleRaycastBudget = 256;
    std::int32_t asyncUploadTimeSlice = 2;
    std::int32_t asyncUploadBufferSize = 16;
    bool asyncUploadPersistentBuffer = true;
};

class QualitySettings {
public:
    static float lodBias();
    static void SetLodBias(float bias);
    // The values in force; written in place.
    static QualityValues& values();
    static int maximumLODLevel();
    static void SetMaximumLODLevel(int level);
};

} // namespace Platform
