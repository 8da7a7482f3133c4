// platform/engine/SettingsAsset.h
//
// SettingsAsset — a data asset the engine enables when it takes it into use (a settings asset of the project) and
// disables when it lets it go. Enable and Disable are the engine's (and a test's) calls; each notice reaches the
// asset once per change: enabling an enabled asset, or disabling a disabled one, does nothing.
// Threads: main thread only.
#pragma once
#include "platform/engine/Object.h"

namespace Platform {

class SettingsAsset : public ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;

    bool IsEnabled() const { return m_enabled; }
    void Enable() {
        if (m_enabled)
            return;
        m_enabled = true;
        OnEnable();
    }
    void Disable() {
        if (!m_enabled)
            return;
        m_enabled = false;
        OnDisable();
    }

protected:
    virtual void OnEnable() {}
    virtual void OnDisable() {}

private:
    bool m_enabled = false;
};

} // namespace Platform
