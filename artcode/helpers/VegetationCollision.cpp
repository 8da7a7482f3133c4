/*
 * Turns one object's speed into grass-bending values for shader globals. Step is the whole cycle:
 * measure the velocity, derive the targets, ease the current values towards them, upload. It calls
 * Initialize itself, so it does not depend on Start having run, and it uploads nothing while there
 * is no transform.
 */
#include "artcode/helpers/VegetationCollision.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace ArtCode::TATools {
namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void VegetationCollision::Initialize() {
    if (!m_transform) {
        // Starting from the real position keeps the first step from taking the distance to the
        // origin as movement.
        m_transform = GetTransform();
        if (m_transform)
            lastPosition = m_transform->GetPosition();
    }
    if (!vegetationCollisionConfig)
        vegetationCollisionConfig = std::make_shared<VegetationCollisionConfig>();
}

void VegetationCollision::Update() {
    Step(Platform::Time::DeltaTime());
}

void VegetationCollision::Step(float dt) {
    static const int posId = Platform::Shader::PropertyToID("_GlobalGrassCollisionPos");
    static const int radiusId = Platform::Shader::PropertyToID("_GlobalGrassCollisionRadius");
    static const int intensityId = Platform::Shader::PropertyToID("_GlobalGrassCollisionIntensity");
    Initialize();
    if (!m_transform)
        return;
    const auto& config = *vegetationCollisionConfig;
    const auto position = m_transform->GetPosition();
    if (dt > 0) {
        moveDirection = {(position.x - lastPosition.x) / dt, (position.y - lastPosition.y) / dt,
                         (position.z - lastPosition.z) / dt};
    }
    lastPosition = position;
    const float speed = std::sqrt(moveDirection.x * moveDirection.x + moveDirection.y * moveDirection.y +
                                  moveDirection.z * moveDirection.z);
    const float threshold = config.collisionRunThreshold;
    // At speed 0.5 with threshold 1, t is 0.5 and the default radius target is 0.7 + 0.5 x 0.5 =
    // 0.95. A threshold of zero cannot be divided by, so for zero or less any movement counts as
    // full running.
    const float t = threshold > 0 ? Clamp01(std::min(speed, threshold) / threshold) : (speed > 0 ? 1.0f : 0.0f);
    targetRadius = config.collisionRadiusIdle + (config.collisionRadiusRun - config.collisionRadiusIdle) * t;
    targetIntensity =
        config.collisionIntensityIdle + (config.collisionIntensityRun - config.collisionIntensityIdle) * t;
    // Clamped so that a long frame lands on the target instead of overshooting: react speed 10
    // with dt 0.2 gives 1, not 2.
    const float react = Clamp01(config.collisionReactSpeed * dt);
    currentRadius += (targetRadius - currentRadius) * react;
    currentIntensity += (targetIntensity - currentIntensity) * react;
    Platform::ShaderGlobals::SetVector(posId, {position.x, position.y, position.z, 0});
    Platform::ShaderGlobals::SetFloat(radiusId, currentRadius);
    Platform::ShaderGlobals::SetFloat(intensityId, currentIntensity);
}

} // namespace ArtCode::TATools
