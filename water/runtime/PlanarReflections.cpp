/*
 * Reflects the scene for each camera about to render, from a single mirror camera shared by the
 * components. The begin-camera event leads to ExecutePlanarReflections, which filters the camera,
 * places the mirror through UpdateReflectionCamera, renders under temporarily changed global
 * settings and hands the texture to the water material. A cache shared by the components maps each
 * camera to the water already reflected for it, so later waters reuse that texture until the
 * end-of-frame event empties the map. OnEnable must have subscribed both handlers, and m_settings
 * must be filled, before anything is drawn.
 */
#include "water/runtime/PlanarReflections.h"

#include <cmath>
#include <unordered_map>

#include "platform/engine/QualitySettings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/GL.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/PipelineCameraData.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/RenderSettings.h"
#include "water/runtime/HiddenCamera.h"
#include "water/runtime/PlanarReflectionMath.h"

namespace WaterSystem {
namespace {

using Platform::Vector3;
using Platform::Vector4;

// Used twice: as the renderer index given to the hidden camera when it is made, and as the
// preferred slot when RenderMirror picks a renderer.
constexpr int kMirrorRendererIndex = 1;

struct Shared {
    std::shared_ptr<Platform::Camera> mirror;
    // The water reflected for each camera in the current frame.
    std::unordered_map<const Platform::Camera*, std::shared_ptr<PlanarReflections::WaterData>> reflectTargetCache;
};

// Function-local, so the state is built on first use and does not depend on the order in which
// static objects of different source files are initialized.
Shared& TheShared() {
    static Shared shared;
    return shared;
}

// The reset assigns an empty Shared, dropping the mirror reference and the cached waters together.
// Later code must therefore accept a null mirror, which UpdateReflectionCamera does by making a
// new one.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::World, "PlanarReflections", [] { TheShared() = {}; });

float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Up(const Platform::Transform& t) {
    return t.GetRotation() * Vector3{0, 1, 0};
}

// A zero vector comes back unchanged, which avoids a division by zero.
Vector3 Normalized(Vector3 v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0 ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// A set target camera decides alone for game cameras: the comparison is by address and the
// base-camera test is not reached. Without a target, an overlay camera is refused, while a camera
// with no owner or no pipeline data is accepted.
bool Reflected(const Platform::Camera& camera, const Data::PlanarReflectionSettings& settings) {
    switch (camera.GetCameraType()) {
    case Platform::CameraType::SceneView:
        return true;
    case Platform::CameraType::Game: {
        if (settings.targetCamera)
            return settings.targetCamera.get() == &camera;
        const auto owner = camera.GetSceneObject();
        const auto data = owner ? owner->GetComponent<Platform::PipelineCameraData>() : nullptr;
        return !data || data->renderType == Platform::CameraRenderType::Base;
    }
    default:
        return false;
    }
}

void RenderMirror(Platform::ScriptableRenderContext& context, const std::shared_ptr<Platform::Camera>& mirror) {
    const auto pipeline = Platform::ScriptablePipelineAsset::CurrentScriptablePipeline();
    if (!pipeline || pipeline->renderers.empty()) {
        mirror->Render();
        return;
    }
    // The preferred slot may be beyond the list or hold null, and then the first renderer is used.
    // With a single renderer, 1 < 1 is false, so the front one draws the mirror.
    const auto index = static_cast<std::size_t>(kMirrorRendererIndex);
    const auto& renderer = index < pipeline->renderers.size() && pipeline->renderers[index]
                               ? pipeline->renderers[index]
                               : pipeline->renderers.front();
    renderer->RenderSingleCamera(context, mirror);
}

} // namespace

// Captures the values current at construction, so an object must be made before Set runs. Made
// afterwards, it would record fog as off and the halved LOD bias as the state to return to.
PlanarReflections::PlanarReflectionSettingData::PlanarReflectionSettingData()
    : _fog(Platform::RenderSettings::Current().fog), _maxLod(Platform::QualitySettings::maximumLODLevel()),
      _lodBias(Platform::QualitySettings::lodBias()) {}

// The bias is derived from the captured value, not the current one, so calling Set twice does not
// halve it twice: a captured 2 gives 1 both times. Culling is inverted because a mirrored view
// reverses the winding of triangles.
void PlanarReflections::PlanarReflectionSettingData::Set() const {
    Platform::GL::SetInvertCulling(true);
    auto values = Platform::RenderSettings::Current();
    values.fog = false;
    Platform::RenderSettings::Set(values);
    Platform::QualitySettings::SetMaximumLODLevel(1);
    Platform::QualitySettings::SetLodBias(_lodBias * 0.5f);
}

void PlanarReflections::PlanarReflectionSettingData::Restore() const {
    Platform::GL::SetInvertCulling(false);
    // Starts from the current settings and puts back only fog, so other render settings changed
    // during the reflection survive. Culling has no captured value and is simply set to not
    // inverted.
    auto values = Platform::RenderSettings::Current();
    values.fog = _fog;
    Platform::RenderSettings::Set(values);
    Platform::QualitySettings::SetMaximumLODLevel(_maxLod);
    Platform::QualitySettings::SetLodBias(_lodBias);
}

std::pair<int, int> PlanarReflections::ReflectionResolution(const Platform::Camera& camera, float scale,
                                                            Data::ResolutionMulltiplier multiplier) {
    // The pixel rectangle's sizes are cut to whole numbers before scaling, so a width of 1919.5
    // enters the calculation as 1919.
    const auto pixels = camera.PixelRect();
    return PlanarReflectionMath::ReflectionResolution(static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                                                      scale, multiplier);
}

std::shared_ptr<Platform::Camera> PlanarReflections::MirrorCamera() {
    return TheShared().mirror;
}

void PlanarReflections::ExecutePlanarReflections(Platform::ScriptableRenderContext& context,
                                                 const std::shared_ptr<Platform::Camera>& camera) {
    if (!m_settings || !camera || !Reflected(*camera, *m_settings))
        return;
    auto& shared = TheShared();
    // A hit means some water has already claimed this camera in the current frame. Its texture is
    // read through the shared WaterData at this moment, and only this component's material is
    // touched; the mirror stays as it is.
    if (const auto it = shared.reflectTargetCache.find(camera.get()); it != shared.reflectTargetCache.end()) {
        if (waterData->material)
            waterData->material->SetTexture(kTextureProperty, it->second->reflectRt);
        return;
    }
    // The entry is made before the texture exists. That works because the map holds a pointer to
    // waterData, whose reflectRt is filled further down, so a later water sees the finished value.
    shared.reflectTargetCache.emplace(camera.get(), waterData);
    UpdateReflectionCamera(*camera);

    const auto pipeline = Platform::ScriptablePipelineAsset::CurrentScriptablePipeline();
    const float scale = pipeline ? pipeline->renderScale : 1.0f;
    const auto [width, height] = ReflectionResolution(*camera, scale, m_settings->m_ResolutionMultiplier);
    // A size below 1 in either direction leaves the previous texture in place, or none, in which
    // case the render below is skipped. Otherwise a changed size returns the old texture to the
    // pool before another is taken.
    if (width >= 1 && height >= 1 &&
        (!m_ReflectionTexture || m_ReflectionTexture->Width() != width || m_ReflectionTexture->Height() != height)) {
        Platform::RenderTexture::ReleaseTemporary(m_ReflectionTexture);
        m_ReflectionTexture =
            Platform::RenderTexture::GetTemporary(width, height, 16, Platform::RenderTextureFormat::RGB111110Float);
    }
    waterData->reflectRt = m_ReflectionTexture;
    const auto mirror = shared.mirror;
    mirror->SetTargetTexture(m_ReflectionTexture);

    // Capture, Set, render and Restore must stay in this order, with no return between Set and
    // Restore, or the changed global state would leak into the camera's own rendering.
    const PlanarReflectionSettingData saved;
    saved.Set();
    const auto own = GetTransform();
    // The dot product is zero when the mirrored view runs parallel to the water: forward (0, 0, 1)
    // with up (0, 1, 0) gives 0 and nothing is drawn. The up vector is this object's own, even
    // when a separate plane is set.
    if (m_ReflectionTexture && Dot(m_mirrorForward, own ? Up(*own) : Vector3{0, 1, 0}) != 0)
        RenderMirror(context, mirror);
    saved.Restore();
    if (waterData->material)
        waterData->material->SetTexture(kTextureProperty, m_ReflectionTexture);
}

void PlanarReflections::UpdateReflectionCamera(const Platform::Camera& realCamera) {
    auto& shared = TheShared();
    const auto own = GetTransform();
    if (!shared.mirror) {
        shared.mirror = MakeHiddenCamera(kMirrorName, kMirrorRendererIndex);
        if (own) {
            shared.mirror->GetTransform()->SetPosition(own->GetPosition());
            shared.mirror->GetTransform()->SetRotation(own->GetRotation());
        }
        // The mirror is kept disabled because RenderMirror draws it explicitly when a reflection
        // is wanted.
        shared.mirror->SetDepth(-10);
        shared.mirror->SetEnabled(false);
    }
    auto& mirror = *shared.mirror;
    // The plane defaults to this object's position and up axis. A separate plane object replaces
    // both, and m_planeOffset then moves the point along world up, not along the plane's normal.
    Vector3 p = own ? own->GetPosition() : Vector3{};
    Vector3 n = own ? Up(*own) : Vector3{0, 1, 0};
    if (plane && plane->GetTransform()) {
        p = plane->GetTransform()->GetPosition() + Vector3{0, 1, 0} * m_planeOffset;
        n = Up(*plane->GetTransform());
    }
    // Copying comes first so that the mirror's own culling, camera type, matrices and layer mask,
    // set after it, are not overwritten by the real camera's values.
    mirror.CopyFrom(realCamera);
    mirror.SetUseOcclusionCulling(false);
    mirror.SetCameraType(Platform::CameraType::Game);
    if (const auto owner = mirror.GetSceneObject())
        Platform::PipelineCameraData::Of(*owner)->renderShadows = m_settings->m_ReflectShadows;

    const Vector4 reflectionPlane = PlanarReflectionMath::ReflectionPlane(p, n, m_settings->m_ClipPlaneOffset);
    const Platform::Matrix4x4 reflection = PlanarReflectionMath::ReflectionMatrix(reflectionPlane);
    const auto realTransform = realCamera.GetTransform();
    const Vector3 realPosition = realTransform ? realTransform->GetPosition() : Vector3{};
    const Vector3 forward = realTransform ? realTransform->Forward() : Vector3{0, 0, 1};
    const Vector3 mirroredPosition = PlanarReflectionMath::MirrorCameraPosition(realPosition, p.y);
    // Only the vertical part is flipped, as for a horizontal water surface: a camera looking along
    // (0.6, -0.8, 0) gives a mirror looking along (0.6, 0.8, 0).
    m_mirrorForward = {forward.x, -forward.y, forward.z};
    if (const auto t = mirror.GetTransform()) {
        t->SetPosition(mirroredPosition);
        t->LookAt(mirroredPosition + m_mirrorForward);
    }
    // World points are reflected first and then taken through the real camera's view, so the image
    // lines up with that camera's screen. The matrix is set explicitly because position and LookAt
    // alone cannot express a reflection.
    mirror.SetWorldToCameraMatrix(realCamera.WorldToCameraMatrix() * reflection);

    // The near plane on the water, so nothing under it is drawn into the reflection.
    const Platform::Matrix4x4 view = mirror.WorldToCameraMatrix();
    // The clip point sits 0.1 below the surface, then moves along the normal by the clip offset.
    // For water at height 2 with an upward normal and an offset of 0.05, it lies at 1.95.
    const Vector3 point = p - Vector3{0, 0.1f, 0} + n * m_settings->m_ClipPlaneOffset;
    const Vector3 viewPoint = view.MultiplyPoint(point);
    // A w of 0 leaves the view's translation out, since a normal is a direction and must only be
    // rotated.
    const Vector4 viewNormal4 = view * Vector4{n.x, n.y, n.z, 0};
    const Vector3 viewNormal = Normalized({viewNormal4.x, viewNormal4.y, viewNormal4.z});
    // The plane is passed as its unit normal and minus the dot product of point and normal, which
    // makes the plane equation zero at viewPoint. Both are in the mirror's view space, so the view
    // matrix has to be set before this.
    mirror.SetProjectionMatrix(
        realCamera.CalculateObliqueMatrix({viewNormal.x, viewNormal.y, viewNormal.z, -Dot(viewPoint, viewNormal)}));
    mirror.SetCullingMask(m_settings->m_ReflectLayers);
}

void PlanarReflections::Bind(Platform::SceneObject& object, const Data::PlanarReflectionSettings* settings,
                             const std::shared_ptr<Platform::Material>& material, bool enable) {
    auto component = object.GetComponent<PlanarReflections>();
    if (!enable) {
        if (component)
            component->SetEnabled(false);
        return;
    }
    if (!component)
        component = object.AddComponent<PlanarReflections>();
    // Null settings keep those from an earlier call. A component that never received any stays
    // enabled but reflects nothing, as ExecutePlanarReflections returns on empty m_settings.
    if (settings)
        component->m_settings = *settings;
    component->waterData->material = material;
    component->waterData->waverLevel = object.GetTransform() ? object.GetTransform()->GetPosition().y : 0.0f;
    component->waterData->name = object.GetName();
    component->SetEnabled(true);
}

void PlanarReflections::OnEnable() {
    // Removing existing handlers first keeps a repeated enable from subscribing the component
    // twice.
    Unsubscribe();
    m_beginCameraHandler = Platform::PipelineShadows::BeginCameraRendering().Add(
        [this](Platform::ScriptableRenderContext& context, const std::shared_ptr<Platform::Camera>& camera) {
            ExecutePlanarReflections(context, camera);
        });
    m_frameEndHandler = Platform::PipelineShadows::EndFrameRendering().Add(
        [](Platform::ScriptableRenderContext&, const std::vector<std::shared_ptr<Platform::Camera>>&) {
            TheShared().reflectTargetCache.clear();
        });
}

void PlanarReflections::Unsubscribe() {
    if (m_beginCameraHandler)
        Platform::PipelineShadows::BeginCameraRendering().Remove(m_beginCameraHandler);
    if (m_frameEndHandler)
        Platform::PipelineShadows::EndFrameRendering().Remove(m_frameEndHandler);
    // Zero stands for "not subscribed", so a second call removes nothing.
    m_beginCameraHandler = m_frameEndHandler = 0;
}

void PlanarReflections::OnDisable() {
    Unsubscribe();
    auto& shared = TheShared();
    if (shared.mirror) {
        // The texture is detached before the camera is destroyed and before it goes back to the
        // pool. The mirror is shared, so other components also lose it here and get a new one at
        // their next uncached reflection.
        shared.mirror->SetTargetTexture(nullptr);
        DestroyHiddenCamera(shared.mirror);
        shared.mirror.reset();
    }
    Platform::RenderTexture::ReleaseTemporary(m_ReflectionTexture);
    m_ReflectionTexture.reset();
}

void PlanarReflections::OnDestroy() {
    OnDisable();
}

} // namespace WaterSystem
