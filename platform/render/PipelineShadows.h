// platform/render/PipelineShadows.h
//
// What the render pipeline keeps about shadows, process-wide: its settings (shadow distance, main-light shadows),
// the engine's shadow-mask mode, the per-frame shadow data with the main light's cascade-0 slice
// (shadowSlice0Data: view, projection, shadow transform, offset and resolution, rewritten every frame by whoever
// draws that cascade), the switch m_EnableShadowCache (false until set) that says the cached shadows stand in for
// the pipeline's own, and the begin- and end-of-frame events, raised with the frame's camera list by
// ScriptableRenderer::Render around its cameras, and the begin-camera event it raises before each camera's own
// rendering (with that camera). The process reset puts the defaults back and drops the handlers.
// SetupMainLightShadows is the pipeline's own main-light shadow set-up for one camera: with main-light shadows on,
// a main light with casters in range and a shadow-casting directional light, it writes that frame's cascade 0
// (the slice of the camera's view out to shadowDistance x cascade0Split, fitted by its bounding sphere and
// snapped to whole shadow-map texels so the map does not shimmer as the camera moves); otherwise it clears the
// record (resolution 0), so no pass reads an earlier frame's matrices.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/CallbackList.h"
#include "platform/engine/Matrix4x4.h"

namespace Platform {

class Camera;
class ScriptableRenderContext;

enum class ShadowmaskMode { Shadowmask = 0, DistanceShadowmask = 1 };

struct ShadowSliceData {
    Matrix4x4 viewMatrix = Matrix4x4::Identity();
    Matrix4x4 projectionMatrix = Matrix4x4::Identity();
    Matrix4x4 shadowTransform = Matrix4x4::Identity();
    int offsetX = 0;
    int offsetY = 0;
    int resolution = 0;
};

// The main light's shadow atlas (its size and how many cascade tiles it holds), as the pipeline sets it up.
struct ShadowData {
    ShadowSliceData shadowSlice0Data;
    int mainLightShadowmapWidth = 2048;
    int mainLightShadowmapHeight = 2048;
    int mainLightShadowCascadesCount = 4;
};

// What a headless frame's culling finds about lights: the main light's index (-1: none), the visible lights and
// which of them have shadow casters in range. Tests and samples set it; every cull of the frame answers it.
struct FrameLighting {
    int mainLightIndex = -1;
    int visibleLightCount = 0;
    std::vector<bool> shadowCasterBounds;
};

// The pipeline asset's shadow settings: distance, whether the main light casts, and the caster biases in texels.
struct PipelineShadowSettings {
    float shadowDistance = 50;
    bool supportsMainLightShadows = true;
    // Cascade 0's far end as a fraction of shadowDistance.
    float cascade0Split = 1;
    float depthBias = 1;
    float normalBias = 1;
};

class Light;

class PipelineShadows {
public:
    using FrameEvent = CallbackList<ScriptableRenderContext&, const std::vector<std::shared_ptr<Camera>>&>;

    static PipelineShadowSettings& Settings();
    static ShadowmaskMode GetShadowmaskMode();
    static void SetShadowmaskMode(ShadowmaskMode mode);
    static ShadowData& FrameShadowData();
    static FrameLighting& Lighting();
    static bool& m_EnableShadowCache();
    static FrameEvent& BeginFrameRendering();
    static FrameEvent& EndFrameRendering();
    using CameraEvent = CallbackList<ScriptableRenderContext&, const std::shared_ptr<Camera>&>;
    static CameraEvent& BeginCameraRendering();
    static void SetupMainLightShadows(const Camera& camera);
    // The side of the largest square tile of which the frame's main-light atlas holds every cascade (halving from
    // the atlas's smaller side, never below one texel).
    static int CascadeTileResolution(const ShadowData& shadow);

    static constexpr const char* kUnsupportedShadowLight =
        "Only spot and directional shadow casters are supported in universal pipeline";
    // The pipeline's bias rule: texel = F / resolution, F = 2 / m00 of `projection` for a directional light and
    // tan(spot angle / 2) x range for a spot light; (-depthBias x texel, -normalBias x texel, 0, 0), both x 2.5
    // for soft shadows. Any other light type logs kUnsupportedShadowLight and gives zero biases.
    static Vector4 GetShadowBias(const Light& light, const Matrix4x4& projection, float resolution, float depthBias,
                                 float normalBias);
};

// Switches a feature's global keywords off at the start of every frame while it lives, for keywords that only
// the feature's passes switch on again: a frame in which the feature runs no pass (switched off by the quality
// settings, nothing to draw) then never leaves them on. Not copied; frees its handler when destroyed.
class FrameKeywordReset {
public:
    FrameKeywordReset() = default;
    FrameKeywordReset(const FrameKeywordReset&) = delete;
    FrameKeywordReset& operator=(const FrameKeywordReset&) = delete;
    ~FrameKeywordReset();
    // The keywords to switch off (replacing earlier ones); hooks the frame start once.
    void Own(std::vector<std::string> keywords);

private:
    std::shared_ptr<std::vector<std::string>> m_keywords = std::make_shared<std::vector<std::string>>();
    int m_handler = 0;
};

} // namespace Platform
