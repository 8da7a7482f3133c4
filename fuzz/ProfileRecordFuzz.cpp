// Feeds outside bytes to the stored profile and cycle profile readers, with one component class of every
// parameter kind registered for the sky kind. Invariants: nothing reads or writes past a buffer (the sanitizers
// watch); a text is either refused with ProfileRecordError or gives a profile whose kinds are each held once,
// whose key frame times lie from 0 to 1, and which writes back to a text the reader takes again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/support/FuzzSupport.h"
#include "platform/log/Log.h"
#include "time-of-day/volume/ProfileRecord.h"

using Vorex::Fuzz::Check;

namespace {

class FuzzSky : public Elvora::VolumeComponent {
public:
    Elvora::FloatParameter f{1, true};
    Elvora::IntParameter i{2, true};
    Elvora::BoolParameter b{false, true};
    Elvora::ColorParameter c{Platform::Color::White(), true};
    Elvora::Vector2Parameter v2{{}, true};
    Elvora::Vector3Parameter v3{{}, true};
    Elvora::Vector4Parameter v4{{}, true};
    Elvora::QuaternionParameter q{Platform::Quaternion::Identity(), true};
    Elvora::RangeParameter r{std::make_shared<Elvora::RangeValue>(0.5f, 0.0f, 1.0f), true};
    Elvora::GradientParameter g;
    Elvora::TextureParameter t{nullptr, true};
    int EnumIndex() const override { return 7; }
    void ResetToDefault() override { f.SetValue(1.0f); }
};

void Register() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Elvora::VolumeComponentUtility::EnsureBaseTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("ProfileRecordFuzz", [](Platform::Reflection::ModuleBuilder& m) {
        using Elvora::ParameterField;
        Elvora::VolumeComponentUtility::RegisterComponentClass<FuzzSky>(
            m, "Elvora.SkyComponent",
            {ParameterField("f", &FuzzSky::f), ParameterField("i", &FuzzSky::i), ParameterField("b", &FuzzSky::b),
             ParameterField("c", &FuzzSky::c), ParameterField("v2", &FuzzSky::v2), ParameterField("v3", &FuzzSky::v3),
             ParameterField("v4", &FuzzSky::v4), ParameterField("q", &FuzzSky::q), ParameterField("r", &FuzzSky::r),
             ParameterField("g", &FuzzSky::g), ParameterField("t", &FuzzSky::t)});
    });
    Elvora::VolumeComponentUtility::InitCompEnumDict();
}

void CheckProfile(const Elvora::VolumeProfile& profile) {
    for (int kind = 0; kind < Elvora::VolumeComponent::kKindCount; ++kind)
        Check(!profile.Has(kind) || kind == 7, "only the registered kind can be present");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Platform::Log::SetConsoleEcho(false);
    Register();
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    try {
        auto profile = Elvora::ProfileRecord::ReadProfile(text);
        CheckProfile(*profile);
        auto again = Elvora::ProfileRecord::ReadProfile(Elvora::ProfileRecord::WriteProfile(*profile));
        Check(again->GetValidCompsCount() == profile->GetValidCompsCount(), "a written profile reads back");
    } catch (const Elvora::ProfileRecordError&) {
    }
    try {
        auto cycle = Elvora::ProfileRecord::ReadCycleProfile(text);
        for (const auto& frame : cycle->KeyFrameList) {
            Check(frame->Time >= 0 && frame->Time <= 1, "key frame times lie on the cycle axis");
            CheckProfile(*frame->KeyProfile);
        }
        Elvora::VolumeProfile out;
        cycle->GetProfileByTime(0.5f, out);
        auto again = Elvora::ProfileRecord::ReadCycleProfile(Elvora::ProfileRecord::WriteCycleProfile(*cycle));
        Check(again->KeyFrameList.size() == cycle->KeyFrameList.size(), "a written cycle reads back");
    } catch (const Elvora::ProfileRecordError&) {
    }
    return 0;
}
