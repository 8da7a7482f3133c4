/*
 * Holds the process-wide shadow settings, frame data and render events, and works out the main
 * light's first shadow slice from them. SetupMainLightShadows reads the settings, the lighting and
 * the shadow-map size in the frame data, so these must be filled in before it runs; it fits a
 * sphere around the near part of the camera's view and writes matrices that cover it from the
 * light. FrameKeywordReset hooks the begin-frame event to turn off a list of global keywords.
 */
#include "platform/render/PipelineShadows.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ShaderGlobals.h"

namespace Platform {
namespace {

struct State {
    PipelineShadowSettings settings;
    ShadowmaskMode shadowmaskMode = ShadowmaskMode::Shadowmask;
    ShadowData frame;
    FrameLighting lighting;
    bool enableShadowCache = false;
    PipelineShadows::FrameEvent begin;
    PipelineShadows::FrameEvent end;
    PipelineShadows::CameraEvent beginCamera;
};

// Built on first use, so code running during static initialization can reach it whatever the order
// of the source files.
State& TheState() {
    static State state;
    return state;
}

// The variable exists only for its initializer, which registers the reset. A field added to State
// needs a line here too, or its value outlives a reset.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "PipelineShadows", [] {
        auto& s = TheState();
        s.settings = {};
        s.shadowmaskMode = ShadowmaskMode::Shadowmask;
        s.frame = {};
        s.lighting = {};
        s.enableShadowCache = false;
        s.begin = {};
        s.end = {};
        s.beginCamera = {};
    });

} // namespace

PipelineShadowSettings& PipelineShadows::Settings() {
    return TheState().settings;
}
ShadowmaskMode PipelineShadows::GetShadowmaskMode() {
    return TheState().shadowmaskMode;
}
void PipelineShadows::SetShadowmaskMode(ShadowmaskMode mode) {
    TheState().shadowmaskMode = mode;
}
ShadowData& PipelineShadows::FrameShadowData() {
    return TheState().frame;
}
FrameLighting& PipelineShadows::Lighting() {
    return TheState().lighting;
}
bool& PipelineShadows::m_EnableShadowCache() {
    return TheState().enableShadowCache;
}
PipelineShadows::FrameEvent& PipelineShadows::BeginFrameRendering() {
    return TheState().begin;
}
PipelineShadows::FrameEvent& PipelineShadows::EndFrameRendering() {
    return TheState().end;
}
PipelineShadows::CameraEvent& PipelineShadows::BeginCameraRendering() {
    return TheState().beginCamera;
}

void PipelineShadows::SetupMainLightShadows(const Camera& camera) {
    auto& state = TheState();
    ShadowSliceData& slice = state.frame.shadowSlice0Data;
    // Cleared first, so each early return below leaves an empty slice and not the previous
    // camera's matrices.
    slice = {};
    const auto& settings = state.settings;
    const auto& lighting = state.lighting;
    const bool castersInRange =
        lighting.mainLightIndex >= 0 &&
        static_cast<std::size_t>(lighting.mainLightIndex) < lighting.shadowCasterBounds.size() &&
        lighting.shadowCasterBounds[static_cast<std::size_t>(lighting.mainLightIndex)];
    const auto light = Light::FirstDirectional();
    const auto lightTransform = light ? light->GetTransform() : nullptr;
    const auto cameraTransform = camera.GetTransform();
    // The slice ends at the first cascade's share of the shadow distance: distance 50 and split
    // 0.1 give 5, unless the far plane is nearer.
    const float far =
        std::min(settings.shadowDistance * std::clamp(settings.cascade0Split, 0.0f, 1.0f), camera.FarClipPlane());
    const float near = camera.NearClipPlane();
    // A null light gives a null lightTransform, so that test must come before light->GetShadows().
    // Requiring far > near also keeps the division by far - near below valid.
    if (!settings.supportsMainLightShadows || !castersInRange || !lightTransform || !cameraTransform ||
        light->GetShadows() == LightShadows::None || far <= near)
        return;
    const int resolution = CascadeTileResolution(state.frame);
    if (resolution <= 0)
        return;

    // The slice's bounding sphere: its centre on the view axis, equally far from the near and far corners.
    float centre = far;
    float radius = 0;
    if (camera.Orthographic()) {
        const float h = camera.OrthographicSize(), w = h * camera.Aspect();
        centre = 0.5f * (near + far);
        // Half the depth, height and width of the box give its half diagonal: near 1, far 25, h 3
        // and w 4 give sqrt(144 + 9 + 16) = 13.
        radius = std::sqrt(0.25f * (far - near) * (far - near) + h * h + w * w);
    } else {
        const float tanHalf = std::tan(camera.FieldOfView() * 3.14159265358979f / 360.0f);
        const float diagonal = tanHalf * std::sqrt(1 + camera.Aspect() * camera.Aspect());
        const float nearCorner = near * diagonal, farCorner = far * diagonal;
        // A wide view puts the equidistant point beyond the far plane, where the clamp stops it.
        // With a 90 degree view, aspect 1, near 1 and far 5 the formula gives 72 / 8 = 9, cut to
        // 5; the radius is then the far corner's 7.07, which still covers the near corners.
        centre =
            std::clamp((far * far + farCorner * farCorner - near * near - nearCorner * nearCorner) / (2 * (far - near)),
                       near, far);
        radius = std::sqrt((far - centre) * (far - centre) + farCorner * farCorner);
    }
    const Quaternion cameraRotation = cameraTransform->GetRotation();
    const Vector3 sphereCentre = cameraTransform->GetPosition() + cameraRotation * Vector3{0, 0, centre};

    // The light's view looks down -z from one radius behind the sphere; the centre is snapped to whole texels in
    // the light's plane.
    const Quaternion lightRotation = lightTransform->GetRotation();
    const Matrix4x4 lightAxes = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(lightRotation).InverseRigid();
    // World size of one shadow texel. Without the snapping below, shadow edges would shimmer as
    // the camera moves. With radius 10 and resolution 1000 a texel is 0.02, so x = 1.234 becomes
    // 1.22.
    const float texel = 2 * radius / static_cast<float>(resolution);
    Vector3 inLight = lightAxes.MultiplyPoint(sphereCentre);
    inLight.x = std::floor(inLight.x / texel) * texel;
    inLight.y = std::floor(inLight.y / texel) * texel;
    inLight.z += radius;
    slice.viewMatrix = Matrix4x4::Translate({-inLight.x, -inLight.y, -inLight.z}) * lightAxes;

    // Orthographic over the sphere, depth from the light's eye (0) to two radii.
    Matrix4x4 projection = Matrix4x4::Identity();
    projection.At(0, 0) = 1 / radius;
    projection.At(1, 1) = 1 / radius;
    // With the translation above, the sphere spans z from 0 to -2 * radius. For radius 10, z = 0
    // maps to -1, -10 to 0 and -20 to 1.
    projection.At(2, 2) = -1 / radius;
    projection.At(2, 3) = -1;
    slice.projectionMatrix = projection;

    // Clip space [-1, 1] to shadow-map texture space [0, 1].
    Matrix4x4 toTexture = Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
    toTexture.At(0, 3) = toTexture.At(1, 3) = toTexture.At(2, 3) = 0.5f;
    // Applied right to left: world to light view, to clip space, to texture space.
    slice.shadowTransform = toTexture * projection * slice.viewMatrix;
    slice.resolution = resolution;
}

