/*
 * Turns a change of the enabled flag into OnEnable and OnDisable calls, kept in pairs by
 * m_enableDelivered, and answers whether a behaviour is currently active.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {

Behaviour::Behaviour(const Behaviour& other) : Component(other), m_enabled(other.m_enabled) {}

void Behaviour::SetEnabled(bool enabled) {
    RequireMainThread("Behaviour::SetEnabled");
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    auto owner = GetSceneObject();
    if (!owner || IsDestroyed() || detail::Access::Destroying(*this))
        return;
    if (enabled && m_awoken && !m_enableDelivered && owner->ActiveInHierarchy()) {
        // Set before the callback runs, so an OnEnable that itself calls SetEnabled(false) already
        // finds the flag true and gets its OnDisable.
        m_enableDelivered = true;
        detail::Guarded([this] { OnEnable(); });
    } else if (!enabled && m_enableDelivered) {
        m_enableDelivered = false;
        detail::Guarded([this] { OnDisable(); });
    }
}

bool Behaviour::IsActiveAndEnabled() const {
    if (!m_enabled || !m_awoken || IsDestroyed())
        return false;
    auto owner = GetSceneObject();
    return owner && owner->ActiveInHierarchy();
}

} // namespace Platform
