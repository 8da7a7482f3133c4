/*
 * Copies the platform clock into two relaxed atomics, narrowing the time since start to float.
 */
#include "engine/core/Time.h"

#include "platform/engine/Time.h"

namespace ElvoraEngine {

void Time::Update() {
    time.store(static_cast<float>(Platform::Time::TimeSinceStart()), std::memory_order_relaxed);
    deltatime.store(Platform::Time::DeltaTime(), std::memory_order_relaxed);
}

} // namespace ElvoraEngine