// Largest tile, halved from the map's shorter side, at which the cascades fit. A 2048 x 1024 map
// with 4 cascades starts at 1024 with room for 2 and settles on 512 with room for 8. A map with a
// zero side returns 0, which SetupMainLightShadows takes as no shadows.
int PipelineShadows::CascadeTileResolution(const ShadowData& shadow) {
    const int width = shadow.mainLightShadowmapWidth;
    const int height = shadow.mainLightShadowmapHeight;
    int r = std::min(width, height);
    // Halving stops at one texel: a cascade count no atlas can hold would otherwise never end the loop.
    while (r > 1 && (width / r) * height / r < shadow.mainLightShadowCascadesCount)
        r /= 2;
    return r;
}

// Scales both biases by the world size of a texel, negated. A directional projection with 0.1 at
// (0, 0) spans 20 units; at resolution 1000 a depth bias of 1 becomes -0.02, or -0.05 with soft
// shadows. Other light types than directional and spot log a warning and get zero bias. The
// resolution must not be 0.
Vector4 PipelineShadows::GetShadowBias(const Light& light, const Matrix4x4& projection, float resolution,
                                       float depthBias, float normalBias) {
    float frustumSize = 0;
    switch (light.GetType()) {
    case LightType::Directional:
        frustumSize = 2.0f / projection.At(0, 0);
        break;
    case LightType::Spot:
        frustumSize = std::tan(light.GetSpotAngle() * 0.5f * 0.017453292f) * light.GetRange();
        break;
    default:
        Log::Warning(kUnsupportedShadowLight);
        break;
    }
    const float texel = frustumSize / resolution;
    float x = -depthBias * texel;
    float y = -normalBias * texel;
    if (light.GetShadows() == LightShadows::Soft) {
        x *= 2.5f;
        y *= 2.5f;
    }
    return {x, y, 0, 0};
}

FrameKeywordReset::~FrameKeywordReset() {
    if (m_handler)
        PipelineShadows::BeginFrameRendering().Remove(m_handler);
}

// May be called again: the new list replaces the old one, and the single handler stays registered.
void FrameKeywordReset::Own(std::vector<std::string> keywords) {
    *m_keywords = std::move(keywords);
    if (m_handler)
        return;
    // Captures m_keywords, not a copy of the list, so the handler sees what later calls to Own
    // store.
    m_handler = PipelineShadows::BeginFrameRendering().Add(
        [owned = m_keywords](ScriptableRenderContext&, const std::vector<std::shared_ptr<Camera>>&) {
            for (const auto& keyword : *owned)
                ShaderGlobals::DisableKeyword(keyword);
        });
}

} // namespace Platform
