// water/shared/RippleTrigger.h
//
// RippleTrigger — marks an object that disturbs the water it touches: every frame it offers itself to every active
// ripple setting, and it counts how long it has stood within 1 world unit of its last recorded position (moving
// farther resets the count and records the new position). Disabling or destroying it takes it out of every
// technique's set of triggers.
// Threads: main thread only.
#pragma once
#include <limits>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace WaterSystem {

class RippleTrigger : public Platform::Behaviour {
public:
    float radius = 0;

    void AddWaitingTime(float seconds) { m_waitingTime += seconds; }
    void ClearWaitingTime() { m_waitingTime = 0; }
    float GetWaitingTime() const { return m_waitingTime; }
    bool CheckSamePos() const;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    Platform::Vector3 m_lastPosition{kInf, kInf, kInf};
    float m_waitingTime = 0;
};

} // namespace WaterSystem
