// client/serialization/model/TypeModel.h
//
// TypeModel — which members of a registered class are serialized by reflection, and in which order; both sides of
// the format read the same model, so they see the same members in the same order. Also the package's type
// questions: the non-compressible types, enums, type codes, code-generated helpers and the element types that a
// reflected collection may name by hash code, each also readable as the map keyed by type hash code that asks it
// (TypeModels, AllTypes, TypeCodes, GeneratedWrapper, NoCompressionTypes, IsEnumTypeCache).
// - Indexed model (KAVO_SERIALIZE(false)): the members with exactly one KAVO_MEMBER, by ascending index across
//   fields and properties together.
// - Include-all model (KAVO_SERIALIZE(true)): every field not ignored in declaration order, then every property
//   not ignored.
// - Every property must have a getter and a setter, ignored or not; two members with one key is an error.
// Models are cached per descriptor on first use and never removed; a type without KavoSerializeAttribute, a
// property that cannot be read and written and two members with one index raise their error on every call and
// cache nothing. A model without members is cached with Valid false; it still reads and writes its presence byte
// (and the count 0 of the include-all model) on every call, and no member.
// Threads: any thread. Lookups share one lock; models are made one at a time under another, with a second lookup
// inside it, so two first uses of a type make one model.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "client/serialization/model/TypeDescriptor.h"

namespace Kavo::Serialization {

class TypeModel {
public:
    // The name of the static member through which a code-generated helper is found.
    static constexpr const char* HelperName = "KavoSerializationHelper";
    // Instance, public and non-public members; with static members; flattened hierarchy (the member lists of
    // TypeDescriptor hold exactly these: instance members, inherited ones included).
    static constexpr std::int32_t ReflectionFlags = 52;
    static constexpr std::int32_t StaticReflectionFlags = 60;
    static constexpr std::int32_t FlattenHierarchyReflectionFlags = 116;

    // "The type " + full name + " does not have KavoSerialize attribute or custom importer/exporter".
    static constexpr const char* kMissingAttribute = "The type ";
    static constexpr const char* kMissingAttributeTail =
        " does not have KavoSerialize attribute or custom importer/exporter";
    // "Cannot read or write property " + name + " in " + full name + ", cannot Serialize or Deserialize this
    // property".
    static constexpr const char* kCannotReadOrWrite = "Cannot read or write property ";
    static constexpr const char* kCannotReadOrWriteIn = " in ";
    static constexpr const char* kCannotReadOrWriteTail = ", cannot Serialize or Deserialize this property";

    struct Member {
        const MemberDescriptor* Descriptor;
        Type DeclaredType;
        bool IsProperty() const { return Descriptor->IsProperty; }
        const std::string& Name() const { return Descriptor->Name; }
    };

    // In model order.
    std::vector<Member> Members;
    // False when the model has no member (it then writes and reads no member).
    bool Valid = true;
    bool IncludeAll = false;

    // The cached model of `type` (true), or none (false) when the type carries KavoSerializeAttribute and has no
    // model yet. A type without the attribute raises InvalidOperationException(kMissingAttribute...).
    static bool TryGetModel(Type type, const TypeModel*& model);
    // Builds, caches and returns the model; the errors of the header raise and cache nothing.
    static const TypeModel& CreateModel(Type type);
    // TryGetModel, then CreateModel when there is none yet.
    static const TypeModel& GetModel(Type type);

    // The fixed-width basic types (every basic type but string) and every enum.
    static bool IsNonCompressibleType(Type type);
    static bool IsEnum(Type type);
    // For an enum, the code of its underlying type.
    static TypeCode GetTypeCode(Type type);
    // The type's code-generated helper (its static KavoSerializationHelper), if it has one.
    static bool TryGetWrapper(Type type, IKavoWrapper<>*& helper);

    // Registers types that a reflected collection may name as the run-time type of an element. A type whose hash
    // code is registered for another full name raises InvalidOperationException("duplicate hash code with " +
    // registered + " and " + new); the types before it stay registered.
    static void AddCacheTypes(std::span<const Type> types);
    static void AddCacheTypes(std::initializer_list<Type> types) {
        AddCacheTypes(std::span(types.begin(), types.size()));
    }
    // The element type registered for `hashCode`, or null.
    static Type FindCacheType(std::int32_t hashCode);

    // --- The type maps, by their names ---
    // The model's per-type answers are kept on each type's descriptor rather than in maps of their own; these read
    // them as the maps keyed by type hash code (the string hash of the full name) would answer. A hash code that
    // no registered type has is an absent key. Nothing here makes a model, asks for a helper or raises.
    //
    // TypeModels: the cached model (valid or not), or null while none is made.
    static const TypeModel* TypeModels(std::int32_t hashCode);
    // AllTypes: as FindCacheType.
    static Type AllTypes(std::int32_t hashCode) { return FindCacheType(hashCode); }
    // TypeCodes: the type code (an enum's own code is its underlying type's, as GetTypeCode gives it).
    static std::optional<TypeCode> TypeCodes(std::int32_t hashCode);
    // GeneratedWrapper: the code-generated helper, or null for "none" (every basic type, every type without one).
    static IKavoWrapper<>* GeneratedWrapper(std::int32_t hashCode);
    // NoCompressionTypes: whether the type is one of the fourteen fixed-width basic types (the basic types but
    // string); IsNonCompressibleType adds every enum.
    static bool NoCompressionTypes(std::int32_t hashCode);
    // IsEnumTypeCache, keyed by the type itself: whether it is an enum.
    static bool IsEnumTypeCache(Type type) { return IsEnum(type); }
};

} // namespace Kavo::Serialization
