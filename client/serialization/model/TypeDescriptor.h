// client/serialization/model/TypeDescriptor.h
//
// The serializer's run-time type information: one TypeDescriptor per registered C++ type, made once on first use
// (TypeOf.h) and kept for the process. A descriptor says what the format needs of a type: its full and
// assembly-qualified names (the full name's hash is the type hash code written before each element of a reflected
// collection), its kind, element and argument types, the type attributes, the fields and then the properties in
// declaration order with typed get and set, parameterless construction, and the operations of a container or an
// enum over a value given by address.
//
// Values cross the type model by address: a ConstValue is a value to write (null pointer: the null value), a Slot
// is where a decoded value goes. A slot knows how its storage holds the value: directly (never null; null reads as
// the default value), through std::optional (null by value) or through std::shared_ptr or Object (null, and able
// to hold a registered derived type). These holders are not types of their own: std::optional<X>,
// std::shared_ptr<X> and X are all described by X's descriptor.
//
// Spelling of full names (the hash of a full name is stored data: these rules never change):
// - basic types, object and void: "System.Byte", "System.SByte", "System.Int16", "System.UInt16", "System.Int32",
//   "System.UInt32", "System.Int64", "System.UInt64", "System.Single", "System.Double", "System.Decimal",
//   "System.Char", "System.Boolean", "System.String", "System.DateTime", "System.Object", "System.Void";
// - registered classes and enums: the name given to KAVO_TYPE, dotted ("Game.Item"; a nested type as
//   "Game.Outer+Inner");
// - a one-dimensional array: the element's full name + "[]" ("System.Int32[]");
// - generic containers: the definition's name, a back-quote and the number of arguments, then the arguments' full
//   names, each in brackets, inside brackets: "System.Collections.Generic.List`1[[System.Int32]]",
//   "System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]"; likewise HashSet`1, Queue`1 and
//   Stack`1 of "System.Collections.Generic".
// The assembly-qualified name is the full name, ", " and the assembly: kCoreAssembly for the types above that
// the serializer describes itself, the KAVO_ASSEMBLY given at registration (else kGameAssembly) for registered
// types.
//
// Threads: descriptors are immutable once registered and may be read from any thread. The registry's tables are
// guarded by one shared lock (lookups shared, registration exclusive).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "client/serialization/SerializationFwd.h"
#include "client/serialization/model/FunctionRef.h"

namespace Kavo::Serialization {

class TypeDescriptor;
// A type as the serializer sees it; null for no type.
using Type = const TypeDescriptor*;

// --- Attributes ---

// Marks a type as serializable by its members: IncludeAll selects the include-all model (every member not
// ignored, with names), false the indexed model (members with a KavoMemberAttribute, by index).
struct KavoSerializeAttribute {
    bool IncludeAll = false;
};
// The position of a field or property in the indexed model.
struct KavoMemberAttribute {
    std::uint16_t Index = 0;
};
// Leaves a field or property out of the include-all model.
struct KavoIgnoreAttribute {};
// Leaves a type out of the code generator.
struct CodeGenIgnoreAttribute {};
// Registers a class as a value type (a struct of the format's peers); it changes no byte.
struct KavoValueTypeAttribute {};
// The assembly part of a registered type's assembly-qualified name.
struct KavoAssemblyAttribute {
    const char* Name;
};

// The platform's type codes (for an enum, the code of its underlying type).
enum class TypeCode : std::int32_t {
    Empty = 0,
    Object = 1,
    Boolean = 3,
    Char = 4,
    SByte = 5,
    Byte = 6,
    Int16 = 7,
    UInt16 = 8,
    Int32 = 9,
    UInt32 = 10,
    Int64 = 11,
    UInt64 = 12,
    Single = 13,
    Double = 14,
    Decimal = 15,
    DateTime = 16,
    String = 18,
};

enum class TypeKind : std::uint8_t {
    Void,
    Object, // the plain object type: a box that carries its value's type (Object.h)
    Basic,  // the fifteen basic types
    Enum,
    Array,             // Array<T>
    List,              // std::vector<T>
    Dictionary,        // std::unordered_map<K, V>
    HashSet,           // std::unordered_set<T>
    Queue,             // std::queue<T>
    Stack,             // std::stack<T>
    Class,             // a registered class
    ValueType,         // a registered class marked KAVO_VALUE_TYPE
    GenericDefinition, // an open generic container (ConstMgr::ListDefType and the like)
};

// --- Values by address ---

// A value to write: `ptr` points at a value of `type`'s C++ type, or is null for the null value.
struct ConstValue {
    Type type = nullptr;
    const void* ptr = nullptr;
    bool IsNull() const { return ptr == nullptr; }
};

struct SlotOps {
    // The storage holds the null value (the default value where it cannot be null).
    void (*setNull)(void* storage);
    // The storage holds a fresh value of `actual` (the slot's declared type, or a registered type derived from it
    // where the slot is polymorphic); returns the value's address, which is of `actual`'s C++ type.
    void* (*emplace)(void* storage, Type actual);
};

// Where a decoded value goes. A slot without storage discards what is decoded into it: the decoder then reads the
// value's bytes without making instances of classes.
struct Slot {
    void* storage = nullptr;
    const SlotOps* ops = nullptr;
    Type declared = nullptr;
    bool polymorphic = false; // may hold a registered type derived from `declared`

