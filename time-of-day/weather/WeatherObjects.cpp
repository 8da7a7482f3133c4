/*
 * Creates the particle objects of the rain, snow and ash records on first request and destroys
 * them again. The getters go through Held, which keeps a live object in the record's slot and
 * otherwise has InstantiateWeatherObject find or clone one under the weather resources root. The
 * clear and destroy methods empty those slots, so a later getter call starts the search again.
 */
#include "time-of-day/weather/WeatherObjects.h"

#include "platform/engine/MainThread.h"
#include "platform/engine/Transform.h"
#include "time-of-day/environment/EnvironmentManager.h"

namespace Elvora {

std::shared_ptr<Platform::SceneObject> InstantiateWeatherObject(const std::shared_ptr<Platform::SceneObject>& original,
                                                                const std::string& name) {
    auto assets = EnvironmentManager::Assets();
    if (!assets)
        return nullptr;
    auto root = assets->GetWeatherResourcesRoot();
    std::shared_ptr<Platform::SceneObject> object;
    // A child that already carries the name wins over the template, so a record with an empty slot
    // takes up the existing object instead of adding a second one.
    if (auto child = root->GetTransform()->Find(name))
        object = child->GetSceneObject();
    if (!object) {
        if (!original)
            return nullptr;
        object = Platform::Object::Instantiate(original, root->GetTransform());
        if (!object)
            return nullptr;
        object->SetName(name);
        Platform::Object::DontDestroyOnLoad(object);
    }
    // Runs for a reused child as well as a new clone, so the caller has to activate the result
    // itself.
    object->SetActive(false);
    return object;
}

void DestroyWeatherObject(std::shared_ptr<Platform::SceneObject>& object) {
    if (Platform::IsAlive(object) && Platform::IsMainThread())
        Platform::Object::Destroy(object);
    object.reset();
}

namespace {
// Tests IsAlive and not just null, because the slot can still point to a destroyed object. A live
// object comes back with its active state untouched; a failed creation leaves the slot null and
// the next call tries again.
std::shared_ptr<Platform::SceneObject> Held(std::shared_ptr<Platform::SceneObject>& slot,
                                            const std::shared_ptr<Platform::SceneObject>& original, const char* name) {
    if (Platform::IsAlive(slot))
        return slot;
    slot = InstantiateWeatherObject(original, name);
    return slot;
}
} // namespace

std::shared_ptr<Platform::SceneObject> RainAssets::GetInstantiatedRainParticles() {
    return Held(_rainParticles, rainParticlesObj, "RainParticles");
}
std::shared_ptr<Platform::SceneObject> RainAssets::GetInstantiatedVapourParticles() {
    return Held(_vapourParticles, waterVapour, "RainVapour");
}
void RainAssets::Clear() {
    DestroyWeatherObject(_rainParticles);
    DestroyWeatherObject(_vapourParticles);
    _floatingMeshRenderer.reset();
}

std::shared_ptr<Platform::SceneObject> SnowAssets::GetInstantiatedSnowParticles() {
    return Held(_snowParticles, snowParticlesObj, "SnowParticles");
}
std::shared_ptr<Platform::SceneObject> SnowAssets::GetInstantiatedVapourParticles() {
    return Held(_vapourParticles, waterVapour, "SnowVapour");
}
void SnowAssets::DestroyInstantiated() {
    DestroyWeatherObject(_snowParticles);
    DestroyWeatherObject(_vapourParticles);
}

std::shared_ptr<Platform::SceneObject> AshAssets::GetInstantiatedAshParticles() {
    return Held(_ashParticles, ashParticlesObj, "AshParticles");
}
std::shared_ptr<Platform::SceneObject> AshAssets::GetInstantiatedVapourParticles() {
    // The three vapour objects share one root, so each record needs its own name here or it would
    // find another record's object.
    return Held(_vapourParticles, waterVapour, "AshVapour");
}
void AshAssets::DestroyInstantiated() {
    DestroyWeatherObject(_ashParticles);
    DestroyWeatherObject(_vapourParticles);
}

} // namespace Elvora
