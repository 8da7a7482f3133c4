// platform/ui/UIBehaviour.h
//
// UIBehaviour — the base of the engine's UI components: a behaviour (with its rectangle-size and parent-change
// notices, platform/engine/Behaviour.h) that answers IsActive().
// Threads: main thread only.
#pragma once
#include "platform/engine/Behaviour.h"

namespace Platform {

class UIBehaviour : public Behaviour {
public:
    // Enabled, awoken and on an object active in the hierarchy.
    virtual bool IsActive() const { return IsActiveAndEnabled(); }
};

} // namespace Platform
