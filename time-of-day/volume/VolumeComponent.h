// time-of-day/volume/VolumeComponent.h
//
// VolumeComponent — one kind of an environment look: a group of volume parameters of one class. A concrete class
// declares its parameters as public fields in blend order and registers itself once with RegisterComponentClass,
// which describes the class and its parameter fields (in declaration order) in the platform's type registry and
// records how to make one; the component's `parameters` are built from that list when it is enabled. The kind of
// a class is its slot in every profile (ComponentEnum); the class registry maps each kind name to the registered
// class "Elvora.<name>". EnumIndex and ResetToDefault raise std::logic_error in the base; every concrete class
// overrides both (ResetToDefault writes the constructor's values back, override flags untouched).
// Override blends this component into a state component of the same class (each state flag takes this one's;
// overridden parameters are blended in place), DeepCopy copies flags and values (gradients and ranges by content,
// other references shared). Both run a typed path per parameter when the two components are of one class: each
// parameter's exact class, found once when the component is enabled, picks its rule without virtual calls or
// reference-count traffic; the results are the virtual rules' to the bit, and classes without a typed rule take
// the virtual path.
// Threads: main thread only. The registry is built lazily on first use; InitCompEnumDict builds it again. A kind
// whose class no module describes logs kFailFindType when its class is asked for (once per build).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/reflection/TypeRegistry.h"
#include "time-of-day/volume/VolumeParameter.h"

namespace Elvora {

class TypeIdentifier {
public:
    virtual ~TypeIdentifier() = default;
    virtual std::int32_t GetTypeHashCode() const = 0;
};

class VolumeComponent : public Platform::ScriptableObject, public TypeIdentifier {
public:
    enum class ComponentEnum : std::int32_t {
        Invalid = -1,
        AgileCloudComponent = 0,
        FogComponent = 1,
        LightningComponent = 2,
        MoonComponent = 3,
        EnvironmentComponent = 4,
        PostProcessComponent = 5,
        RainComponent = 6,
        SkyComponent = 7,
        SnowComponent = 8,
        StarComponent = 9,
        SunComponent = 10,
        WindComponent = 11,
        XenCloudComponent = 12,
        BilinearFogComponent = 13,
        WaterComponent = 14,
        FallenLeavesComponent = 15,
        FakeSkyShadowComponent = 16,
        PSRimLightComponent = 17,
        AshComponent = 18,
        MultiLightningsComponent = 19,
        SixDirLightCloudsComponent = 20,
        SixDirTiledCloudsComponent = 21,
        MaxEnumCount = 22,
    };
    static constexpr int kKindCount = 22;
    // The name of a kind 0..21 ("Invalid" / "MaxEnumCount" for the others).
    static const char* KindName(int kind);

    static constexpr const char* kInterpCountMismatch = "未能成功插值, 插值系数与parameter数量不一致";

    VolumeComponent() = default;
    VolumeComponent(const VolumeComponent&) = delete;

    bool active = true;
    bool m_AdvancedMode = false;
    const std::string& displayName() const { return m_displayName; }
    void SetDisplayName(std::string name) { m_displayName = std::move(name); }
    const std::vector<VolumeParameter*>& parameters() const { return m_parameters; }

    std::int32_t GetTypeHashCode() const override { return _typeHashCode; }
    virtual int EnumIndex() const;
    // Builds the parameter list from the class's registered fields; the parameters' enable hooks run.
    virtual void OnEnable();
    virtual void OnDisable();
    virtual void Override(VolumeComponent& state, float interpFactor) const;
    // One factor per parameter; a count that differs logs kInterpCountMismatch and changes nothing.
    virtual void Override(VolumeComponent& state, const std::vector<float>& interpFactors) const;
    virtual void DeepCopy(VolumeComponent& copyTo) const;
    virtual void ResetToDefault();
    std::int32_t GetHashCode() const;

