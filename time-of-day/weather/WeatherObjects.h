// time-of-day/weather/WeatherObjects.h
//
// The weather's scene objects made from art templates: InstantiateWeatherObject returns the child `name` of the
// weather resources root, creating it from `original` when there is none (named `name`, kept across scene loads
// with the root) and deactivating it; without the manager's weather assets or a template it returns null, so a
// caller retries on its next apply. DestroyWeatherObject destroys one and forgets it. The records' particle
// getters (RainAssets, SnowAssets, AshAssets) are built on these.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/SceneObject.h"

namespace Elvora {

std::shared_ptr<Platform::SceneObject> InstantiateWeatherObject(const std::shared_ptr<Platform::SceneObject>& original,
                                                                const std::string& name);
void DestroyWeatherObject(std::shared_ptr<Platform::SceneObject>& object);

} // namespace Elvora
