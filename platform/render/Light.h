// platform/render/Light.h
//
// Light — a light component as rendering code asks for it: its kind (directional, point, spot), its intensity and
// the camera attached to its scene object (the camera a shadow pass renders from; none when the object has no
// enabled camera). AllLights lists the enabled lights in the order they were enabled; FirstDirectional is the
// first enabled directional one, or none.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {

class Camera;

enum class LightType : int { Spot = 0, Directional = 1, Point = 2 };

class Light : public Behaviour {
public:
    static std::vector<std::shared_ptr<Light>> AllLights();
    static std::shared_ptr<Light> FirstDirectional();

    LightType GetType() const { return m_type; }
    void SetType(LightType type) { m_type = type; }
    float Intensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    // The enabled camera on this light's scene object, or none.
    std::shared_ptr<Camera> AttachedCamera() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    LightType m_type = LightType::Directional;
    float m_intensity = 1;
};

} // namespace Platform
