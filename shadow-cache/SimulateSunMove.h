// shadow-cache/SimulateSunMove.h
//
// SimulateSunMove — turns the sun once about the vertical axis over one simulated day: for the cache's clock t
// the heading is 360 x clamp(t / duration, 0, 1) degrees, the elevation and roll kept; the first update past the
// day's end pushes SunDurationFinish (the owner then restarts its clock). Inactive it does nothing at all. Init
// refuses a day of 0 or less and a missing light, keeping what it held.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "shadow-cache/MemoryManager.h"

namespace ShadowCache {

class SimulateSunMove : public IRelease {
public:
    bool Init(float duration, const std::shared_ptr<Platform::Light>& dirLight);
    void Update(float timeElapsed);
    void SetSunLightForward(float timeElapsed);
    void Release() override { m_lightTransform.reset(); }

    bool IsActive() const { return m_isActive; }
    void SetIsActive(bool value) { m_isActive = value; }
    float Duration() const { return m_duration; }
    void SetDuration(float value) { m_duration = value; }

private:
    bool m_isActive = false;
    float m_duration = 0;
    std::shared_ptr<Platform::Transform> m_lightTransform;
};

} // namespace ShadowCache
