/*
 * Compares the frame time with one trigger time, where a huge value means disarmed, so no separate
 * armed flag is needed.
 */
#include "framework/core/kernel/Timer.h"

#include "platform/engine/Time.h"

namespace Vorex::Core {

void Timer::Start(float triggleTime) {
    m_interval = triggleTime;
    m_nextTriggerTime = Platform::Time::TimeSinceStart() + triggleTime;
}

void Timer::Stop() {
    m_nextTriggerTime = kDisarmed;
    m_releaseAfterStop = false;
    m_loop = false;
}

bool Timer::Update() {
    const double now = Platform::Time::TimeSinceStart(); // the same value throughout a frame
    if (now >= m_nextTriggerTime) {
        // Set before the callback runs, so a Start or Stop made inside the callback wins. With
        // interval 2 and a firing at 10.3, the next trigger is 12.3.
        m_nextTriggerTime = m_loop ? now + m_interval : kDisarmed;
        if (m_callback) {
            m_callback();
            // Read after the callback, so a Stop inside it clears the flag and the timer stays
            // listed.
            return m_releaseAfterStop;
        }
        return false;
    }
    if (m_callbackWithTime)
        m_callbackWithTime(static_cast<float>(now - m_nextTriggerTime));
    return false;
}

} // namespace Vorex::Core