    static Slot Discard(Type declared);
    bool IsDiscard() const { return storage == nullptr; }
    void SetNull() const {
        if (storage != nullptr)
            ops->setNull(storage);
    }
    // Null for a discarding slot.
    void* Emplace(Type actual) const { return storage != nullptr ? ops->emplace(storage, actual) : nullptr; }
};

// The operations of a container type over a container given by address.
struct ContainerOps {
    std::int32_t (*count)(const void* container);
    // Each element in enumeration order, as its run-time type and address (a dictionary: each key).
    void (*forEach)(const void* container, FunctionRef<void(ConstValue)> element);
    // Dictionaries: each key and the value stored under it.
    void (*forEachPair)(const void* container, FunctionRef<void(ConstValue, ConstValue)> pair);
    // Decodes one element through `decode` (given a slot over a fresh element) and appends it.
    void (*add)(void* container, FunctionRef<void(Slot)> decode);
    // Dictionaries: decodes a key, then a value, and adds the pair; a key already present raises
    // ArgumentException(kDuplicateKey).
    void (*addPair)(void* container, FunctionRef<void(Slot, Slot)> decode);
    // After the last add: a stack puts the first element read back on top.
    void (*finish)(void* container);
};

// --- Members ---

// Reads and writes one member of an instance given by address.
class MemberAccess {
public:
    virtual ~MemberAccess() = default;
    // The member's value as its declared type sees it.
    virtual void Visit(const void* instance, FunctionRef<void(ConstValue)> value) const = 0;
    // A slot over the member (a property: over a temporary that is then set).
    virtual void Decode(void* instance, FunctionRef<void(Slot)> decode) const = 0;
    // For a field holding its value directly (not through std::optional or std::shared_ptr): the slot Decode
    // would offer, whose storage is also the value Visit would give (of the declared type). Any other member: an
    // empty slot. Lets the codec reach the common member with one call and no callback.
    virtual Slot DirectSlot(void* instance) const {
        (void)instance;
        return {};
    }
    // DirectSlot for a member of declared type `declared`, without the virtual call once the field's offset is
    // known: a field's place in its class is the same in every instance, so the first FieldSlot records it.
    Slot FieldSlot(void* instance, Type declared) const {
        const std::ptrdiff_t offset = m_fieldOffset.load(std::memory_order_relaxed);
        if (offset >= 0)
            return Slot{static_cast<char*>(instance) + offset, m_fieldOps, declared, false};
        const Slot slot = DirectSlot(instance);
        if (m_fieldOps && slot.storage)
            m_fieldOffset.store(static_cast<const char*>(slot.storage) - static_cast<const char*>(instance),
                                std::memory_order_relaxed);
        return slot;
    }

protected:
    // A field held directly: its slot's operations, set once made (null for any other member, whose slot is not
    // at a place of its own in the instance).
    explicit MemberAccess(const SlotOps* fieldOps = nullptr) : m_fieldOps(fieldOps) {}

private:
    const SlotOps* m_fieldOps;
    mutable std::atomic<std::ptrdiff_t> m_fieldOffset{-1}; // -1 until known
};

struct MemberDescriptor {
    std::string Name;
    bool IsProperty = false;
    bool CanRead = true;
    bool CanWrite = true;
    std::vector<std::uint16_t> MemberIndices; // one per KavoMemberAttribute
    bool Ignored = false;
    // A property's C++ accessors as declared (KAVO_PROPERTY), for code written from the model.
    std::string Getter;
    std::string Setter;
    // Resolved on use, so that a type may hold members of its own type.
    Type (*DeclaredType)() = nullptr;
    std::shared_ptr<const MemberAccess> Access;
};

// --- Types ---

class TypeModel;

// Per-type caches of the wrapper registry and the type model, kept on the descriptor so that a lookup is one
// atomic load. Written only by WrapperManifest and TypeModel, under their own locks.
struct TypeCacheSlots {
    std::atomic<IKavoWrapper<>*> wrapper{nullptr};
    std::atomic<const TypeModel*> model{nullptr};
};

class TypeDescriptor {
public:
    // "No parameterless constructor defined for type " + the full name.
    static constexpr const char* kNoConstructor = "No parameterless constructor defined for type ";
    // A dictionary key or an include-all member name met twice.
    static constexpr const char* kDuplicateKey = "An item with the same key has already been added.";

