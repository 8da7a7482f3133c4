// platform/engine/Behaviour.h
//
// Behaviour — a component with engine callbacks. Order, as the engine calls them:
//  - Awake once, when the behaviour is on an object active in the hierarchy (at AddComponent, or when the
//    object first becomes active), even if the behaviour is disabled; then OnEnable if it is enabled.
//  - Start once, before its first FixedUpdate or Update. A behaviour added before the Update phase's start
//    pass of a frame (between frames, in a system, FixedUpdate or another Start) starts and updates in that
//    frame; one added during the Update pass starts and updates in the next frame.
//  - FixedUpdate per fixed step, Update in the Update phase, LateUpdate in the PreLateUpdate phase, only
//    while active and enabled and once started.
//  - OnDisable when disabled or its object leaves the active hierarchy (only after an OnEnable).
//  - OnDestroy when destroyed, after OnDisable, if it had been awoken.
//  - OnApplicationFocus/Pause/Quit on every live behaviour whose object is active (enabled or not).
// A throwing callback is logged at exception level; the engine goes on with the next behaviour.
// Threads: main thread only.
#pragma once
#include "platform/engine/Component.h"

namespace Platform {

class Behaviour : public Component {
public:
    Behaviour() = default;
    // Keeps the enabled flag; the copy has not been awoken, enabled or started.
    Behaviour(const Behaviour& other);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // While active and enabled: after the transform of its object (or of an ancestor) got a new parent.
    virtual void OnTransformParentChanged() {}
    // While active and enabled: after the rectangle of its object changed size (platform/ui/RectTransform.h).
    virtual void OnRectTransformDimensionsChange() {}

    // Calls OnEnable/OnDisable at once when the object is active in the hierarchy.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // Enabled, awoken, not destroyed and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return m_started; }

private:
    friend struct detail::Access;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enableDelivered = false; // OnEnable called, OnDisable not yet
    bool m_started = false;
};

} // namespace Platform
