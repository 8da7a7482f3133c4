/*
 * Turns a running clock into a heading on the light transform stored by Init and announces the end
 * of the day through EventManager.
 */
#include "shadow-cache/SimulateSunMove.h"

#include <algorithm>

#include "shadow-cache/EventManager.h"

namespace ShadowCache {

bool SimulateSunMove::Init(float duration, const std::shared_ptr<Platform::Light>& dirLight) {
    if (duration <= 0 || !dirLight)
        return false;
    m_duration = duration;
    m_lightTransform = dirLight->GetTransform();
    return true;
}

void SimulateSunMove::Update(float timeElapsed) {
    if (!m_isActive)
        return;
    SetSunLightForward(timeElapsed);
    if (timeElapsed > m_duration)
        EventManager::Instance().PushEvent(EEventType::SunDurationFinish);
}

void SimulateSunMove::SetSunLightForward(float timeElapsed) {
    if (m_duration <= 0 || !m_lightTransform)
        return;
    // With a duration of 60, a clock of 15 gives t = 0.25 and a heading of 90 degrees.
    float t = std::clamp(timeElapsed / m_duration, 0.0f, 1.0f);
    Platform::Vector3 angles = m_lightTransform->GetLocalEulerAngles();
    m_lightTransform->SetLocalEulerAngles({angles.x, 360.0f * t, angles.z});
}

} // namespace ShadowCache
