/*
 * Turns the trigger events of a box into entries and exits of the weather volume on the parent
 * object, and measures how deep the entered collider sits. OnEnable finds that volume and projects
 * the box onto the x-z plane as four corners. A passing enter stores the collider's transform,
 * which CheckLerpDistance reads against those corners when the volume asks for a distance weight.
 * _activeFlag pairs entries with exits, so the volume sees one entry at a time from this zone.
 */
#include "time-of-day/volume/manager/VolumeChild.h"

#include <cmath>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/volume/manager/WeatherVolume.h"

namespace Elvora {

namespace {
// An empty tag lets any collider through, even a null one; otherwise a missing collider or scene
// object fails.
bool PassesTag(const std::shared_ptr<Platform::Collider>& other) {
    const std::string tag = GlobalSettings::COLLIDER_TAG;
    if (tag.empty())
        return true;
    auto object = other ? other->GetSceneObject() : nullptr;
    return object && object->GetTag() == tag;
}
std::string VolumeName(const std::shared_ptr<WeatherVolume>& volume) {
    auto object = volume ? volume->GetSceneObject() : nullptr;
    return object ? object->GetName() : "";
}
} // namespace

std::shared_ptr<Platform::Collider> VolumeChild::Collider() {
    if (!_collider)
        _collider = GetComponent<Platform::Collider>();
    return _collider;
}

ColliderState VolumeChild::GetColliderState() {
    auto collider = Collider();
    if (!collider)
        return ColliderState::None;
    return std::dynamic_pointer_cast<Platform::BoxCollider>(collider) ? ColliderState::BoxCollider
                                                                      : ColliderState::Others;
}

void VolumeChild::UpdatePosition() {
    auto box = std::dynamic_pointer_cast<Platform::BoxCollider>(Collider());
    if (!box)
        return;
    box->isTrigger = true;
    auto transform = GetTransform();
    const Platform::Quaternion q = transform->GetRotation();
    // The turn about the vertical axis of a z-x-y rotation.
    float yaw = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) * 57.2957795f;
    yaw = std::fmod(yaw + 360.0f, 360.0f);
    const Platform::Matrix4x4 m =
        Platform::Matrix4x4::TRS(transform->GetPosition(), Platform::Quaternion::AngleAxis(yaw, {0, 1, 0}),
                                 Platform::Vector3::Scale(box->size, transform->GetLocalScale()));
    // The corners run around the rectangle, so index +1 and +3 modulo 4 are the two neighbours
    // that CheckLerpDistance relies on. With size 4 by 6, no turn, scale 1 and centre (10, 20),
    // corner 0 lands at (12, 23).
    for (int i = 0; i < 4; ++i) {
        const auto& v = _primalVertex[i];
        const float x = m.At(0, 0) * v.x + m.At(0, 1) * v.y + m.At(0, 2) * v.z + m.At(0, 3) * v.w;
        const float z = m.At(2, 0) * v.x + m.At(2, 1) * v.y + m.At(2, 2) * v.z + m.At(2, 3) * v.w;
        _quadVertex[i] = {x, z};
    }
}

float VolumeChild::CheckLerpDistance() const {
    if (!_colliderTrans)
        return 0;
    const Platform::Vector3 world = _colliderTrans->GetPosition();
    const Platform::Vector2 p{world.x, world.z};
    int nearest = 0;
    float best = 0;
    for (int i = 0; i < 4; ++i) {
        const float dx = p.x - _quadVertex[i].x, dy = p.y - _quadVertex[i].y;
        const float d = dx * dx + dy * dy;
        if (i == 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    const Platform::Vector2 v = _quadVertex[nearest];
    auto unit = [&](const Platform::Vector2& to) {
        Platform::Vector2 e{to.x - v.x, to.y - v.y};
        const float length = std::sqrt(e.x * e.x + e.y * e.y);
        // A zero-length edge gives a zero vector instead of a division by zero.
        return length < 1e-5f ? Platform::Vector2{0, 0} : Platform::Vector2{e.x / length, e.y / length};
    };
    const Platform::Vector2 e1 = unit(_quadVertex[(nearest + 1) % 4]);
    const Platform::Vector2 e2 = unit(_quadVertex[(nearest + 3) % 4]);
    // With unit edges the cross products are signed distances to the two edge lines, and a point
    // inside gives them opposite signs. For a 4 by 4 box around the origin and p (1.5, 1), the
    // corner is (2, 2), c1 is 0.5 and c2 is -1; a LerpDistance of 2 then returns 0.2501.
    const float c1 = (p.x - v.x) * e1.y - (p.y - v.y) * e1.x;
    const float c2 = (p.x - v.x) * e2.y - (p.y - v.y) * e2.x;
    if (c1 * c2 > 0)
        return 0;
    const float lerpDistance = _weatherVolume ? _weatherVolume->LerpDistance : -1;
    if (lerpDistance <= 0)
        return 1;
    const float r = std::min(std::fabs(c1), std::fabs(c2)) / lerpDistance;
    return r < 0 ? 0.0001f : std::min(r, 1.0f) + 0.0001f;
}

void VolumeChild::OnEnable() {
    auto parent = GetTransform()->GetParent();
    auto parentObject = parent ? parent->GetSceneObject() : nullptr;
    _weatherVolume = parentObject ? parentObject->GetComponent<WeatherVolume>() : nullptr;
    // The corners are taken from the pose at this moment; a zone that moves later needs another
    // UpdatePosition call.
    if (GetColliderState() == ColliderState::BoxCollider)
        UpdatePosition();
}

void VolumeChild::OnTriggerEnter(const std::shared_ptr<Platform::Collider>& other) {
    if (!_weatherVolume || _activeFlag || !PassesTag(other))
        return;
    Platform::Log::Info(kEnterLog + VolumeName(_weatherVolume));
    _colliderTrans = other ? other->GetTransform() : nullptr;
    _weatherVolume->EnterVolume(this);
    _activeFlag = true;
}

void VolumeChild::OnTriggerExit(const std::shared_ptr<Platform::Collider>& other) {
    if (!PassesTag(other))
        return;
    Platform::Log::Info(kExitLog + VolumeName(_weatherVolume));
    if (!_weatherVolume || !_activeFlag)
        return;
    _colliderTrans.reset();
    _weatherVolume->ExitVolume(this);
    _activeFlag = false;
}

} // namespace Elvora
