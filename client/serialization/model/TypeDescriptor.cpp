/*
 * Builds type descriptors and keeps the process-wide registry that finds them by C++ type, hash
 * code or name. Registration fills one owning list and three lookup tables under the exclusive
 * lock; lookups take the shared lock and return plain pointers, which outlive the lock because
 * descriptors are never removed. Assignability and upcasting both follow the chain of base types
 * stored in the descriptors.
 */
#include "client/serialization/model/TypeDescriptor.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Hash.h"

namespace Kavo::Serialization {
namespace {

using Shared::InvalidOperationException;

void DiscardNull(void*) {}
void* DiscardEmplace(void*, Type) {
    return nullptr;
}
// Slot's own methods test the storage before they use the operations; these let code that calls
// the operations directly work on a discarding slot too.
constexpr SlotOps kDiscardOps{&DiscardNull, &DiscardEmplace};

// The kinds for which Register treats an equal full name as a clash.
bool IsUserKind(TypeKind kind) {
    return kind == TypeKind::Class || kind == TypeKind::ValueType || kind == TypeKind::Enum;
}

struct Registry {
    std::shared_mutex lock;
    // Growing the vector moves the unique_ptrs, not the descriptors, so the plain pointers in the
    // tables below stay valid.
    std::vector<std::unique_ptr<TypeDescriptor>> owned;  // written under lock
    std::unordered_map<std::type_index, Type> byCppType; // written under lock
    std::unordered_map<std::int32_t, Type> byHash;       // written under lock
    std::unordered_map<std::string, Type> byName;        // full and assembly-qualified names; under lock
};

// Never reset: a descriptor is the C++ type's own fact, and Types handed out stay valid for the process.
Registry& Shared() {
    static Registry registry;
    return registry;
}

} // namespace

// The declared type is kept although nothing is stored, since the decoder still has to know what
// to read past.
Slot Slot::Discard(Type declared) {
    return Slot{nullptr, &kDiscardOps, declared, false};
}

// Members are initialised in the order the class declares them, so m_fullName must stay declared
// before the qualified name and the hash code: both read it after parts.fullName has been moved
// away. For "System.Int32" in kCoreAssembly the qualified name is "System.Int32, Kavo.Core".
TypeDescriptor::TypeDescriptor(Parts parts)
    : m_fullName(std::move(parts.fullName)), m_assemblyQualifiedName(m_fullName + ", " + parts.assembly),
      m_hashCode(Shared::Util::Hash::GetStringHashCode(m_fullName)), m_kind(parts.kind), m_typeCode(parts.typeCode),
      m_cppType(parts.cppType), m_elementType(parts.elementType), m_valueType(parts.valueType),
      m_genericDefinition(parts.genericDefinition), m_genericArguments(std::move(parts.genericArguments)),
      m_enumUnderlying(parts.enumUnderlying), m_baseType(parts.baseType), m_upcastToBase(parts.upcastToBase),
      m_serialize(parts.serialize), m_codeGenIgnore(parts.codeGenIgnore), m_fields(std::move(parts.fields)),
      m_properties(std::move(parts.properties)), m_generatedHelper(parts.generatedHelper), m_create(parts.create),
      m_container(parts.container), m_enumToBits(parts.enumToBits), m_enumFromBits(parts.enumFromBits) {}

// String is the one basic type that can be null. A kind not listed here counts as a reference, so
// a new value-like kind needs its own case.
bool TypeDescriptor::IsReference() const {
    switch (m_kind) {
    case TypeKind::Basic:
        return m_typeCode == TypeCode::String;
    case TypeKind::Enum:
    case TypeKind::ValueType:
    case TypeKind::Void:
        return false;
    default:
        return true;
    }
}

std::shared_ptr<void> TypeDescriptor::CreateInstance() const {
    if (m_create == nullptr)
        throw InvalidOperationException(kNoConstructor + m_fullName);
    return m_create();
}

bool TypeDescriptor::IsAssignableFrom(Type other) const {
    if (other == nullptr)
        return false;
    // The object type is tested by kind because it accepts any type, whether or not it appears in
    // that type's base chain.
    if (m_kind == TypeKind::Object || other == this)
        return true;
    for (Type t = other->m_baseType; t != nullptr; t = t->m_baseType)
        if (t == this)
            return true;
    return false;
}

// Goes up one level at a time because a base part may lie at a different address than the whole
// object. When target is this type, the address comes back unchanged.
void* TypeDescriptor::UpcastTo(void* instance, Type target) const {
    Type t = this;
    while (t != nullptr && t != target) {
        // The cast belongs to the derived type, so it must run before t moves on to the base.
        instance = t->m_upcastToBase(instance);
        t = t->m_baseType;
    }
    return instance;
}

Type TypeRegistry::Register(std::unique_ptr<TypeDescriptor> descriptor) {
    Registry& registry = Shared();
    std::unique_lock lock(registry.lock);
    // When two threads describe the same C++ type, the later one gets the first descriptor back
    // and its own is destroyed, so a C++ type has a single Type pointer.
    if (auto found = registry.byCppType.find(descriptor->CppType()); found != registry.byCppType.end())
        return found->second;
    // This check comes before the first insertion, so a refused registration leaves the tables as
    // they were.
    if (auto same = registry.byHash.find(descriptor->HashCode()); same != registry.byHash.end()) {
        const TypeDescriptor& other = *same->second;
        // Containers of one name differ only in how they hold their elements; anything else is a clash.
        const bool holderForms =
            other.FullName() == descriptor->FullName() && !IsUserKind(other.Kind()) && !IsUserKind(descriptor->Kind());
        // A list of std::string and a list of std::optional<std::string> have one full name and
        // therefore one hash code, and both may register.
        if (!holderForms)
            throw InvalidOperationException(std::string(kDuplicateHashCode) + other.FullName() + kDuplicateHashCodeAnd +
                                            descriptor->FullName());
    }
    Type type = descriptor.get();
    registry.owned.push_back(std::move(descriptor));
    registry.byCppType.emplace(type->CppType(), type);
    // emplace keeps an entry that is already there, so among containers sharing a name the first
    // registered answers lookups by hash and by name, while byCppType holds each of them.
    registry.byHash.emplace(type->HashCode(), type);
    registry.byName.emplace(type->FullName(), type);
    registry.byName.emplace(type->AssemblyQualifiedName(), type);
    return type;
}

Type TypeRegistry::FindByName(std::string_view name) {
    Registry& registry = Shared();
    std::shared_lock lock(registry.lock);
    // The table is keyed by std::string, so the view is copied into one for the lookup.
    auto found = registry.byName.find(std::string(name));
    return found == registry.byName.end() ? nullptr : found->second;
}

// Returns a snapshot, so the caller can walk it without holding the lock, even while registering
// more types.
std::vector<Type> TypeRegistry::All() {
    Registry& registry = Shared();
    std::shared_lock lock(registry.lock);
    std::vector<Type> all;
    all.reserve(registry.owned.size());
    for (const auto& owned : registry.owned)
        all.push_back(owned.get());
    return all;
}

Type TypeRegistry::FindByHashCode(std::int32_t hashCode) {
    Registry& registry = Shared();
    std::shared_lock lock(registry.lock);
    auto found = registry.byHash.find(hashCode);
    return found == registry.byHash.end() ? nullptr : found->second;
}

Type TypeRegistry::FindByCppType(std::type_index cppType) {
    Registry& registry = Shared();
    std::shared_lock lock(registry.lock);
    auto found = registry.byCppType.find(cppType);
    return found == registry.byCppType.end() ? nullptr : found->second;
}

} // namespace Kavo::Serialization

namespace Kavo::Shared::Util {

// Declared with the string hashes (shared/Hash.h); defined here, beside the hash it returns.
std::int32_t Hash::GetTypeHashCode(Serialization::Type type) {
    // No type means no name to hash, so null raises instead of yielding a number that could pass
    // for a real hash code.
    if (type == nullptr)
        throw NullReferenceException();
    return type->HashCode();
}

} // namespace Kavo::Shared::Util
