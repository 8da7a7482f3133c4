// platform/render/RenderSettings.h
//
// RenderSettings — the scene's environment settings as a baked scene restores them: skybox, sun, the shadow colour
// of subtractive lighting, ambient light (mode, intensity, sky, equator and ground colours), the default reflection
// (mode, resolution, custom cube, intensity, bounces), fog (on, colour, mode, density, linear start and end) and the
// halo and flare values, and the ambient probe (the scene's ambient light as spherical harmonics). Headless nothing is
// drawn with them; they are what rendering code reads. Fresh values are the engine's defaults (reset with the
// process). The single-field setters count the changes they make (ChangeCount), so a test tells a rewrite of the same
// value from a change.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/render/SphericalHarmonicsL2.h"

namespace Platform {

class Light;
class Material;

// The engine's numbers.
enum class AmbientMode : int { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };
enum class DefaultReflectionMode : int { Skybox = 0, Custom = 1 };
enum class FogMode : int { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
    struct Values {
        std::shared_ptr<Material> skybox;
        std::shared_ptr<Light> sun;
        Color subtractiveShadowColor{0.42f, 0.478f, 0.627f, 1};
        AmbientMode ambientMode = AmbientMode::Skybox;
        float ambientIntensity = 1;
        SphericalHarmonicsL2 ambientProbe;
        Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
        Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
        Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
        DefaultReflectionMode defaultReflectionMode = DefaultReflectionMode::Skybox;
        int defaultReflectionResolution = 128;
        std::shared_ptr<Object> customReflection;
        float reflectionIntensity = 1;
        int reflectionBounces = 1;
        bool fog = false;
        Color fogColor{0.5f, 0.5f, 0.5f, 1};
        FogMode fogMode = FogMode::ExponentialSquared;
        float fogDensity = 0.01f;
        float fogStartDistance = 0;
        float fogEndDistance = 300;
        float haloStrength = 0.5f;
        float flareStrength = 1;
        float flareFadeSpeed = 3;
    };

    static const Values& Current();
    static void Set(Values values);
    // The skybox alone, as the environment's lighting writes it.
    static std::shared_ptr<Material> Skybox() { return Current().skybox; }
    static void SetSkybox(std::shared_ptr<Material> material);
    // The custom reflection cubemap alone, as materials read it.
    static std::shared_ptr<Object> CustomReflection() { return Current().customReflection; }
    static void SetCustomReflection(std::shared_ptr<Object> cubemap);
    static void SetAmbientMode(AmbientMode mode);
    static void SetAmbientSkyColor(Color color);
    static void SetAmbientEquatorColor(Color color);
    static void SetAmbientGroundColor(Color color);
    static void SetAmbientProbe(const SphericalHarmonicsL2& probe);
    static void SetDefaultReflectionMode(DefaultReflectionMode mode);
    static void SetReflectionIntensity(float intensity);
    // Changes made by the single-field setters since the process reset (a setter given the current value adds none).
    static int ChangeCount();
};

} // namespace Platform
