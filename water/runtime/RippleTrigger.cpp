/*
 * Tracks how long an object has stayed within one unit of an anchor position, reporting to
 * RippleSetting on each update and withdrawing on disable or destroy.
 */
#include "water/shared/RippleTrigger.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "water/data/RippleSetting.h"

namespace WaterSystem {
namespace {

float SquaredDistance(Platform::Vector3 a, Platform::Vector3 b) {
    const auto d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

// The limit is on the squared distance, so it equals 0.00001 units.
bool RippleTrigger::CheckSamePos() const {
    return SquaredDistance(GetTransform()->GetPosition(), m_lastPosition) < 1e-10f;
}

void RippleTrigger::OnEnable() {
    // An infinite anchor makes the first Update take the moved branch and store the real position.
    m_lastPosition = {kInf, kInf, kInf};
    m_waitingTime = 0;
}

void RippleTrigger::Update() {
    Data::RippleSetting::UpdateRippleTrigger(*this);
    const auto position = GetTransform()->GetPosition();
    // Slow drift adds up, as the anchor stays put: three steps of 0.4 reach 1.2 and reset the
    // wait.
    if (std::sqrt(SquaredDistance(position, m_lastPosition)) < 1) {
        m_waitingTime += Platform::Time::DeltaTime();
    } else {
        m_waitingTime = 0;
        m_lastPosition = position;
    }
}

void RippleTrigger::OnDisable() {
    Data::RippleSetting::ClearUpTrigger(*this);
}
void RippleTrigger::OnDestroy() {
    Data::RippleSetting::ClearUpTrigger(*this);
}

} // namespace WaterSystem
