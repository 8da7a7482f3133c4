// artcode/helpers/VegetationCollision.h
//
// VegetationCollision — bends the grass around one moving object: each frame its velocity (kept in moveDirection)
// picks a target radius and intensity between the idle and the running values of its config (running from
// collisionRunThreshold units per second), the current values move towards them by collisionReactSpeed x dt, and
// the globals "_GlobalGrassCollisionPos", "_GlobalGrassCollisionRadius" and "_GlobalGrassCollisionIntensity" take
// the position and the current values. A frame without time (paused, dt 0) keeps the last velocity rather than
// dividing by zero. The last instance to run wins.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/json/JsonFields.h"

namespace Platform {
class Transform;
}

namespace ArtCode::TATools {

struct VegetationCollisionConfig {
    float collisionRadiusIdle = 0.7f;
    float collisionIntensityIdle = 1;
    float collisionRadiusRun = 1.2f;
    float collisionIntensityRun = 1.5f;
    float collisionRunThreshold = 1;
    float collisionReactSpeed = 10;

    static constexpr auto Fields() {
        using C = VegetationCollisionConfig;
        return std::make_tuple(
            PLATFORM_JSON_FIELD(C, collisionRadiusIdle), PLATFORM_JSON_FIELD(C, collisionIntensityIdle),
            PLATFORM_JSON_FIELD(C, collisionRadiusRun), PLATFORM_JSON_FIELD(C, collisionIntensityRun),
            PLATFORM_JSON_FIELD(C, collisionRunThreshold), PLATFORM_JSON_FIELD(C, collisionReactSpeed));
    }
};

class VegetationCollision : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Transform> m_transform;
    Platform::Vector3 lastPosition{};
    std::shared_ptr<VegetationCollisionConfig> vegetationCollisionConfig;
    float currentRadius = 0;
    float currentIntensity = 0;
    float targetRadius = 0;
    float targetIntensity = 0;
    Platform::Vector3 moveDirection{};

    void Initialize();
    void Start() override { Initialize(); }
    void Update() override;
    // One frame of `dt` seconds (Update passes the frame's time step).
    void Step(float dt);
};

} // namespace ArtCode::TATools
