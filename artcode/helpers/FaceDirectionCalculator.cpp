/*
 * Turns the head's pose and a light or view direction into the values a face shader reads.
 * Enabling takes the target material from the renderer's slot; UpdateMaterial then settles the
 * light, computes the angle and side, and only after that checks the material and writes to it. A
 * missing head, light or needed camera returns early, so the material keeps its last values. The
 * light found and the target material stay in members between frames.
 */
#include "artcode/helpers/FaceDirectionCalculator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace ArtCode::TATools {
namespace {

using Platform::Vector3;

float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Unit length, or zero when the vector is too short to have a direction.
Vector3 Normalised(Vector3 v) {
    const float length = std::sqrt(Dot(v, v));
    // Guards the division below; callers get a zero vector, whose dot products are 0 rather than
    // NaN.
    if (length <= 1e-5f)
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

std::shared_ptr<Platform::Light> LightOn(const char* name) {
    const auto object = Platform::SceneObject::Find(name);
    return object ? object->GetComponent<Platform::Light>() : nullptr;
}

} // namespace

void FaceDirectionCalculator::OnEnable() {
    if (currentRenderer) {
        ResetTargetMaterial();
        ResolveIds();
    }
    if (!headDirectionTransform)
        Platform::Log::Error(kNoHead);
}

void FaceDirectionCalculator::OnWillRenderObject() {
    if (Platform::Application::IsPlaying() || editorPreviewMode)
        UpdateMaterial();
}

void FaceDirectionCalculator::ResolveIds() {
    hash_PrecomputeArccosine = Platform::Shader::PropertyToID("_PrecomputeArccosine");
    hash_PrecomputeFaceSign = Platform::Shader::PropertyToID("_PrecomputeFaceSign");
    hash_HeadDirectionTransformPos = Platform::Shader::PropertyToID("_HeadDirectionTransformPos");
}

// Takes the target afresh from the slot. It is cleared first, so a missing renderer, a slot out of
// range or an empty slot leaves it null, and UpdateMaterial stops there.
void FaceDirectionCalculator::ResetTargetMaterial() {
    targetMaterial = nullptr;
    if (!currentRenderer)
        return;
    auto materials = currentRenderer->GetSharedMaterials();
    if (materialSlot < 0 || materialSlot >= static_cast<std::int32_t>(materials.size()))
        return;
    auto& shared = materials[static_cast<std::size_t>(materialSlot)];
    if (!shared)
        return;
    if (!Platform::Application::IsPlaying()) {
        targetMaterial = shared;
        return;
    }
    // A separate copy keeps this character's values off other renderers that share the material.
    auto copy = std::make_shared<Platform::Material>(*shared);
    copy->SetName(shared->GetName() + "_runtime");
    shared = copy;
    currentRenderer->SetSharedMaterials(std::move(materials));
    targetMaterial = copy;
}

void FaceDirectionCalculator::UpdateMaterial() {
    if (!headDirectionTransform)
        return;
    // Each fallback runs only while no light is set, and a light once found is kept, so later
    // frames skip the search.
    if (!mainLight)
        mainLight = Platform::RenderSettings::Current().sun;
    if (!mainLight)
        mainLight = LightOn("sun");
    if (!mainLight)
        mainLight = LightOn("Directional Light");
    if (!mainLight)
        return;

    const Vector3 forward = mainLight->Forward();
    const Vector3 l = Normalised({-forward.x, -forward.y, -forward.z});
    const auto rotation = headDirectionTransform->GetRotation();
    const Vector3 u = Normalised(rotation * Vector3{0, 1, 0});
    const Vector3 f = Normalised(rotation * Vector3{0, 0, 1});
    const Vector3 r = rotation * Vector3{1, 0, 0};
    Vector3 d = l;
    if (useSdfForRimLight) {
        const auto camera = Platform::Camera::Main();
        if (!camera)
            return;
        d = camera->GetTransform()->Forward();
    }
    const float ud = Dot(u, d);
    // Takes out the part of d along the up axis: u = (0, 1, 0) and d = (0, 0.6, 0.8) give ud =
    // 0.6, a remainder of (0, 0, 0.8) and the unit result (0, 0, 1). With d parallel to u the
    // result is zero, so the angle is pi / 2 and 0.5 is written.
    const Vector3 projected = Normalised({d.x - u.x * ud, d.y - u.y * ud, d.z - u.z * ud});
    const float sign = Dot(r, d) >= 0 ? 1.0f : 0.0f;
    inputProjectDir = projected;
    // Rounding can push the dot product just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(Dot(f, projected), -1.0f, 1.0f));

    if (hash_PrecomputeArccosine == 0 || hash_PrecomputeFaceSign == 0 || hash_HeadDirectionTransformPos == 0)
        ResolveIds();
    const auto& shared =
        currentRenderer ? currentRenderer->GetSharedMaterials() : std::vector<std::shared_ptr<Platform::Material>>{};
    // The slot must still hold the target; after a change of materialSlot or of the material in
    // it, the target is taken again.
    const bool inSlot = materialSlot >= 0 && materialSlot < static_cast<std::int32_t>(shared.size()) &&
                        shared[static_cast<std::size_t>(materialSlot)] == targetMaterial;
    if (!targetMaterial || !inSlot)
        ResetTargetMaterial();
    if (!targetMaterial)
        return;
    const auto head = headDirectionTransform->GetPosition();
    targetMaterial->SetVector("_HeadDirectionTransformPos", {head.x, head.y, head.z, 0});
    targetMaterial->SetFloat("_PrecomputeArccosine", angle / 3.14159265358979323846f);
    targetMaterial->SetFloat("_PrecomputeFaceSign", sign);
}

} // namespace ArtCode::TATools