    const std::string& FullName() const { return m_fullName; }
    const std::string& AssemblyQualifiedName() const { return m_assemblyQualifiedName; }
    // The type hash code: the string hash of the full name.
    std::int32_t HashCode() const { return m_hashCode; }
    TypeKind Kind() const { return m_kind; }
    TypeCode GetTypeCode() const { return m_typeCode; }
    std::type_index CppType() const { return m_cppType; }

    bool IsEnum() const { return m_kind == TypeKind::Enum; }
    bool IsArray() const { return m_kind == TypeKind::Array; }
    bool IsGenericType() const { return m_genericDefinition != nullptr; }
    bool IsContainer() const { return m_container != nullptr; }
    // A class, array, container, string or object: a value that the format may write as null.
    bool IsReference() const;

    // Arrays, lists, sets, queues and stacks: the element type; dictionaries: the key type.
    Type ElementType() const { return m_elementType; }
    // Dictionaries: the value type.
    Type ValueType() const { return m_valueType; }
    // The generic definition (ConstMgr::ListDefType and the like) of a generic container, else null.
    Type GenericTypeDefinition() const { return m_genericDefinition; }
    const std::vector<Type>& GenericArguments() const { return m_genericArguments; }
    Type EnumUnderlyingType() const { return m_enumUnderlying; }
    Type BaseType() const { return m_baseType; }

    const std::optional<KavoSerializeAttribute>& SerializeAttribute() const { return m_serialize; }
    bool CodeGenIgnored() const { return m_codeGenIgnore; }
    // Inherited members first, each list in declaration order.
    const std::vector<MemberDescriptor>& Fields() const { return m_fields; }
    const std::vector<MemberDescriptor>& Properties() const { return m_properties; }
    // The static KavoSerializationHelper of the type, or null.
    IKavoWrapper<>* GeneratedHelper() const { return m_generatedHelper; }

    // A new instance by the parameterless constructor; raises InvalidOperationException(kNoConstructor) when
    // the type has none.
    std::shared_ptr<void> CreateInstance() const;
    bool CanCreateInstance() const { return m_create != nullptr; }
    // Whether a value of `other` may be held where this type is declared: the same type, a registered type
    // derived from it, or anything where this is the object type.
    bool IsAssignableFrom(Type other) const;
    // The address of the `target` part of an instance of this type at `instance`; target is this type or a base.
    void* UpcastTo(void* instance, Type target) const;

