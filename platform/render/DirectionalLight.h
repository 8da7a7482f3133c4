// platform/render/DirectionalLight.h
//
// DirectionalLight — a sun-like light component: it shines along its scene object's forward axis (the
// transform's rotation applied to +Z), with a shadow mode, a culling mask (the layers it lights) and a shadow
// strength in 0..1. Headless nothing is lit; the values are what rendering code reads and writes.
// Threads: main thread only.
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Platform {

enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class DirectionalLight : public Component {
public:
    // The direction the light shines in, world space; zero without a scene object.
    Vector3 Forward() const;

    LightShadows GetShadows() const { return m_shadows; }
    void SetShadows(LightShadows value) { m_shadows = value; }
    // All layers (-1) unless set.
    int GetCullingMask() const { return m_cullingMask; }
    void SetCullingMask(int value) { m_cullingMask = value; }
    float GetShadowStrength() const { return m_shadowStrength; }
    // Clamped to 0..1, as the engine keeps it.
    void SetShadowStrength(float value) { m_shadowStrength = value < 0 ? 0 : (value > 1 ? 1 : value); }

private:
    LightShadows m_shadows = LightShadows::Soft;
    int m_cullingMask = -1;
    float m_shadowStrength = 1;
};

} // namespace Platform
