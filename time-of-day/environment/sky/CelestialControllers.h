// time-of-day/environment/sky/CelestialControllers.h
//
// Sun, moon and stars. SunController and MoonController each read their own component and the environment
// component: the environment's day/night level decides which of the two owns the scene's main light (the sun at
// levels up to 0.5, the moon above), and the owner alone sets the light's intensity, colour and rotation and the
// role main-light globals. Both always write their disk direction and matrix (global) and their disk values
// (skybox material, captured at Init; "_SunLightColor" / "_MoonLightColor" global), change-only with one cache per
// name. StarController writes density and intensity to the skybox material with "_STAR_ON" on while active.
// End switches the disk (or star) keyword off and writes 0 through the caches, so the next Apply writes again.
// The role globals are shared by the two bodies: a controller taking the main light over writes them again even
// when its own caches already hold the values (the other body changed them meanwhile).
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/render/Material.h"
#include "time-of-day/environment/ComponentControllerBase.h"
#include "time-of-day/environment/ComponentControllerUtility.h"

namespace Elvora {

class EnvironmentComponent;

// The shape the sun and moon components share; `moon` picks the moon's reset values.
class CelestialBodyComponent : public VolumeComponent {
public:
    FloatParameter mainLightIntensity{1, true};
    ColorParameter mainLightColor{Platform::Color::White(), true};
    QuaternionParameter mainLightDirection{Platform::Quaternion::Identity(), true};
    FloatParameter roleMainLightIntensity{1, true};
    ColorParameter roleMainLightColor{Platform::Color::White(), true};

protected:
    void ResetLight();
};

class SunComponent : public CelestialBodyComponent {
public:
    SunComponent() { SetDisplayName("SunComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::SunComponent); }
    void ResetToDefault() override;

    BoolParameter enableSunDisk{false, true};
    QuaternionParameter sunDiskDirection{Platform::Quaternion::Identity(), true};
    TextureParameter sunTex{nullptr, true};
    ColorParameter sunColor{Platform::Color::White(), true};
    FloatParameter sunSize{0.04f, true};
    FloatParameter sunDiskIntensity{1, true};
    ColorParameter sunLightColor{Platform::Color::White(), true};
    FloatParameter sunLightIntensity{0.3f, true};
    FloatParameter sunLightAttenuationFactor{0.2f, true};
};

class MoonComponent : public CelestialBodyComponent {
public:
    static constexpr Platform::Color defaultMoonColor{1, 1, 1, 1};
    MoonComponent() { SetDisplayName("MoonComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::MoonComponent); }
    void ResetToDefault() override;

    BoolParameter enableMoonDisk{false, true};
    QuaternionParameter moonDiskDirection{Platform::Quaternion::Identity(), true};
    TextureParameter moonTex{nullptr, true};
    ColorParameter moonColor{defaultMoonColor, true};
    FloatParameter moonSize{0.04f, true};
    FloatParameter moonDiskIntensity{1, true};
    ColorParameter moonLightColor{Platform::Color::White(), true};
    FloatParameter moonLightIntensity{0.3f, true};
    FloatParameter moonLightAttenuationFactor{0.2f, true};
};

class StarComponent : public VolumeComponent {
public:
    StarComponent() { SetDisplayName("StarComponent"); }
    int EnumIndex() const override { return static_cast<int>(ComponentEnum::StarComponent); }
    void ResetToDefault() override {
        starDensity.SetValue(0);
        starIntensity.SetValue(0);
    }
    FloatParameter starDensity{0, true};
    FloatParameter starIntensity{0, true};
};

// What the sun and moon controllers share: the names of one body, its caches and the common steps.
class CelestialController : public ComponentControllerBase {
public:
    static constexpr const char* kNoSkybox = "SkyboxMat is null";
    static constexpr const char* kNoEnvironment = "EnvironmentComponent is null";
    std::shared_ptr<Platform::Material> skyboxMat;

    struct Names {
        const char* noComponent;
        const char* diskKeyword;
        const char* dir;
        const char* matrix;
        const char* size;
        const char* tex;
        const char* color;
        const char* diskIntensity;
        const char* lightColor;
        const char* lightIntensity;
        const char* attenuation;
    };
    // The values of one application, read from the body's component.
    struct Body {
        const CelestialBodyComponent* light;
        bool diskOn;
        Platform::Quaternion diskDirection;
        const std::shared_ptr<Platform::Texture>* tex; // the component's own, not a copy
        Platform::Color color;
        float size, diskIntensity;
        Platform::Color lightColor;
        float lightIntensity, attenuation;
    };

    void Begin() override {}
    void End() override;

protected:
    explicit CelestialController(const Names& names);
    void Run(const std::vector<std::shared_ptr<VolumeComponent>>& components, bool sun);
    virtual bool Read(const VolumeComponent& component, Body& body) const = 0;
    virtual void WriteDirection(int id, Platform::Vector3 towards) = 0;

    struct Ids {
        int roleColor, roleIntensity, dir, matrix, size, tex, color, diskIntensity, lightColor, lightIntensity,
            attenuation;
    };
    const Names& names;
    Ids ids;
    std::string _diskKeyword; // made once: the material's keyword calls take strings
    ComponentControllerUtility::InverseRotationCache _diskMatrix;
    bool _ownsMainLight = false;
    Platform::Color _cachedRoleMainLightColor{0, 0, 0, 0};
    float _cachedRoleMainLightIntensity = 0;
    Platform::Vector4 _cachedDiskPos4{};
    Platform::Vector3 _cachedDiskPos3{};
    Platform::Matrix4x4 _cachedMatrix = Platform::Matrix4x4::Zero();
    float _cachedSize = 0, _cachedDiskIntensity = 0, _cachedLightIntensity = 0, _cachedAttenuation = 0;
    std::shared_ptr<Platform::Texture> _cachedTex;
    Platform::Color _cachedColor{0, 0, 0, 0}, _cachedLightColor{0, 0, 0, 0};
};

class SunController : public CelestialController {
public:
    static constexpr const char* kNoComponent = "SunComponent is null";
    SunController();
    void Init() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override { Run(components, true); }
    // The role main-light values straight onto every material, uncached.
    static void ApplySpecialMaterials(const SunComponent& sun,
                                      const std::vector<std::shared_ptr<Platform::Material>>& materials);

private:
    bool Read(const VolumeComponent& component, Body& body) const override;
    void WriteDirection(int id, Platform::Vector3 towards) override;
};

class MoonController : public CelestialController {
public:
    static constexpr const char* kNoComponent = "MoonComponent is null";
    MoonController();
    void Init() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override { Run(components, false); }

private:
    bool Read(const VolumeComponent& component, Body& body) const override;
    void WriteDirection(int id, Platform::Vector3 towards) override;
};

class StarController : public ComponentControllerBase {
public:
    static constexpr const char* kNoComponent = "StarComponent is null";
    static constexpr const char* kKeyword = "_STAR_ON";
    void Init() override;
    void Begin() override;
    void End() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    std::shared_ptr<Platform::Material> skyboxMat;

private:
    float _cachedStarDensity = 0, _cachedStarIntensity = 0;
};

} // namespace Elvora