    const ContainerOps* Container() const { return m_container; }
    // Enums: the value widened to 64 bits (sign-extended for a signed underlying type), and back.
    std::uint64_t EnumToBits(const void* value) const { return m_enumToBits(value); }
    void EnumFromBits(void* value, std::uint64_t bits) const { m_enumFromBits(value, bits); }

    TypeCacheSlots& Cache() const { return m_cache; }

    // --- For the describing code (TypeOf.h) ---
    struct Parts {
        std::string fullName;
        std::string assembly;
        TypeKind kind = TypeKind::Class;
        TypeCode typeCode = TypeCode::Object;
        std::type_index cppType = typeid(void);
        Type elementType = nullptr;
        Type valueType = nullptr;
        Type genericDefinition = nullptr;
        std::vector<Type> genericArguments;
        Type enumUnderlying = nullptr;
        Type baseType = nullptr;
        void* (*upcastToBase)(void*) = nullptr;
        std::optional<KavoSerializeAttribute> serialize;
        bool codeGenIgnore = false;
        std::vector<MemberDescriptor> fields;
        std::vector<MemberDescriptor> properties;
        IKavoWrapper<>* generatedHelper = nullptr;
        std::shared_ptr<void> (*create)() = nullptr;
        const ContainerOps* container = nullptr;
        std::uint64_t (*enumToBits)(const void*) = nullptr;
        void (*enumFromBits)(void*, std::uint64_t) = nullptr;
    };
    explicit TypeDescriptor(Parts parts);

private:
    std::string m_fullName;
    std::string m_assemblyQualifiedName;
    std::int32_t m_hashCode;
    TypeKind m_kind;
    TypeCode m_typeCode;
    std::type_index m_cppType;
    Type m_elementType;
    Type m_valueType;
    Type m_genericDefinition;
    std::vector<Type> m_genericArguments;
    Type m_enumUnderlying;
    Type m_baseType;
    void* (*m_upcastToBase)(void*);
    std::optional<KavoSerializeAttribute> m_serialize;
    bool m_codeGenIgnore;
    std::vector<MemberDescriptor> m_fields;
    std::vector<MemberDescriptor> m_properties;
    IKavoWrapper<>* m_generatedHelper;
    std::shared_ptr<void> (*m_create)();
    const ContainerOps* m_container;
    std::uint64_t (*m_enumToBits)(const void*);
    void (*m_enumFromBits)(void*, std::uint64_t);
    mutable TypeCacheSlots m_cache;
};

// Every registered descriptor, by C++ type, by name and by hash code. Registration happens once per type, on its
// first use (or at start for KAVO_TYPE registrations); descriptors are never removed, so a Type stays valid for
// the process.
class TypeRegistry {
public:
    static constexpr const char* kCoreAssembly = "Kavo.Core";
    static constexpr const char* kGameAssembly = "Game";
    // "duplicate hash code with " + the registered full name + " and " + the new full name.
    static constexpr const char* kDuplicateHashCode = "duplicate hash code with ";
    static constexpr const char* kDuplicateHashCodeAnd = " and ";

    // Takes the descriptor and returns it as registered. Two types whose full names hash alike raise
    // InvalidOperationException(kDuplicateHashCode...), and so do two registered classes or enums of one full name;
    // containers that differ only in how their elements are held (std::string or std::optional<std::string>)
    // share their name and their hash code. The registry is unchanged by a refused registration.
    static Type Register(std::unique_ptr<TypeDescriptor> descriptor);
    // By full name or assembly-qualified name; null when no registered type has it.
    static Type FindByName(std::string_view name);
    // The registered type of a C++ type, or null.
    static Type FindByCppType(std::type_index cppType);
    // The registered type whose full name has the type hash code `hashCode` (the first registered of containers
    // that share their name), or null.
    static Type FindByHashCode(std::int32_t hashCode);
    // Every registered type, in registration order.
    static std::vector<Type> All();
};

} // namespace Kavo::Serialization
