// time-of-day/tests/TestComponents.h
//
// Small components of every kind for the tests: kind K is served by TestComponent<K>, registered under the
// kind's own class name, with a float (default K), a colour, a bool and an int parameter, all overriding.
// RegisterTestComponents() describes them once and rebuilds the kind registry; profiles of them are made by
// MakeProfile.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "time-of-day/volume/VolumeProfile.h"

namespace TimeOfDayTests {

template <int K> class TestComponent : public Elvora::VolumeComponent {
public:
    static constexpr float kValue = static_cast<float>(K);
    static constexpr Platform::Color kTint{0.5f, 0.5f, 0.5f, 1.0f};
    TestComponent() { SetDisplayName(Elvora::VolumeComponent::KindName(K)); }
    Elvora::FloatParameter value{kValue, true};
    Elvora::ColorParameter tint{kTint, true};
    Elvora::BoolParameter flag{false, true};
    Elvora::IntParameter count{0, true};
    int EnumIndex() const override { return K; }
    void ResetToDefault() override {
        value.SetValue(kValue);
        tint.SetValue(kTint);
        flag.SetValue(false);
        count.SetValue(0);
    }
};

void RegisterTestComponents();

// A profile with ProfileId `id` holding the given kinds, each with its float `value` set.
std::shared_ptr<Elvora::VolumeProfile> MakeProfile(int id, std::vector<std::pair<int, float>> kindValues);
// The float `value` of a kind of a profile (the kind must be present).
float ValueOf(const Elvora::VolumeProfile& profile, int kind);

} // namespace TimeOfDayTests
