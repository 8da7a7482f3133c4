// time-of-day/environment/EnvironmentLoader.h
//
// IEnvironmentLoader — what the game code supplies to load environment content: profiles and cycle profiles by
// id, the shared weather asset records by path, scene objects by path, and the release of what it delivered. A
// load may answer at once, on a later frame, never, or with nothing (null); a profile delivered for an id has
// that ProfileId. UnloadAsset receives the delivered object and its Identify. EnvAssetsLoader is the built-in
// loader: its loads never answer and its unload releases only assets, never scene objects.
// AssetBase is a data asset known to the loader under Identify; WeatherAssets and the precipitation and
// lightning records are the shared records of the weather.
// Threads: main thread only; callbacks run on the main thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"
#include "time-of-day/volume/VolumeCycleProfile.h"

namespace Elvora {

class AssetBase : public Platform::ScriptableObject {
public:
    using Platform::ScriptableObject::ScriptableObject;
    std::string Identify;
};

class WeatherAssets : public AssetBase {
public:
    static constexpr const char* kResourcesRootName = "WeatherResources";
    using AssetBase::AssetBase;
    std::shared_ptr<Platform::Shader> skyShader;
    std::shared_ptr<Platform::Shader> heightmapShader;
    std::string AssetsPath = "Assets/";
    std::string LightName = "Directional Light";
    std::string StaticLight = "StaticLight";
    std::shared_ptr<Platform::SceneObject> CameraObject;
    std::shared_ptr<Platform::SceneObject> _weatherResourcesRoot;

    // The object every weather object is created under: the cached one, one found by name, or a new one kept
    // across scene loads. Main thread only.
    std::shared_ptr<Platform::SceneObject> GetWeatherResourcesRoot();
    // Destroys the root.
    void Clear();
};

// The shared records of rain, snow, ash and multiple lightnings: the art the weather controllers use (stored
// fields in order) and, run-time only, the particle objects made from their templates. Each getter returns the
// object of its effect, creating it on first use under the weather resources root (a child of the effect's name
// found there is taken instead), deactivated; without the manager's weather assets it returns null. Clear and
// DestroyInstantiated destroy what the getters made. The getters live with the weather controllers.
class RainAssets : public AssetBase {
public:
    using AssetBase::AssetBase;
    std::shared_ptr<Platform::Material> rainMaterial;
    std::shared_ptr<Platform::Shader> rippleShader;
    std::shared_ptr<Platform::SceneObject> rainParticlesObj;
    std::shared_ptr<Platform::Material> rainDropsMaterial;
    std::shared_ptr<Platform::Material> rainSplash;
    std::shared_ptr<Platform::Mesh> rainSplashMesh;
    std::shared_ptr<Platform::Material> rainFlower;
    std::shared_ptr<Platform::Mesh> rainFlowerMesh;
    std::shared_ptr<Platform::Material> lightningMaterial;
    std::vector<std::shared_ptr<Platform::Mesh>> lightningMeshs;
    std::shared_ptr<Platform::Material> vapourMaterial;
    std::shared_ptr<Platform::SceneObject> waterVapour;

    std::shared_ptr<Platform::SceneObject> GetInstantiatedRainParticles();
    std::shared_ptr<Platform::SceneObject> GetInstantiatedVapourParticles();
    virtual void Clear();

    std::shared_ptr<Platform::SceneObject> _rainParticles, _vapourParticles;
    std::shared_ptr<Platform::Object> _floatingMeshRenderer;
};
class SnowAssets : public AssetBase {
public:
    using AssetBase::AssetBase;
    std::shared_ptr<Platform::Material> snowMaterial;
    std::shared_ptr<Platform::Material> vapourMaterial;
    std::shared_ptr<Platform::SceneObject> snowParticlesObj;
    std::shared_ptr<Platform::SceneObject> waterVapour;
    std::string SnowRoadagName = "SnowRoad";
    std::shared_ptr<Platform::Texture> snowAlbedo;
    std::shared_ptr<Platform::Texture> snowNormal;

    std::shared_ptr<Platform::SceneObject> GetInstantiatedSnowParticles();
    std::shared_ptr<Platform::SceneObject> GetInstantiatedVapourParticles();
    // Destroys the instantiated snow particles and water vapour.
    virtual void DestroyInstantiated();

    std::shared_ptr<Platform::SceneObject> _snowParticles, _vapourParticles;
};
class AshAssets : public AssetBase {
public:
    using AssetBase::AssetBase;
    std::shared_ptr<Platform::Material> ashMaterial;
    std::shared_ptr<Platform::Material> vapourMaterial;
    std::shared_ptr<Platform::SceneObject> ashParticlesObj;
    std::shared_ptr<Platform::SceneObject> waterVapour;

    std::shared_ptr<Platform::SceneObject> GetInstantiatedAshParticles();
    std::shared_ptr<Platform::SceneObject> GetInstantiatedVapourParticles();
    // Destroys the instantiated ash particles and ash vapour.
    virtual void DestroyInstantiated();

    std::shared_ptr<Platform::SceneObject> _ashParticles, _vapourParticles;
};
class MultiLightningAssets : public AssetBase {
public:
    using AssetBase::AssetBase;
    std::shared_ptr<Platform::Shader> lightningShader;
    std::vector<std::shared_ptr<Platform::SceneObject>> LightningList;
    // Forgets the shader and empties the list.
    virtual void Clear() {
        lightningShader.reset();
        LightningList.clear();
    }
};

class IEnvironmentLoader {
public:
    virtual ~IEnvironmentLoader() = default;
    virtual void LoadProfileByID(int id, std::function<void(std::shared_ptr<VolumeProfile>)> onLoadFinish) = 0;
    virtual void LoadCycleProfileByID(int id,
                                      std::function<void(std::shared_ptr<VolumeCycleProfile>)> onLoadFinish) = 0;
    virtual void LoadWeatherAssets(const std::string& assetPath,
                                   std::function<void(std::shared_ptr<AssetBase>)> onLoadFinish) = 0;
    virtual void LoadObject(const std::string& path,
                            std::function<void(std::shared_ptr<Platform::Object>)> onLoadFinish) = 0;
    virtual void UnloadAsset(const std::string& identify, std::shared_ptr<Platform::Object> obj) = 0;
};

class EnvAssetsLoader : public IEnvironmentLoader {
public:
    void LoadProfileByID(int, std::function<void(std::shared_ptr<VolumeProfile>)>) override {}
    void LoadCycleProfileByID(int, std::function<void(std::shared_ptr<VolumeCycleProfile>)>) override {}
    void LoadWeatherAssets(const std::string&, std::function<void(std::shared_ptr<AssetBase>)>) override {}
    void LoadObject(const std::string&, std::function<void(std::shared_ptr<Platform::Object>)>) override {}
    void UnloadAsset(const std::string& identify, std::shared_ptr<Platform::Object> obj) override;
};

} // namespace Elvora
