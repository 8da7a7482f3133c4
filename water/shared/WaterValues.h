// water/shared/WaterValues.h
//
// The small value types the water assets store (colours, 2-, 3- and 4-vectors), each a JSON record with the
// member names r, g, b, a and x, y, z, w, and convertible to the engine's own types where they are pushed.
// Threads: plain data; any thread.
#pragma once
#include <tuple>

#include "platform/engine/Math.h"
#include "platform/json/JsonFields.h"

namespace WaterSystem::Data {

struct Color4 {
    float r = 0, g = 0, b = 0, a = 0;
    operator Platform::Color() const { return {r, g, b, a}; }
    operator Platform::Vector4() const { return {r, g, b, a}; }
    friend bool operator==(const Color4&, const Color4&) = default;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Color4, r), PLATFORM_JSON_FIELD(Color4, g),
                               PLATFORM_JSON_FIELD(Color4, b), PLATFORM_JSON_FIELD(Color4, a));
    }
};

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Vec2, x), PLATFORM_JSON_FIELD(Vec2, y));
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Vec3, x), PLATFORM_JSON_FIELD(Vec3, y),
                               PLATFORM_JSON_FIELD(Vec3, z));
    }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    operator Platform::Vector4() const { return {x, y, z, w}; }
    friend bool operator==(const Vec4&, const Vec4&) = default;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Vec4, x), PLATFORM_JSON_FIELD(Vec4, y), PLATFORM_JSON_FIELD(Vec4, z),
                               PLATFORM_JSON_FIELD(Vec4, w));
    }
};

} // namespace WaterSystem::Data
