/*
 * Creates a flare batch's missing meshes and refills a given mesh with camera-facing squares, four
 * vertices per flare in list order.
 */
#include "platform/render/LensFlare.h"

#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace Platform {

void LensFlareBatch::SetUpMeshes() {
    for (auto& m : m_meshes)
        if (!m)
            m = std::make_shared<Mesh>("LensFlareBatch");
}

void LensFlareBatch::UpdateGeometry(const Camera& camera, Mesh& target) const {
    ++m_geometryUpdates;
    auto transform = camera.GetTransform();
    // Without a transform the squares face along the world axes.
    const Quaternion rotation = transform ? transform->GetRotation() : Quaternion::Identity();
    const Vector3 right = rotation * Vector3{1, 0, 0};
    const Vector3 up = rotation * Vector3{0, 1, 0};
    target.vertices.clear();
    target.vertices.reserve(flares.size() * 4);
    for (const auto& flare : flares) {
        // Half the side: a scale of 2 puts the corners 1 unit from the centre along `right` and
        // `up`.
        const float h = flare.occlusionScale * 0.5f;
        for (const auto& corner : {Vector2{-1, -1}, Vector2{1, -1}, Vector2{1, 1}, Vector2{-1, 1}})
            target.vertices.push_back(flare.positionWS + right * (corner.x * h) + up * (corner.y * h));
    }
}

} // namespace Platform
