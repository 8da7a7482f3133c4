// time-of-day/environment/EnvironmentManager.h
//
// EnvironmentManager — the one owner of the environment at run time. CreateInstance(loader) makes it once (under
// Syslock, the instance tested before and after taking the lock, so concurrent first calls make one manager and
// one model); later calls do nothing. It keeps the model (profile caches and the game's loader), the shared
// weather records, the main camera and light, the weather camera and the 22 component controllers, which it
// runs on every ApplyEnvironment in a fixed dispatch order: Begin when a controller becomes active, Apply on
// every dispatch while its components are present, End once when they are gone. A controller whose main kind the
// model's DisableComponents lists is skipped. Dispatch allocates nothing: its lists are reused.
// When created on the main thread the manager also gets its scene object "Elvora.EnvironmentManager" (kept
// across scene loads), whose destruction disposes the manager.
// Threads: CreateInstance from any thread; everything else, and every loader callback, on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "time-of-day/environment/ComponentControllerBase.h"
#include "time-of-day/environment/EnvironmentModel.h"

namespace Elvora {

class GlobalSettings {
public:
    static constexpr float VOLUME_UPDATE_INTERVAL = 0.02f;
    static constexpr const char* COLLIDER_TAG = "";
};

class EnvironmentManager {
public:
    static constexpr const char* WEATHER_ASSET_PATH = "Shared/Weather.asset";
    static constexpr const char* RAIN_ASSET_PATH = "Shared/Rain.asset";
    static constexpr const char* SNOW_ASSET_PATH = "Shared/Snow.asset";
    static constexpr const char* AHS_ASSET_PATH = "Shared/Ash.asset";
    static constexpr const char* LIGHTNING_ASSET_PATH = "Shared/MultiLightningAssets.asset";
    static constexpr const char* kObjectName = "Elvora.EnvironmentManager";
    static constexpr const char* kLogPrefix = "EnvironmentManager->";
    static constexpr const char* kSunObjectName = "sun";

    using AssetCallback = std::function<void()>;

    static void CreateInstance(std::shared_ptr<IEnvironmentLoader> loader);
    static std::shared_ptr<EnvironmentManager> Instance();
    static std::shared_ptr<EnvironmentModel> Model();

    static std::shared_ptr<WeatherAssets> Assets();
    static std::shared_ptr<RainAssets> GetRainAssets();
    static void SetRainAssets(std::shared_ptr<RainAssets> value);
    static std::shared_ptr<MultiLightningAssets> GetMultiLightningsAssets();
    static void SetMultiLightningsAssets(std::shared_ptr<MultiLightningAssets> value);
    static std::shared_ptr<AshAssets> GetAshAssets();
    static void SetAshAssets(std::shared_ptr<AshAssets> value);
    static std::shared_ptr<SnowAssets> GetSnowAssets();
    static void SetSnowAssets(std::shared_ptr<SnowAssets> value);
    static void PreloadWeatherAsset(AssetCallback onAssetPreloaded);
    static void PreloadRainAsset(AssetCallback onAssetPreloaded);
    static void PreloadLightningAsset(AssetCallback onAssetPreloaded);
    static void PreloadAshAsset(AssetCallback onAssetPreloaded);
    static void PreloadSnowAsset(AssetCallback onAssetPreloaded);

    void SceneLoaded(std::shared_ptr<Platform::Camera> camera, std::shared_ptr<Platform::Light> light);
    static std::shared_ptr<Platform::Camera> MainCamera();
    static void SetMainCamera(std::shared_ptr<Platform::Camera> camera);
    static std::shared_ptr<Platform::Light> MainLight();
    static void SetMainLight(std::shared_ptr<Platform::Light> light);

    static int WeatherCounter();
    static void SetWeatherCounter(int value);
    static bool EnableWeather();
    static void SetEnableWeather(bool value);
    static std::shared_ptr<Platform::Camera> WeatherCamera();
    // How often the weather camera was placed (each placement asks its renderer for one depth render).
    static int WeatherCameraPlacements();

    std::shared_ptr<Platform::Material> SkyMaterial() const { return _skyMaterial; }
    void SetSkyMaterialValue(std::shared_ptr<Platform::Material> material) { _skyMaterial = std::move(material); }
    // The argument is ignored: the sky material is made from the weather assets' sky shader once, then made the
    // scene's skybox.
    void SetSkyMaterial(const std::shared_ptr<Platform::Material>& material = nullptr);

    int validControllerCount() const { return static_cast<int>(_validControllerList.size()); }
    // Registers a controller for the kinds of `componentTypes` (main first). Null, empty or a class already
    // registered: nothing.
    void RegisterController(std::shared_ptr<ComponentControllerBase> controller,
                            const std::vector<const Platform::Reflection::Type*>& componentTypes);
    // The same with the kinds given directly.
    void RegisterControllerKinds(std::shared_ptr<ComponentControllerBase> controller, std::vector<int> kinds);
    void ApplyEnvironment(const std::shared_ptr<VolumeProfile>& profile);
    void ClearEnvironment();
    static void ApplySpecialMaterials(const std::shared_ptr<VolumeProfile>& profile,
                                      const std::vector<std::shared_ptr<Platform::Material>>& materials);
    void ApplyDestEnv();
    void ApplyLastEnv();
    void UnloadProfileAsset(int id, const std::shared_ptr<VolumeProfile>& profile);
    void UnloadCycleProfileAsset(int id, const std::shared_ptr<VolumeCycleProfile>& cycleProfile);
    static void Dispose();
    static void PrintLog(const std::string& msg);
    static void PrintError(const std::string& msg);

    // The controllers in dispatch order, and the one of a class.
    const std::vector<std::shared_ptr<ComponentControllerBase>>& Controllers() const { return _controllerList; }
    template <class C> std::shared_ptr<C> GetController() const {
        for (const auto& c : _controllerList) {
            const ComponentControllerBase& controller = *c;
            if (typeid(controller) == typeid(C))
                return std::static_pointer_cast<C>(c);
        }
        return nullptr;
    }
    std::shared_ptr<VolumeProfile> _lastEnvInfo, _curEnvInfo, _destEnvInfo;

    // The weather camera follows the main camera (run at the end of every dispatch).
    static void UpdataWeatherCamera();

private:
    void Init();
    struct Entry {
        std::shared_ptr<ComponentControllerBase> controller;
        std::vector<int> kinds;
        int order;
    };
    std::vector<Entry> _entries; // sorted like _controllerList
    std::vector<std::shared_ptr<ComponentControllerBase>> _controllerList;
    std::unordered_map<const ComponentControllerBase*, std::vector<int>> _controllerDict;
    std::vector<std::shared_ptr<VolumeComponent>> _tempComponentList;
    std::vector<ComponentControllerBase*> _lastControllerList;
    std::vector<ComponentControllerBase*> _validControllerList;
    std::shared_ptr<Platform::Material> _skyMaterial;
    int _registrations = 0;
};

// The manager's scene object component: its destruction disposes the manager.
class EnvironmentManagerHost : public Platform::Behaviour {
public:
    void OnDestroy() override;
};

} // namespace Elvora
