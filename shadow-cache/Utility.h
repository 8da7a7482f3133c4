// shadow-cache/Utility.h
//
// Utility — the stateless helpers of the shadow-cache passes: render-target creation (named, no mipmaps,
// bilinear, optional 2D array; nothing for a size below 1, an error log and nothing for an array on a device
// without texture arrays), keyword switching (an empty text is skipped; through a command list when one is
// given, globally otherwise), the device checks that decide the clear depth and the caster depth test, and small
// numeric helpers. Sentinels, not errors, answer out-of-range input.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"
#include "shadow-cache/ConfigData.h"

namespace ShadowCache {

class FrustumData;

enum class EKeyword : std::int32_t {
    SHADOW_CACHE_WRITE = 0,
    SHADOW_CACHE_READ = 1,
    Soft_None = 2,
    Soft_PCF_4Tap = 3,
    Soft_PCF_9Tap = 4,
    Soft_PCF_RotatedPoisson = 5,
    Soft_TENT_3X3 = 6,
    Soft_TENT_5X5 = 7,
    SHADOW_CACHE_DEBUG = 8,
    SHADOW_CACHE_SEPARATE_RT = 9,
};

class Utility {
public:
    static constexpr const char* kNoTexArray = "platform do not support tex2darray!!!";
    static constexpr int BOUND_POINT_NUM = 8;
    static constexpr int kZTestLessEqual = 4;
    static constexpr int kZTestGreaterEqual = 7;

    static constexpr float kCullShadowDistance = 500;
    static constexpr float kCullLodBias = 100;

    // Copies one cascade's off-screen map into its atlas tile with the blit-to-corner material; nothing for an
    // index outside 0..5, no list or no material.
    static void AddCommand_BlitToCorner(Platform::CommandBuffer* cmd,
                                        const std::shared_ptr<Platform::RenderTexture>& source,
                                        const std::shared_ptr<Platform::RenderTexture>& atlas, int cascadeType,
                                        int cascadeIndex);
    // Culls shadow casters of the camera's layers out to 500 with the level-of-detail bias at 100 (the caches
    // must hold the finest casters), putting the bias back afterwards; empty results without a camera.
    static Platform::CullingResults Cull(Platform::ScriptableRenderContext& context, const Platform::Camera* camera);
    static void SetLightCameraFrustum(Platform::Camera* camera, const FrustumData* frustum);
    static void SetCameraCullingMask(Platform::Camera* camera, int mask) {
        if (camera)
            camera->SetCullingMask(mask);
    }
    static std::shared_ptr<Platform::RenderTexture> CreateRT(const std::string& name, int width, int height, int depth,
                                                             Platform::RenderTextureFormat format, int slices);
    static void SetKeywordState(const std::string& keyword, bool on, Platform::CommandBuffer* cmd = nullptr);
    // Static layers that are not also dynamic.
    static int GetDistinctLayermask(int staticMask, int dynamicMask) { return staticMask & ~dynamicMask; }
    static bool IsOpenGLESAPI();
    static int GetShadowCasterZTest() { return IsOpenGLESAPI() ? kZTestGreaterEqual : kZTestLessEqual; }
    static EKeyword ConvertToEKeyword(ESoftShadowType type);
    // (1, r0/r1, r0/r2, r0/r3) over the cascade objects 0..3; a missing object k gives 1.
    static Platform::Vector4 CalculateCascadeRadiusScaleFactor();
    static int CalculatePerCasacadeShadowmapSize(int cascadeType, int size) {
        return cascadeType == static_cast<int>(ECascadeType::_1Cascade) ? size : size / 2;
    }
    // 1 - clamp(intensity, 0, 1); the receivers read the darkening, not the strength.
    static float ReverseShadowIntensity(float intensity);
    static int GetRTSize(int size) { return size; }
    static int GetRTSize();
    template <class T> static bool IsIndexInRange(int index, const T* array) {
        return array && index >= 0 && static_cast<std::size_t>(index) < array->size();
    }
    static bool FloatEqual(float a, float b);
    static bool Vector3Equal(Platform::Vector3 a, Platform::Vector3 b) {
        return FloatEqual(a.x, b.x) && FloatEqual(a.y, b.y) && FloatEqual(a.z, b.z);
    }
    static void CalculateBoundPoint(Platform::Vector3 c, Platform::Vector3 e, std::vector<Platform::Vector3>& points);
    static std::string GetColorStrInHex(Platform::Color colour);

    // Columns and rows of the cascade atlas for a cascade type (1 x 1 for an unknown type).
    static std::array<int, 2> AtlasGrid(int cascadeType);
};

} // namespace ShadowCache
