// time-of-day/environment/lighting/tests/LightingFixture.h
//
// The fixture of the lighting and sky controller tests: a fresh process around each test, the lighting
// components registered, and helpers that read the recorded globals by name and count their writes.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"
#include "time-of-day/environment/lighting/LightingComponents.h"
#include "time-of-day/volume/VolumeComponent.h"

namespace LightingTests {

inline int Id(const std::string& name) {
    return Platform::Shader::PropertyToID(name);
}
inline float GlobalFloat(const std::string& name) {
    return Platform::ShaderGlobals::GetFloat(Id(name)).value_or(-12345.0f);
}
inline Platform::Vector4 GlobalVector(const std::string& name) {
    return Platform::ShaderGlobals::GetVector(Id(name)).value_or(Platform::Vector4{-1, -1, -1, -1});
}
inline int Writes(const std::string& name) {
    return Platform::ShaderGlobals::WriteCount(Id(name));
}
// The writes of all the names together.
inline int Writes(std::initializer_list<const char*> names) {
    int total = 0;
    for (const char* n : names)
        total += Writes(n);
    return total;
}

using Components = std::vector<std::shared_ptr<Elvora::VolumeComponent>>;

class LightingFixture : public testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        Elvora::RegisterLightingComponents();
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

} // namespace LightingTests
