// water/shared/Wave.h
//
// Wave — one Gerstner wave as the settings store it and the evaluator reads it: amplitude, direction in degrees,
// wavelength and speed, 16 bytes in this order (the layout the wave arrays and the shader's wave data share).
// Threads: plain data; read by the wave jobs on worker threads while no one writes it.
#pragma once

#include "platform/json/JsonFields.h"

namespace WaterSystem {

struct Wave {
    float amplitude = 0;
    float direction = 0;
    float wavelength = 0;
    float speed = 0;

    friend bool operator==(const Wave&, const Wave&) = default;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Wave, amplitude), PLATFORM_JSON_FIELD(Wave, direction),
                               PLATFORM_JSON_FIELD(Wave, wavelength), PLATFORM_JSON_FIELD(Wave, speed));
    }
};
static_assert(sizeof(Wave) == 16);

} // namespace WaterSystem
