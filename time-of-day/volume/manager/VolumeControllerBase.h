// time-of-day/volume/manager/VolumeControllerBase.h
//
// VolumeControllerBase — a scene component that drives the weather volume on its object (added with the
// controller when missing) from a profile id. SingleVolumeController blends its volume to the single profile of
// its id when it awakes with an id.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "time-of-day/volume/manager/WeatherVolume.h"

namespace Elvora {

class VolumeControllerBase : public Platform::Behaviour {
public:
    // The weather volume on the same object, added when missing.
    std::shared_ptr<WeatherVolume> cachedWeatherVolume();
    std::int32_t Id() const { return _id; }
    void SetId(std::int32_t id) { _id = id; }

protected:
    std::int32_t _id = -1;

private:
    std::shared_ptr<WeatherVolume> m_cachedWeatherVolume;
};

class SingleVolumeController : public VolumeControllerBase {
public:
    void Awake() override;
};

} // namespace Elvora
