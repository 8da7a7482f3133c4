// time-of-day/weather/PrecipitationControllers.h
//
// The controllers of rain, snow, falling ash and fallen leaves: each turns the first component it is handed into
// its particle objects (fetched from its record and activated), material values and shader globals, all through
// the change-only writers. Nothing happens while its record is absent (reading it starts its load, so a rain
// after an ended one plays again) or, for the leaves, while their material is unknown; a first component of the
// wrong class logs the controller's fixed line and changes nothing.
// Rain also renders the ripple normal texture (a 512 x 512 target taken once and kept), publishes it as
// "_RippleTexture" when redrawn, and drives the splash data of RainFeature: count = truncate(p x 1024) - 1 for a
// pushed progress p above 0.2 (1023 at full rain), else 0. Rain Begin switches "_RAINMODE_ON" and "RAIN" on,
// counts one more weather user and enables the splashes; End undoes each, forgets its objects and clears the
// manager's rain record. Snow Begin switches "_RAINMODE_ON" off and publishes the snow maps; snow and ash End
// clear their records. Fallen leaves share one template among their controllers: the first Begin loads it, the
// last End unloads it and destroys its instance; one that did not load is asked for again by the next apply.
// Threads: main thread only.
#pragma once
#include <limits>
#include <memory>

#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "time-of-day/environment/ComponentControllerBase.h"

namespace Elvora {

class RainComponent;

class RainController : public ComponentControllerBase {
public:
    static constexpr const char* kWrongComponent = "RainComponent is null";
    static constexpr int rippleSize = 512;
    void Init() override {}
    void Begin() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    void End() override;
    void UpdateRippleNormal(const RainComponent& rainComponent);

    const std::shared_ptr<Platform::RenderTexture>& rippleNormalTexture() const { return _rippleNormal; }
    int cachedSplashCount() const { return _splashCount; }

private:
    std::shared_ptr<Platform::RenderTexture> _rippleNormal;
    std::shared_ptr<Platform::Material> _rippleMaterial;
    std::shared_ptr<Platform::Camera> _camera;
    std::shared_ptr<Platform::SceneObject> _rainParticles, _vapourParticles;
    std::shared_ptr<Platform::Material> _vapourMaterial, _rainMaterial;
    static constexpr float kLowest = -std::numeric_limits<float>::max();
    float _rainProgress = kLowest, _vapourProgress = kLowest, _fading = kLowest, _vapourFading = kLowest;
    float _metallic = 0, _smoothness = 0, _albedoFactor = 0, _heightThreshold = 0, _rippleInverseSize = 0;
    float _noiseIntensity = 0;
    Platform::Vector3 _waveDir, _vapourWaveDir;
    std::shared_ptr<Platform::Texture> _noiseTex;
    float _lifeCycleTime = 0, _widthRange = 0, _distanceRange = 0, _initialVelocity = 0;
    bool _rippleDirty = false;
    int _splashCount = 0;
};

class SnowController : public ComponentControllerBase {
public:
    static constexpr const char* kWrongComponent = "SnowComponent is null";
    void Init() override {}
    void Begin() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    void End() override;

private:
    std::shared_ptr<Platform::SceneObject> _snowParticles, _vapourParticles;
    std::shared_ptr<Platform::Material> _snowMaterial, _vapourMaterial;
    static constexpr float kLowest = -std::numeric_limits<float>::max();
    float _tiling = 0, _progress = 0, _top = 0, _bottom = 0, _range = 0, _heightThreshold = 0;
    float _fading = 0, _vapourFading = 0, _snowFloating = kLowest, _vapourFloating = kLowest;
    Platform::Vector3 _waveDir, _vapourWaveDir;
};

class AshController : public ComponentControllerBase {
public:
    static constexpr const char* kWrongComponent = "ashComponent is null";
    void Init() override {}
    void Begin() override {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    void End() override;

private:
    std::shared_ptr<Platform::SceneObject> _ashParticles, _vapourParticles;
    std::shared_ptr<Platform::Material> _ashMaterial, _vapourMaterial;
    static constexpr float kHighest = std::numeric_limits<float>::max();
    float _fading = kHighest, _vapourFading = kHighest;
    std::shared_ptr<Platform::Texture> _mainTex;
    Platform::Color _color{0, 0, 0, 0};
    Platform::Vector3 _waveDir, _vapourWaveDir;
};

class FallenLeavesController : public ComponentControllerBase {
public:
    static constexpr const char* kWrongComponent = "fallenLeavesComponent is null";
    static constexpr const char* kTemplatePath =
        "Packages/com.vexa.time-of-day/ArtAssets/RainSnow/ParticleWay/Prefabs/FallenLeavesParticles.prefab";
    static constexpr const char* kObjectName = "FallenLeavesParticles";
    void Init() override {}
    void Begin() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    void End() override;

    // Begun controllers (shared by all of them).
    static int BegunCount();
    const std::shared_ptr<Platform::Material>& material() const { return _material; }

private:
    float _progress = 0, _size = 0, _speed = 0;
    Platform::Color _color{0, 0, 0, 0};
    Platform::Vector3 _dir;
    std::shared_ptr<Platform::Material> _material;
};

} // namespace Elvora
