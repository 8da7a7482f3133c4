/*
 * Derives the light's direction from its transform on each call, so nothing cached can go stale.
 */
#include "platform/render/DirectionalLight.h"

#include "platform/engine/Transform.h"

namespace Platform {

Vector3 DirectionalLight::Forward() const {
    const auto transform = GetTransform();
    return transform ? transform->GetRotation() * Vector3{0, 0, 1} : Vector3::Zero();
}

} // namespace Platform
