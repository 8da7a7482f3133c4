// platform/render/Light.h
//
// Light — a light component as rendering code asks for it: its kind (directional, point, spot), its intensity and
// colour (white unless set),
// the camera attached to its scene object (the camera a shadow pass renders from; none when the object has no
// enabled camera), the direction it shines in (its scene object's forward axis: the transform's rotation applied
// to +Z), a shadow mode, a culling mask (the layers it lights), a shadow strength in 0..1 and its baking output.
// AllLights lists the enabled lights in the order they were enabled; FirstDirectional is the first enabled
// directional one, or none.
// Headless nothing is lit; the values are what rendering code reads and writes.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {

class Camera;

enum class LightType : int { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
// How a light was baked, with the engine's numbers.
enum class LightmapBakeType : int { Realtime = 4, Baked = 2, Mixed = 1 };
enum class MixedLightingMode : int { IndirectOnly = 0, Shadowmask = 2, Subtractive = 1 };

// A light's baking state as a bake left it (restored when a baked scene loads).
struct LightBakingOutput {
    int probeOcclusionLightIndex = -1;
    int occlusionMaskChannel = -1;
    LightmapBakeType lightmapBakeType = LightmapBakeType::Realtime;
    MixedLightingMode mixedLightingMode = MixedLightingMode::IndirectOnly;
    bool isBaked = false;
};

class Light : public Behaviour {
public:
    static std::vector<std::shared_ptr<Light>> AllLights();
    static std::shared_ptr<Light> FirstDirectional();

    LightType GetType() const { return m_type; }
    void SetType(LightType type) { m_type = type; }
    float Intensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    // The light's colour (white unless set); what it adds is the colour times the intensity.
    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }
    // The enabled camera on this light's scene object, or none.
    std::shared_ptr<Camera> AttachedCamera() const;
    // The direction the light shines in, world space; zero without a scene object.
    Vector3 Forward() const;

    LightShadows GetShadows() const { return m_shadows; }
    void SetShadows(LightShadows value) { m_shadows = value; }
    // All layers (-1) unless set.
    int GetCullingMask() const { return m_cullingMask; }
    void SetCullingMask(int value) { m_cullingMask = value; }
    // A spot light's cone angle in degrees (30 unless set) and the reach of spot and point lights (10 unless set).
    float GetSpotAngle() const { return m_spotAngle; }
    void SetSpotAngle(float degrees) { m_spotAngle = degrees; }
    float GetRange() const { return m_range; }
    void SetRange(float value) { m_range = value; }
    float GetShadowStrength() const { return m_shadowStrength; }
    // Clamped to 0..1, as the engine keeps it.
    void SetShadowStrength(float value) { m_shadowStrength = value < 0 ? 0 : (value > 1 ? 1 : value); }

    const LightBakingOutput& GetBakingOutput() const { return m_bakingOutput; }
    void SetBakingOutput(const LightBakingOutput& value) { m_bakingOutput = value; }

    void OnEnable() override;
    void OnDisable() override;

private:
    LightType m_type = LightType::Directional;
    float m_intensity = 1;
    Color m_color = Color::White();
    LightShadows m_shadows = LightShadows::Soft;
    int m_cullingMask = -1;
    float m_shadowStrength = 1;
    LightBakingOutput m_bakingOutput;
    float m_spotAngle = 30;
    float m_range = 10;
};

} // namespace Platform
