#include "time-of-day/volume/VolumeComponent.h"

#include <mutex>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"

namespace Elvora {

using Platform::Reflection::Type;
using Platform::Reflection::TypeOf;
using Platform::Reflection::TypeRegistry;

namespace {
constexpr const char* kKindNames[VolumeComponent::kKindCount] = {"AgileCloudComponent",
                                                                 "FogComponent",
                                                                 "LightningComponent",
                                                                 "MoonComponent",
                                                                 "EnvironmentComponent",
                                                                 "PostProcessComponent",
                                                                 "RainComponent",
                                                                 "SkyComponent",
                                                                 "SnowComponent",
                                                                 "StarComponent",
                                                                 "SunComponent",
                                                                 "WindComponent",
                                                                 "XenCloudComponent",
                                                                 "BilinearFogComponent",
                                                                 "WaterComponent",
                                                                 "FallenLeavesComponent",
                                                                 "FakeSkyShadowComponent",
                                                                 "PSRimLightComponent",
                                                                 "AshComponent",
                                                                 "MultiLightningsComponent",
                                                                 "SixDirLightCloudsComponent",
                                                                 "SixDirTiledCloudsComponent"};

struct ClassRecord {
    std::function<std::shared_ptr<VolumeComponent>()> make;
    std::vector<ComponentParameterField> fields;
};

struct Registry {
    std::unordered_map<const Type*, ClassRecord> classes;
    bool built = false;
    std::unordered_map<const Type*, int> compEnumDict;
    std::array<const Type*, VolumeComponent::kKindCount> compTypes{};
    std::array<bool, VolumeComponent::kKindCount> missingReported{};
    bool typesListed = false;
    std::vector<const Type*> assemblyTypes;
};
Registry& Reg() {
    static Registry registry;
    return registry;
}
// The classes stay described (the type registry is the program's); the kind maps are built again on next use.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "VolumeComponentUtility", [] {
        Reg().built = false;
        Reg().typesListed = false;
    });
const std::vector<ComponentParameterField> kNoFields;
} // namespace

const char* VolumeComponent::KindName(int kind) {
    if (kind >= 0 && kind < kKindCount)
        return kKindNames[kind];
    return kind < 0 ? "Invalid" : "MaxEnumCount";
}

int VolumeComponent::EnumIndex() const {
    throw std::logic_error("VolumeComponent.EnumIndex is not implemented");
}

void VolumeComponent::ResetToDefault() {
    throw std::logic_error("VolumeComponent.ResetToDefault is not implemented");
}

void VolumeComponent::OnEnable() {
    m_parameters.clear();
    const Type* type = TypeRegistry::Find(typeid(*this));
    for (const auto& field : VolumeComponentUtility::FieldsOf(type))
        m_parameters.push_back(&field.get(*this));
    for (auto* p : m_parameters)
        p->OnEnable();
    _typeHashCode = static_cast<std::int32_t>(std::type_index(typeid(*this)).hash_code());
}

void VolumeComponent::OnDisable() {
    for (auto* p : m_parameters)
        p->OnDisable();
}

void VolumeComponent::Override(VolumeComponent& state, float interpFactor) const {
    const auto& to = state.m_parameters;
    for (std::size_t i = 0; i < m_parameters.size() && i < to.size(); ++i) {
        to[i]->SetOverrideState(m_parameters[i]->overrideState());
        if (m_parameters[i]->overrideState())
            BlendParameter(*to[i], *to[i], *m_parameters[i], interpFactor);
    }
}

void VolumeComponent::Override(VolumeComponent& state, const std::vector<float>& interpFactors) const {
    if (interpFactors.size() != m_parameters.size()) {
        Platform::Log::Error(kInterpCountMismatch);
        return;
    }
    const auto& to = state.m_parameters;
    for (std::size_t i = 0; i < m_parameters.size() && i < to.size(); ++i) {
        to[i]->SetOverrideState(m_parameters[i]->overrideState());
        if (m_parameters[i]->overrideState())
            BlendParameter(*to[i], *to[i], *m_parameters[i], interpFactors[i]);
    }
}

void VolumeComponent::DeepCopy(VolumeComponent& copyTo) const {
    const auto& to = copyTo.m_parameters;
    for (std::size_t i = 0; i < m_parameters.size() && i < to.size(); ++i) {
        to[i]->SetOverrideState(m_parameters[i]->overrideState());
        to[i]->SetValue(*m_parameters[i]);
    }
}

std::int32_t VolumeComponent::GetHashCode() const {
    std::uint32_t h = 17;
    for (const auto* p : m_parameters)
        h = h * 23u + static_cast<std::uint32_t>(p->GetHashCode());
    return static_cast<std::int32_t>(h);
}

void VolumeComponent::SetAllOverridesTo(const std::vector<VolumeParameter*>& parameters, bool state) {
    for (auto* p : parameters)
        p->SetOverrideState(state);
}

// ---------------------------------------------------------------------------------------------------------------

