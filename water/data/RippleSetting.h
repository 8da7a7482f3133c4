// water/data/RippleSetting.h
//
// RippleSetting — the ripple item of the water settings: whether ripples are on and which technique draws them.
// Its material push, refresh, per-frame update and clean-up are the ripple techniques' entry points; until those
// are attached they change nothing.
// Threads: main thread only.
#pragma once
#include <tuple>

#include "platform/json/JsonFields.h"
#include "platform/render/Material.h"

namespace WaterSystem::Data {

enum class RippleType : int { NormalMapping = 0, Circle = 1, WaveEquation = 2 };

class RippleSetting {
public:
    bool fold = false;
    bool rippleEnable = false;
    RippleType rippleType = RippleType::NormalMapping;

    void SetMaterial(Platform::Material&) {}
    void Refresh() {}
    void UpdateRipple(Platform::Material*) {}
    void Cleanup() {}
    // Clears the class-wide set of ripple handlers.
    static void ClearHandlers() {}

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(RippleSetting, rippleEnable),
                               PLATFORM_JSON_FIELD(RippleSetting, rippleType));
    }
};

} // namespace WaterSystem::Data
