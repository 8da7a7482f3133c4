/*
 * Rebuilds the light list from a scene search on every update, then writes one colour and one
 * position vector per slot to shader globals, through property ids that are cached across calls
 * and shared by all instances. LinearEyeDepth stands apart from the upload.
 */
#include "artcode/helpers/ForwardPlus.h"

#include <string>

#include "platform/engine/FindObjects.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace ArtCode::TATools {
namespace {

// Property ids of the slots, made once per slot.
int SlotId(std::vector<int>& ids, const char* prefix, std::size_t slot) {
    // Fills the list in order up to the slot, so ids[i] belongs to prefix + i.
    while (ids.size() <= slot)
        ids.push_back(Platform::Shader::PropertyToID(prefix + std::to_string(ids.size())));
    return ids[slot];
}

} // namespace

void ForwardPlus::Update() {
    static std::vector<int> colourIds, positionIds;
    lights.clear();
    for (auto& light : Platform::FindObjectsOfType<Platform::Light>(true)) {
        const auto object = light->GetSceneObject();
        if (!object || !object->GetScene().IsLoaded() || !object->ActiveInHierarchy() ||
            !object->GetTransform()->GetParent() || light->IsEnabled())
            continue;
        lights.push_back(std::move(light));
    }
    // Runs to the larger of the light count and kFixedSlots: 2 lights write slots 0 to 3, 6 lights
    // write 0 to 5.
    for (std::size_t i = 0; i < lights.size() || i < static_cast<std::size_t>(kFixedSlots); ++i) {
        const int colourId = SlotId(colourIds, "FP_Light", i);
        const int positionId = SlotId(positionIds, "FP_LightPos", i);
        const auto& light = i < lights.size() ? lights[i] : nullptr;
        if (!light) {
            Platform::ShaderGlobals::SetVector(colourId, {0, 0, 0, 1});
            Platform::ShaderGlobals::SetVector(positionId, {0, 0, 0, 0});
            continue;
        }
        const auto c = light->GetColor();
        const float k = light->Intensity();
        const auto p = light->GetTransform()->GetPosition();
        Platform::ShaderGlobals::SetVector(colourId, {c.r * k, c.g * k, c.b * k, c.a * k});
        Platform::ShaderGlobals::SetVector(positionId, {p.x, p.y, p.z, light->GetRange() * light->GetRange()});
    }
}

float ForwardPlus::LinearEyeDepth(float z) {
    const auto camera = Platform::Camera::Main();
    if (!camera)
        return z;
    const float n = camera->NearClipPlane();
    const float f = camera->FarClipPlane();
    // With n = 1 and f = 100, z = 1 gives 1 and z = 0 gives 100, so the near plane lies at z = 1
    // (reversed depth).
    return 1 / (1 / f + (1 / n - 1 / f) * z);
}

} // namespace ArtCode::TATools