void VolumeComponentUtility::EnsureBaseTypes() {
    TypeRegistry::EnsureModule(kModuleName, [](Platform::Reflection::ModuleBuilder& m) {
        m.Class<VolumeParameter>("Elvora.VolumeParameter").Abstract();
        m.Class<IntParameter>("Elvora.IntParameter").Base<VolumeParameter>();
        m.Class<FloatParameter>("Elvora.FloatParameter").Base<VolumeParameter>();
        m.Class<BoolParameter>("Elvora.BoolParameter").Base<VolumeParameter>();
        m.Class<ColorParameter>("Elvora.ColorParameter").Base<VolumeParameter>();
        m.Class<TextureParameter>("Elvora.TextureParameter").Base<VolumeParameter>();
        m.Class<TextureLerpParameter>("Elvora.TextureLerpParameter").Base<TextureParameter>();
        m.Class<CubemapParameter>("Elvora.CubemapParameter").Base<VolumeParameter>();
        m.Class<RangeParameter>("Elvora.RangeParameter").Base<VolumeParameter>();
        m.Class<GradientParameter>("Elvora.GradientParameter").Base<VolumeParameter>();
        m.Class<LegacyGradientParameter>("Elvora.LegacyGradientParameter").Base<VolumeParameter>();
        m.Class<Vector2Parameter>("Elvora.Vector2Parameter").Base<VolumeParameter>();
        m.Class<Vector3Parameter>("Elvora.Vector3Parameter").Base<VolumeParameter>();
        m.Class<Vector4Parameter>("Elvora.Vector4Parameter").Base<VolumeParameter>();
        m.Class<QuaternionParameter>("Elvora.QuaternionParameter").Base<VolumeParameter>();
        m.Class<VolumeProfileParameter>("Elvora.VolumeProfileParameter").Base<VolumeParameter>();
        m.Class<AnimationCurveParameter>("Elvora.AnimationCurveParameter").Base<VolumeParameter>();
        m.Class<SceneObjectParameter>("Elvora.SceneObjectParameter").Base<VolumeParameter>();
        m.Interface<TypeIdentifier>("Elvora.TypeIdentifier");
        m.Class<VolumeComponent>("Elvora.VolumeComponent").Abstract().Implements<TypeIdentifier>();
    });
}

void VolumeComponentUtility::Record(const Type& type, std::function<std::shared_ptr<VolumeComponent>()> make,
                                    std::vector<ComponentParameterField> fields) {
    Reg().classes[&type] = ClassRecord{std::move(make), std::move(fields)};
    Reg().typesListed = false;
}

const std::vector<ComponentParameterField>& VolumeComponentUtility::FieldsOf(const Type* type) {
    auto it = Reg().classes.find(type);
    return it == Reg().classes.end() ? kNoFields : it->second.fields;
}

std::shared_ptr<VolumeComponent> VolumeComponentUtility::Create(const Type* type) {
    auto it = Reg().classes.find(type);
    if (it == Reg().classes.end())
        return nullptr;
    auto made = it->second.make();
    made->OnEnable();
    return made;
}

void VolumeComponentUtility::InitCompEnumDict() {
    auto& reg = Reg();
    reg.compEnumDict.clear();
    reg.compTypes.fill(nullptr);
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
        const std::string name = VolumeComponent::KindName(kind);
        const Type* type = TypeRegistry::Find(kNamespace + name);
        if (type && reg.classes.count(type)) {
            reg.compEnumDict[type] = kind;
            reg.compTypes[kind] = type;
        }
    }
    // A kind without its class is reported where it is asked for (GetTypeByCompIndex), not here: the program's
    // component classes are described by several modules, and a build is made after each of them.
    reg.missingReported.fill(false);
    reg.built = true;
}

int VolumeComponentUtility::CompTypeToEnumIndex(const Type* type) {
    if (!Reg().built)
        InitCompEnumDict();
    auto it = Reg().compEnumDict.find(type);
    if (it == Reg().compEnumDict.end()) {
        Platform::Log::Error(Platform::FormatText(kFailGetIndex, {type ? type->FullName() : "null"}));
        return 0;
    }
    return it->second;
}

const Type* VolumeComponentUtility::GetTypeByCompIndex(int compIndex) {
    if (!Reg().built)
        InitCompEnumDict();
    if (compIndex < 0 || compIndex >= static_cast<int>(Reg().compTypes.size())) {
        Platform::Log::Error(Platform::FormatText(kIndexOutOfRange, {std::to_string(compIndex)}));
        return nullptr;
    }
    auto& reg = Reg();
    const auto kind = static_cast<std::size_t>(compIndex);
    if (!reg.compTypes[kind] && !reg.missingReported[kind]) {
        reg.missingReported[kind] = true;
        Platform::Log::Error(std::string(kFailFindType) + VolumeComponent::KindName(compIndex) + ".");
    }
    return reg.compTypes[kind];
}

const std::vector<const Type*>& VolumeComponentUtility::GetAllAssemblyTypes() {
    auto& reg = Reg();
    if (!reg.typesListed) {
        reg.assemblyTypes.clear();
        for (const auto* module : TypeRegistry::Modules())
            for (const auto* t : module->Types())
                reg.assemblyTypes.push_back(t);
        reg.typesListed = true;
    }
    return reg.assemblyTypes;
}

} // namespace Elvora
