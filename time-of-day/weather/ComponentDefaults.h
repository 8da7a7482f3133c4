// time-of-day/weather/ComponentDefaults.h
//
// The weather components' one list of parameter fields per class (C::Fields(): names in blend order and how to
// reach each), used both to describe the class in the type registry and to reset a component: ResetToConstructed
// writes the values of a newly constructed C into each field of `component` (ranges by content, references
// shared with the new one), override flags untouched, so a class whose reset values are its defaults states
// them once, in its constructor's initialisers.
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

template <class C> void RegisterWithFields(Platform::Reflection::ModuleBuilder& module) {
    VolumeComponentUtility::RegisterComponentClass<C>(
        module, std::string(VolumeComponentUtility::kNamespace) + VolumeComponent::KindName(C().EnumIndex()),
        C::Fields());
}

} // namespace Elvora

#define ELVORA_FIELD(C, name) ::Elvora::ParameterField(#name, &C::name)
