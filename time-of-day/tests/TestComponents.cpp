#include "time-of-day/tests/TestComponents.h"

#include <utility>

namespace TimeOfDayTests {

namespace {
template <int K> void RegisterOne(Platform::Reflection::ModuleBuilder& m) {
    using C = TestComponent<K>;
    Elvora::VolumeComponentUtility::RegisterComponentClass<C>(
        m, std::string(Elvora::VolumeComponentUtility::kNamespace) + Elvora::VolumeComponent::KindName(K),
        {Elvora::ParameterField("value", &C::value), Elvora::ParameterField("tint", &C::tint),
         Elvora::ParameterField("flag", &C::flag), Elvora::ParameterField("count", &C::count)});
}
template <int... K> void RegisterAll(Platform::Reflection::ModuleBuilder& m, std::integer_sequence<int, K...>) {
    (RegisterOne<K>(m), ...);
}
} // namespace

void RegisterTestComponents() {
    Elvora::VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("TimeOfDayTests", [](Platform::Reflection::ModuleBuilder& m) {
        RegisterAll(m, std::make_integer_sequence<int, Elvora::VolumeComponent::kKindCount>{});
    });
    Elvora::VolumeComponentUtility::InitCompEnumDict();
}

} // namespace TimeOfDayTests
