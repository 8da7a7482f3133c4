#include "time-of-day/environment/EnvironmentLoader.h"

#include "platform/engine/MainThread.h"

namespace Elvora {

std::shared_ptr<Platform::SceneObject> WeatherAssets::GetWeatherResourcesRoot() {
    if (Platform::IsAlive(_weatherResourcesRoot))
        return _weatherResourcesRoot;
    _weatherResourcesRoot = Platform::SceneObject::Find(kResourcesRootName);
    if (!_weatherResourcesRoot) {
        _weatherResourcesRoot = Platform::SceneObject::Create(kResourcesRootName);
        Platform::Object::DontDestroyOnLoad(_weatherResourcesRoot);
    }
    return _weatherResourcesRoot;
}

void WeatherAssets::Clear() {
    if (Platform::IsAlive(_weatherResourcesRoot) && Platform::IsMainThread())
        Platform::Object::Destroy(_weatherResourcesRoot);
    _weatherResourcesRoot.reset();
}

void EnvAssetsLoader::UnloadAsset(const std::string& /*identify*/, std::shared_ptr<Platform::Object> obj) {
    // Scene objects are not assets; an asset is released by dropping it (nothing else references it here).
    if (std::dynamic_pointer_cast<Platform::SceneObject>(obj))
        return;
    obj.reset();
}

} // namespace Elvora
