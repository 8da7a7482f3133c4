// platform/ui/UIParticle.h
//
// UIParticle — the UI-particle component that shows particle systems inside a canvas, as the UI layer touches
// it: its 3D scale and its play call (counted). Nothing is drawn headless.
// Threads: main thread only.
#pragma once
#include "platform/engine/Math.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {

class UIParticle : public UIBehaviour {
public:
    Vector3 Scale3D() const { return m_scale3D; }
    void SetScale3D(Vector3 scale) { m_scale3D = scale; }
    // Plays the particle systems it shows.
    void Play() { ++m_playCount; }
    int PlayCount() const { return m_playCount; }

private:
    Vector3 m_scale3D = Vector3::One();
    int m_playCount = 0;
};

} // namespace Platform
