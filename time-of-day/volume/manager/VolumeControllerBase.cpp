/*
 * Finds or adds the weather volume beside a controller on first use and keeps it for later calls.
 */
#include "time-of-day/volume/manager/VolumeControllerBase.h"

#include "platform/engine/SceneObject.h"

namespace Elvora {

std::shared_ptr<WeatherVolume> VolumeControllerBase::cachedWeatherVolume() {
    if (!m_cachedWeatherVolume) {
        auto object = GetSceneObject();
        if (!object)
            return nullptr;
        m_cachedWeatherVolume = object->GetComponent<WeatherVolume>();
        if (!m_cachedWeatherVolume)
            m_cachedWeatherVolume = object->AddComponent<WeatherVolume>();
    }
    return m_cachedWeatherVolume;
}

void SingleVolumeController::Awake() {
    // The default id is -1, so waking without an id loads nothing; otherwise the profile shows in
    // full once it arrives.
    if (Id() > 0)
        if (auto volume = cachedWeatherVolume())
            volume->BlendToEnvID(Id(), 0, 1);
}

} // namespace Elvora
