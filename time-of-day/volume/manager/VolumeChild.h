// time-of-day/volume/manager/VolumeChild.h
//
// VolumeChild — a trigger zone of a zone volume: a box on a child object of the volume's object. It reports the
// first collider that enters (and passes the tag filter) to its volume and the leave of a passing collider, and
// gives the distance factor of the collider inside: just above 0 at the zone's edge, rising to just above 1 at
// the volume's LerpDistance inside, measured to the two edges at the nearest corner. The zone's corners follow
// only the object's turn about the vertical axis (other rotation is ignored) and the box size times the object's
// scale; the box's centre offset is not used.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Physics.h"

namespace Elvora {

class WeatherVolume;

enum class ColliderState : std::int32_t { None = 0, BoxCollider = 1, Others = 2 };

class VolumeChild : public Platform::Behaviour, public Platform::PhysicsReceiver {
public:
    static constexpr const char* kEnterLog = "Enter Volume:";
    static constexpr const char* kExitLog = "Exit Volume:";

    std::array<Platform::Vector2, 4> _quadVertex{};
    std::shared_ptr<WeatherVolume> _weatherVolume;
    std::shared_ptr<Platform::Transform> _colliderTrans;
    bool _activeFlag = false;
    static constexpr std::array<Platform::Vector4, 4> _primalVertex = {
        Platform::Vector4{0.5f, 0, 0.5f, 1}, Platform::Vector4{0.5f, 0, -0.5f, 1},
        Platform::Vector4{-0.5f, 0, -0.5f, 1}, Platform::Vector4{-0.5f, 0, 0.5f, 1}};

    ColliderState GetColliderState();
    void UpdatePosition();
    float CheckLerpDistance() const;

    void OnEnable() override;
    void OnTriggerEnter(const std::shared_ptr<Platform::Collider>& other) override;
    void OnTriggerExit(const std::shared_ptr<Platform::Collider>& other) override;

private:
    std::shared_ptr<Platform::Collider> Collider();
    std::shared_ptr<Platform::Collider> _collider;
};

} // namespace Elvora
