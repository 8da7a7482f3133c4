// time-of-day/weather/ComponentDefaults.h
//
// The weather components' one list of parameter fields per class (C::Fields(): names in blend order and how to
// reach each), used both to describe the class in the type registry and to reset a component: ResetToConstructed
// writes the values of a newly constructed C into each field of `component` (ranges by content, references
// shared with the new one), override flags untouched, so a class whose reset values are its defaults states
// them once, in its constructor's initialisers.
// WeatherComponent<C, K> — the shape every weather component shares: kind K, named after its kind (its class
// name), reset by ResetToConstructed; a class whose reset differs overrides ResetToDefault and calls it first.
// Threads: main thread only.
#pragma once
#include <string>

#include "time-of-day/volume/VolumeComponent.h"

namespace Elvora {

template <class C> void ResetToConstructed(C& component) {
    C fresh;
    for (const auto& field : C::Fields())
        field.get(component).SetValue(field.get(fresh));
}

template <class C, ComponentEnum K> class WeatherComponent : public VolumeComponent {
public:
    WeatherComponent() { SetDisplayName(KindName(static_cast<int>(K))); }
    int EnumIndex() const override { return static_cast<int>(K); }
    void ResetToDefault() override { ResetToConstructed(static_cast<C&>(*this)); }
};

template <class C> void RegisterWithFields(Platform::Reflection::ModuleBuilder& module) {
    VolumeComponentUtility::RegisterComponentClass<C>(
        module, std::string(VolumeComponentUtility::kNamespace) + VolumeComponent::KindName(C().EnumIndex()),
        C::Fields());
}

} // namespace Elvora

#define ELVORA_FIELD(C, name) ::Elvora::ParameterField(#name, &C::name)
