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
    static bool done = false;
    if (done)
        return;
    done = true;
    Elvora::VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("TimeOfDayTests", [](Platform::Reflection::ModuleBuilder& m) {
        RegisterAll(m, std::make_integer_sequence<int, Elvora::VolumeComponent::kKindCount>{});
    });
    Elvora::VolumeComponentUtility::InitCompEnumDict();
}

std::shared_ptr<Elvora::VolumeProfile> MakeProfile(int id, std::vector<std::pair<int, float>> kindValues) {
    RegisterTestComponents();
    auto profile = std::make_shared<Elvora::VolumeProfile>("Profile" + std::to_string(id));
    profile->ProfileId = id;
    profile->Identify = "profile/" + std::to_string(id);
    for (auto [kind, value] : kindValues)
        static_cast<Elvora::FloatParameter*>(profile->Add(kind, true)->parameters()[0])->SetValue(value);
    return profile;
}

float ValueOf(const Elvora::VolumeProfile& profile, int kind) {
    return static_cast<Elvora::FloatParameter*>(profile.Components[kind]->parameters()[0])->value();
}

} // namespace TimeOfDayTests