    void SetAllOverridesTo(bool state) { SetAllOverridesTo(m_parameters, state); }
    static void SetAllOverridesTo(const std::vector<VolumeParameter*>& parameters, bool state);

protected:
    std::string m_displayName;

private:
    bool TypedWith(const VolumeComponent& other) const;
    template <class Factor> void OverrideAll(VolumeComponent& state, Factor factorAt) const;

    std::vector<VolumeParameter*> m_parameters;
    // The typed rule of each parameter (by its exact class), parallel to m_parameters; one list per class, so
    // that two components share it exactly when the typed path may blend them.
    std::shared_ptr<const std::vector<std::uint8_t>> m_parameterKinds;
    std::int32_t _typeHashCode = 0;
};

using ComponentEnum = VolumeComponent::ComponentEnum;

// One parameter field of a component class: its name, its parameter class and how to reach it.
struct ComponentParameterField {
    std::string name;
    const Platform::Reflection::Type* type = nullptr;
    std::function<VolumeParameter&(VolumeComponent&)> get;
};

template <class C, class P> ComponentParameterField ParameterField(std::string name, P C::*member) {
    return {std::move(name), &Platform::Reflection::TypeOf<P>(),
            [member](VolumeComponent& c) -> VolumeParameter& { return static_cast<C&>(c).*member; }};
}

class VolumeComponentUtility {
public:
    static constexpr const char* kNamespace = "Elvora.";
    static constexpr const char* kFailFindType = "Fail to find type of ";    // + name + "."
    static constexpr const char* kFailGetIndex = "Fail to get index of {0}"; // {0}: the class
    static constexpr const char* kIndexOutOfRange = "VolumeComponent index {0} 超出数组长度。";
    // The module that describes the parameter classes and the component base.
    static constexpr const char* kModuleName = "Elvora.Volume";

    // Describes the parameter classes and VolumeComponent in the type registry (once).
    static void EnsureBaseTypes();
    // Describes component class C under `fullName` with its parameter fields in declaration order, in the module
    // being declared, and records its factory.
    template <class C>
    static void RegisterComponentClass(Platform::Reflection::ModuleBuilder& module, const std::string& fullName,
                                       std::vector<ComponentParameterField> fields) {
        auto type = module.Class<C>(fullName);
        type.template Base<VolumeComponent>();
        for (const auto& f : fields)
            type.Field(Platform::Reflection::FieldMember{f.name, f.type});
        Record(
            Platform::Reflection::TypeOf<C>(), [] { return std::make_shared<C>(); }, std::move(fields));
    }

    // The kind of a registered class; an unregistered one logs kFailGetIndex and gives 0.
    static int CompTypeToEnumIndex(const Platform::Reflection::Type* type);
    // The class of a kind; an index beyond the table logs kIndexOutOfRange and gives null.
    static const Platform::Reflection::Type* GetTypeByCompIndex(int compIndex);
    static void InitCompEnumDict();
    static const std::vector<const Platform::Reflection::Type*>& GetAllAssemblyTypes();
    template <class T> static std::vector<const Platform::Reflection::Type*> GetAllTypesDerivedFrom() {
        std::vector<const Platform::Reflection::Type*> out;
        for (const auto* t : GetAllAssemblyTypes())
            if (t->IsSubclassOf(Platform::Reflection::TypeOf<T>()))
                out.push_back(t);
        return out;
    }
    // A new enabled component of the class, or null for a class without a recorded factory.
    static std::shared_ptr<VolumeComponent> Create(const Platform::Reflection::Type* type);
    // The recorded parameter fields of a class (empty for an unknown class).
    static const std::vector<ComponentParameterField>& FieldsOf(const Platform::Reflection::Type* type);

private:
    friend class VolumeComponent;
    // The class-wide list of parameter rules equal to `kinds` (made the class's on first use).
    static std::shared_ptr<const std::vector<std::uint8_t>> SharedParameterKinds(const Platform::Reflection::Type* type,
                                                                                 std::vector<std::uint8_t> kinds);
    static void Record(const Platform::Reflection::Type& type, std::function<std::shared_ptr<VolumeComponent>()> make,
                       std::vector<ComponentParameterField> fields);
};

} // namespace Elvora
