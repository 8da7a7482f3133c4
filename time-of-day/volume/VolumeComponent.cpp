/*
 * Blends, copies and hashes the parameter groups of an environment look, and keeps the registry
 * that turns component classes into parameter lists, factories and profile slots. A class must be
 * recorded before one of its components is enabled, because OnEnable builds the parameter list and
 * its rule list from that record. Override and DeepCopy then walk the two components' lists in
 * step. When both hold the same shared rule list they use the typed rules, otherwise the
 * parameters' virtual calls. The kind maps live in the same static registry and are built on first
 * lookup from the classes recorded by then.
 */
#include "time-of-day/volume/VolumeComponent.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <type_traits>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"

namespace Elvora {

using Platform::Reflection::Type;
using Platform::Reflection::TypeOf;
using Platform::Reflection::TypeRegistry;

namespace {
// Order is the contract here: a name's position is its ComponentEnum value, so "FogComponent" at 1
// must stay slot 1. The spelling matters too, since InitCompEnumDict looks the class up as
// "Elvora." plus this name. The array length is fixed by kKindCount, so a kind added to the enum
// needs its name here as well; a missing one would leave a null pointer that InitCompEnumDict
// turns into a std::string.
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

// What Record stores for one component class. The parameter kinds stay null until the first
// component of the class is enabled, because the exact parameter classes are read from a live
// object.
struct ClassRecord {
    std::function<std::shared_ptr<VolumeComponent>()> make;
    std::vector<ComponentParameterField> fields;
    std::shared_ptr<const std::vector<std::uint8_t>> parameterKinds;
};

// Keys are addresses of Type objects, so two lookups agree only when they use the registry's own
// Type for a class. The two kind maps are inverses of each other and are valid only while the
// built flag is set; the type list has its own flag, since it goes stale for other reasons.
struct Registry {
    std::unordered_map<const Type*, ClassRecord> classes;
    bool built = false;
    std::unordered_map<const Type*, int> compEnumDict;
    std::array<const Type*, VolumeComponent::kKindCount> compTypes{};
    // One flag per kind, so a lookup repeated every frame logs a missing class once rather than
    // each time. Each new build clears the flags.
    std::array<bool, VolumeComponent::kKindCount> missingReported{};
    bool typesListed = false;
    std::vector<const Type*> assemblyTypes;
};
// A function-local static is constructed on first call, so code running during static
// initialization of another source file can already use the registry.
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
// FieldsOf returns a reference, so an unknown class needs an empty list that outlives the call.
const std::vector<ComponentParameterField> kNoFields;
} // namespace

const char* VolumeComponent::KindName(int kind) {
    if (kind >= 0 && kind < kKindCount)
        return kKindNames[kind];
    // Never returns null: -1 gives "Invalid", while 22 and above give "MaxEnumCount".
    return kind < 0 ? "Invalid" : "MaxEnumCount";
}

int VolumeComponent::EnumIndex() const {
    throw std::logic_error("VolumeComponent.EnumIndex is not implemented");
}

void VolumeComponent::ResetToDefault() {
    throw std::logic_error("VolumeComponent.ResetToDefault is not implemented");
}

namespace {
// The typed rules, by a parameter's exact class. Each calls the class's own rule (or does what it does) on the
// values read straight, so the result is the virtual path's to the bit.
enum ParameterKind : std::uint8_t {
    // Stands for a class without a typed rule, such as GradientParameter or
    // VolumeProfileParameter; its flag and value go through the virtual calls.
    kOther,
    kFloat,
    kColor,
    kBool,
    kInt,
    kVector2,
    kVector3,
    kVector4,
    kQuaternion,
    kRange,
    kTexture,
    kCubemap,
    kSceneObject,
    kCurve,
    kLegacyGradient,
};

// typeid on a polymorphic reference gives the object's real class, and the comparison is exact. A
// class derived from a typed one therefore gets kOther, which keeps its own overrides in force.
// The casts in ValueOf, Blend and Copy rely on this, so a new typed kind needs an entry here and
// in WithClass.
std::uint8_t KindOf(const VolumeParameter& p) {
    const std::type_info& type = typeid(p);
    if (type == typeid(FloatParameter))
        return kFloat;
    if (type == typeid(ColorParameter))
        return kColor;
    if (type == typeid(BoolParameter))
        return kBool;
    if (type == typeid(IntParameter))
        return kInt;
    if (type == typeid(Vector2Parameter))
        return kVector2;
    if (type == typeid(Vector3Parameter))
        return kVector3;
    if (type == typeid(Vector4Parameter))
        return kVector4;
    if (type == typeid(QuaternionParameter))
        return kQuaternion;
    if (type == typeid(RangeParameter))
        return kRange;
    if (type == typeid(TextureParameter))
        return kTexture;
    if (type == typeid(CubemapParameter))
        return kCubemap;
    if (type == typeid(SceneObjectParameter))
        return kSceneObject;
    if (type == typeid(AnimationCurveParameter))
        return kCurve;
    if (type == typeid(LegacyGradientParameter))
        return kLegacyGradient;
    return kOther;
}

// The cast is unchecked: P must be the parameter's exact class as found by KindOf. Naming the base
// in the call bypasses virtual dispatch, and returning a reference avoids touching a shared
// pointer's count.
template <class P, class T> const T& ValueOf(const VolumeParameter& p) {
    return static_cast<const P&>(p).VolumeParameterOf<T>::value();
}

// Equal addresses are not enough, because two shared pointers can point at one object yet keep
// different owners alive. The owner_before tests, both false only for a shared owner, make such a
// pair count as different, so the assignment still happens.
template <class T> bool SameReference(const T& a, const T& b) {
    return a == b && !a.owner_before(b) && !b.owner_before(a);
}

// How a typed class blends: its own Interp on plain values, the range's value in place, or a pick among
// references (live engine objects, or merely present ones).
enum class Rule { Plain, Range, PickLive, PickPresent };
// A compile-time tag with no data: it carries the parameter class, its value type and its rule
// into the generic lambdas of Blend and Copy, where `if constexpr` keeps just the matching branch.
template <class P, class T, Rule R> struct Class {
    using Parameter = P;
    using Value = T;
    static constexpr Rule rule = R;
};

struct NoClass {};

// Calls `f` with the Class of a typed kind (kOther: with NoClass). Always inlined into the loops, the commonest
// classes tested before the table: a predictable test costs less than the table's indirect jump.
template <class F> [[gnu::always_inline]] inline void WithClass(std::uint8_t kind, F&& f) {
    using namespace Platform;
    if (kind == kFloat)
        return f(Class<FloatParameter, float, Rule::Plain>{});
    if (kind == kColor)
        return f(Class<ColorParameter, Color, Rule::Plain>{});
    switch (kind) {
    case kBool:
        return f(Class<BoolParameter, bool, Rule::Plain>{});
    case kInt:
        return f(Class<IntParameter, int, Rule::Plain>{});
    case kVector2:
        return f(Class<Vector2Parameter, Vector2, Rule::Plain>{});
    case kVector3:
        return f(Class<Vector3Parameter, Vector3, Rule::Plain>{});
    case kVector4:
        return f(Class<Vector4Parameter, Vector4, Rule::Plain>{});
    case kQuaternion:
        return f(Class<QuaternionParameter, Quaternion, Rule::Plain>{});
    case kRange:
        return f(Class<RangeParameter, std::shared_ptr<RangeValue>, Rule::Range>{});
    case kTexture:
        return f(Class<TextureParameter, std::shared_ptr<Texture>, Rule::PickLive>{});
    case kCubemap:
        return f(Class<CubemapParameter, std::shared_ptr<Cubemap>, Rule::PickLive>{});
    case kSceneObject:
        return f(Class<SceneObjectParameter, std::shared_ptr<SceneObject>, Rule::PickLive>{});
    case kCurve:
        return f(Class<AnimationCurveParameter, std::shared_ptr<AnimationCurve>, Rule::PickPresent>{});
    case kLegacyGradient:
        return f(Class<LegacyGradientParameter, std::shared_ptr<Gradient>, Rule::PickPresent>{});
    // OverrideAll and DeepCopy test for kOther before they call in, since such a parameter's
    // override flag must go through its accessors too. This branch keeps Blend and Copy complete
    // for a kind that has no class.
    default:
        return f(NoClass{});
    }
}

// `out` becomes the blend of `from` and `to` by its class's rule (`from` may be `out` itself), assigning a
// reference only when the pick is another one than the held one.
[[gnu::always_inline]] inline void Blend(std::uint8_t kind, VolumeParameter& out, const VolumeParameter& from,
                                         const VolumeParameter& to, float t) {
    WithClass(kind, [&]<class C>(C) {
        if constexpr (std::is_same_v<C, NoClass>) {
            BlendParameter(out, from, to, t);
        } else {
            using P = typename C::Parameter;
            using T = typename C::Value;
            auto& into = static_cast<P&>(out);
            const T& a = ValueOf<P, T>(from);
            const T& b = ValueOf<P, T>(to);
            if constexpr (C::rule == Rule::Plain) {
                // The qualified call runs P's rule directly instead of through the virtual table,
                // which is sound only because the object is exactly a P.
                into.P::Interp(a, b, t);
            } else if constexpr (C::rule == Rule::Range) {
                // With either range missing the output is left as it was. OverrideAll passes the
                // output as `from`, so testing `a` also covers the pointer written through below.
                // The blend is linear and t is not clamped here: for one component, 2 towards 6 at
                // 0.25 gives 2 + 4 * 0.25 = 3. The range object itself is updated, so whoever
                // shares it sees the new value.
                if (a && b)
                    ValueOf<P, T>(out)->SetValue(a->Value() + (b->Value() - a->Value()) * t);
            } else {
                constexpr bool kLive = C::rule == Rule::PickLive;
                bool hasA = static_cast<bool>(a), hasB = static_cast<bool>(b);
                if constexpr (kLive) {
                    // For engine objects a reference counts as present only while IsAlive accepts
                    // it, so a dead object loses to a live one whatever the factor.
                    hasA = Platform::IsAlive(a);
                    hasB = Platform::IsAlive(b);
                }
                const T& held = ValueOf<P, T>(out);
                // References cannot be mixed, so the blend switches at the halfway point: with
                // both present, t = 0.49 takes `a` and t = 0.5 takes `b`. With one present, that
                // one is taken for any t, so a lone `a` is still chosen at 0.9.
                const T* picked = hasA && hasB ? (t < 0.5f ? &a : &b) : hasA ? &a : hasB ? &b : nullptr;
                if (!picked) {
                    // Neither present: PickLive gives an empty reference, PickPresent `to` (empty as well).
                    T none{};
                    if constexpr (!kLive)
                        none = b;
                    if (!SameReference(held, none))
                        into.VolumeParameterOf<T>::SetValue(std::move(none));
                } else if (!SameReference(held, *picked)) {
                    into.VolumeParameterOf<T>::SetValue(*picked);
                }
            }
        }
    });
}

// `out` takes `from`'s value (references left alone when already the same).
[[gnu::always_inline]] inline void Copy(std::uint8_t kind, VolumeParameter& out, const VolumeParameter& from) {
    WithClass(kind, [&]<class C>(C) {
        if constexpr (std::is_same_v<C, NoClass>) {
            out.SetValue(from);
        } else if constexpr (C::rule == Rule::Range) {
            // A range is copied through its own class's SetValue, so the output keeps separate
            // contents rather than sharing the source's range object.
            static_cast<RangeParameter&>(out).RangeParameter::SetValue(from);
        } else {
            using P = typename C::Parameter;
            using T = typename C::Value;
            // Applies to the reference kinds; plain values are cheap enough to be assigned without
            // a comparison.
            if constexpr (C::rule != Rule::Plain)
                if (SameReference(ValueOf<P, T>(out), ValueOf<P, T>(from)))
                    return;
            static_cast<P&>(out).VolumeParameterOf<T>::SetValue(ValueOf<P, T>(from));
        }
    });
}
} // namespace

void VolumeComponent::OnEnable() {
    // Emptying the list first lets a component be enabled again without listing its parameters
    // twice.
    m_parameters.clear();
    const Type* type = TypeRegistry::Find(typeid(*this));
    // The pointers lead into this object's own fields, which holds up because components cannot be
    // copied. A class that was never recorded yields no fields, so its component blends, copies
    // and hashes nothing.
    for (const auto& field : VolumeComponentUtility::FieldsOf(type))
        m_parameters.push_back(&field.get(*this));
    std::vector<std::uint8_t> kinds;
    kinds.reserve(m_parameters.size());
    for (auto* p : m_parameters) {
        p->OnEnable();
        kinds.push_back(KindOf(*p));
    }
    m_parameterKinds = VolumeComponentUtility::SharedParameterKinds(type, std::move(kinds));
    // The hash is cut to 32 bits and comes from the standard library's type_index, so it is fit
    // for comparing classes within one run, not for storing.
    _typeHashCode = static_cast<std::int32_t>(std::type_index(typeid(*this)).hash_code());
}

// The parameter list stays filled, so the parameters can still be read, blended and copied after
// disabling.
void VolumeComponent::OnDisable() {
    for (auto* p : m_parameters)
        p->OnDisable();
}

// The typed path needs both sides of one class with one list of rules (the class's); the typed kinds keep the
// override flag in the base's field (none of them overrides its accessors).
bool VolumeComponent::TypedWith(const VolumeComponent& other) const {
    // Compares the list pointers, not their contents, which makes the test cheap and ties it to
    // the class. A component not yet enabled has a null list and so never qualifies.
    return m_parameterKinds && other.m_parameterKinds == m_parameterKinds &&
           m_parameterKinds->size() == m_parameters.size() && other.m_parameters.size() == m_parameters.size();
}

// The state is both the start of the blend and its output, so applying several components in turn
// accumulates, and their order affects the result. The flag is copied for each paired parameter,
// set or not, but the value moves only where this component overrides. The factor callable is
// asked just for those. Parameters are paired by position; if the lists differ in length, the
// surplus is ignored.
template <class Factor> void VolumeComponent::OverrideAll(VolumeComponent& state, Factor factorAt) const {
    const auto& to = state.m_parameters;
    const std::size_t count = std::min(m_parameters.size(), to.size());
    if (TypedWith(state)) {
        const std::uint8_t* kinds = m_parameterKinds->data();
        for (std::size_t i = 0; i < count; ++i) {
            const VolumeParameter& from = *m_parameters[i];
            VolumeParameter& into = *to[i];
            if (kinds[i] == kOther) {
                into.SetOverrideState(from.overrideState());
                if (from.overrideState())
                    BlendParameter(into, into, from, factorAt(i));
                continue;
            }
            // The typed kinds may have the flag written straight to the field because their
            // accessors are not overridden; the branch above has to call SetOverrideState, as its
            // class is unknown.
            into.m_OverrideState = from.m_OverrideState;
            if (from.m_OverrideState)
                Blend(kinds[i], into, into, from, factorAt(i));
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        to[i]->SetOverrideState(m_parameters[i]->overrideState());
        if (m_parameters[i]->overrideState())
            BlendParameter(*to[i], *to[i], *m_parameters[i], factorAt(i));
    }
}

void VolumeComponent::Override(VolumeComponent& state, float interpFactor) const {
    OverrideAll(state, [interpFactor](std::size_t) { return interpFactor; });
}

void VolumeComponent::Override(VolumeComponent& state, const std::vector<float>& interpFactors) const {
    // The count is checked against this component's own list before anything is written, so a
    // mismatch leaves the state untouched and the index used below stays in range.
    if (interpFactors.size() != m_parameters.size()) {
        Platform::Log::Error(kInterpCountMismatch);
        return;
    }
    OverrideAll(state, [&interpFactors](std::size_t i) { return interpFactors[i]; });
}

// Unlike Override, this copies the value of a parameter whose flag is off as well. It covers
// parameters only: the active flag, advanced mode and display name of the target stay as they are,
// and so do parameters beyond the shorter list.
void VolumeComponent::DeepCopy(VolumeComponent& copyTo) const {
    const auto& to = copyTo.m_parameters;
    const bool typed = TypedWith(copyTo);
    for (std::size_t i = 0; i < m_parameters.size() && i < to.size(); ++i) {
        const std::uint8_t kind = typed ? (*m_parameterKinds)[i] : std::uint8_t{kOther};
        if (kind == kOther) {
            to[i]->SetOverrideState(m_parameters[i]->overrideState());
            to[i]->SetValue(*m_parameters[i]);
        } else {
            to[i]->m_OverrideState = m_parameters[i]->m_OverrideState;
            Copy(kind, *to[i], *m_parameters[i]);
        }
    }
}

std::int32_t VolumeComponent::GetHashCode() const {
    // Unsigned arithmetic is used because it wraps on overflow, where signed overflow would be
    // undefined. The result depends on parameter order: no parameters give 17, and a single one
    // hashing to 5 gives 17 * 23 + 5 = 396.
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
        // Described beneath TextureParameter rather than directly beneath VolumeParameter. KindOf
        // compares exact classes, so it still blends by its own virtual rule.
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
    // Recording a class again replaces its entry and drops the shared rule list. Components
    // enabled earlier keep the old list, so against newly enabled ones they take the virtual path
    // until they are enabled again.
    Reg().classes[&type] = ClassRecord{std::move(make), std::move(fields), nullptr};
    // Only the type list is marked stale. If the kind maps are already built, a class recorded now
    // enters them at the next InitCompEnumDict.
    Reg().typesListed = false;
}

const std::vector<ComponentParameterField>& VolumeComponentUtility::FieldsOf(const Type* type) {
    auto it = Reg().classes.find(type);
    return it == Reg().classes.end() ? kNoFields : it->second.fields;
}

// The first enabled component's list becomes the class's, and later equal lists are discarded in
// its favour, which is what gives TypedWith one pointer to compare. A differing list, or one from
// an unrecorded class, is returned as a private copy, so that component does not match others and
// uses the virtual path with them.
std::shared_ptr<const std::vector<std::uint8_t>>
VolumeComponentUtility::SharedParameterKinds(const Type* type, std::vector<std::uint8_t> kinds) {
    auto it = Reg().classes.find(type);
    if (it == Reg().classes.end())
        return std::make_shared<const std::vector<std::uint8_t>>(std::move(kinds));
    auto& shared = it->second.parameterKinds;
    if (!shared)
        shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(kinds));
    else if (*shared != kinds)
        return std::make_shared<const std::vector<std::uint8_t>>(std::move(kinds));
    return shared;
}

std::shared_ptr<VolumeComponent> VolumeComponentUtility::Create(const Type* type) {
    auto it = Reg().classes.find(type);
    if (it == Reg().classes.end())
        return nullptr;
    auto made = it->second.make();
    // The factory only constructs the object. Its parameter list stays empty until OnEnable runs,
    // so enabling here is what makes the component usable for blending.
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
        // A described type is not enough: it must also have a record here, so that a type found
        // through the kind maps can be given to Create.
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
        // Zero is also the slot of AgileCloudComponent, so the return value alone does not tell a
        // caller that the lookup failed; the log entry does. A null type ends up here too and is
        // logged as "null".
        return 0;
    }
    return it->second;
}

const Type* VolumeComponentUtility::GetTypeByCompIndex(int compIndex) {
    if (!Reg().built)
        InitCompEnumDict();
    // Valid indexes are 0 to 21, so both Invalid (-1) and MaxEnumCount (22) are logged and give
    // null.
    if (compIndex < 0 || compIndex >= static_cast<int>(Reg().compTypes.size())) {
        Platform::Log::Error(Platform::FormatText(kIndexOutOfRange, {std::to_string(compIndex)}));
        return nullptr;
    }
    auto& reg = Reg();
    const auto kind = static_cast<std::size_t>(compIndex);
    // A valid kind may still have no class, in which case null is returned on each call but logged
    // on the first one only. Callers have to handle null even for an index in range.
    if (!reg.compTypes[kind] && !reg.missingReported[kind]) {
        reg.missingReported[kind] = true;
        Platform::Log::Error(std::string(kFailFindType) + VolumeComponent::KindName(compIndex) + ".");
    }
    return reg.compTypes[kind];
}

// The returned reference is to the registry's own list, which is refilled in place once it has
// gone stale. Iterators into it do not survive a Record followed by another call, so copy the list
// before registering classes while walking it.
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
