// platform/reflection/Type.h
//
// Type — what the program knows of one type at run time: its short and full (dotted, namespace-qualified) names,
// its kind, its base class, the interfaces it declares, the module that registered it and its place in that
// module's declaration order, and the members of an enumeration. A Type is identified by its address: one object
// per type for the life of the process (TypeRegistry.h makes them), so a `const Type*` serves as a map key.
// A Type that no module registered still has an identity (TypeOf<T>() of any T); it answers with empty names,
// no module and order -1.
// Classes without a declared base derive from the root, Type::Object(); interfaces, value types and enumerations
// have no base.
// Threads: fields are written only while a module registers (main thread, before readers start); afterwards a
// Type is read-only and may be read from any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Reflection {

enum class TypeKind { Class, Interface, Value, Enum };

// One member of an enumeration, as declared; the value is widened with its sign.
struct EnumMember {
    std::string name;
    std::int64_t value;
};

// One data member of a class or value type, as declared. `type` is null for a member whose type no module
// describes.
struct FieldMember {
    std::string name;
    const class Type* type = nullptr;
    bool isPublic = true;
    bool isStatic = false;
    // A compile-time constant (literal) rather than a stored value.
    bool isLiteral = false;
    bool isPointer = false;
    // Marked to be left out of serialization.
    bool notSerialized = false;
};

// One property (a getter and maybe a setter) of a class or value type, as declared. An indexer is named "Item".
struct PropertyMember {
    std::string name;
    const class Type* type = nullptr;
    bool isPublic = true;
    bool isStatic = false;
    bool canWrite = true;
    bool isIndexer = false;
};

class Type {
public:
    // An identity of its own with nothing described yet (used by TypeOf<T>() and for types that only a loaded
    // code module knows). Not copyable: the address is the identity.
    Type() = default;
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    // The root of every class's base chain.
    static const Type& Object();

    const std::string& Name() const { return m_name; }
    const std::string& FullName() const { return m_fullName; }
    TypeKind Kind() const { return m_kind; }
    bool IsClass() const { return m_kind == TypeKind::Class; }
    bool IsInterface() const { return m_kind == TypeKind::Interface; }
    bool IsValueType() const { return m_kind == TypeKind::Value || m_kind == TypeKind::Enum; }
    bool IsEnum() const { return m_kind == TypeKind::Enum; }

    // The base class: the declared one, the root for a class that declares none, null for the root itself and
    // for every other kind.
    const Type* BaseType() const { return m_base; }
    // The interfaces this type declares itself, in declaration order.
    const std::vector<const Type*>& DeclaredInterfaces() const { return m_interfaces; }
    // Every interface this type implements, declared here, by an interface it implements or by a base class:
    // each once, own declarations first, then up the base chain.
    std::vector<const Type*> GetInterfaces() const;

    // The registering module's name; empty when no module registered the type.
    const std::string& Module() const { return m_module; }
    // Place in the module's declaration order (0 first); -1 when no module registered the type.
    int Order() const { return m_order; }
    bool IsRegistered() const { return m_order >= 0; }

    // The members of an enumeration in declaration order; empty for other kinds.
    const std::vector<EnumMember>& EnumMembers() const { return m_members; }
    // The fields and properties this type declares itself, in declaration order (not those of its bases).
    const std::vector<FieldMember>& Fields() const { return m_fields; }
    const std::vector<PropertyMember>& Properties() const { return m_properties; }

    // True when `other` is a base class of this one, directly or further up (not for the type itself).
    bool IsSubclassOf(const Type& other) const;
    // True when a value of `from` can stand where this type is asked for: the same type, a class derived from
    // it, or a type implementing it (when this is an interface).
    bool IsAssignableFrom(const Type& from) const;

private:
    friend class TypeBuilder;
    friend class TypeRegistry;

    std::string m_name;
    std::string m_fullName;
    TypeKind m_kind = TypeKind::Class;
    const Type* m_base = nullptr;
    std::vector<const Type*> m_interfaces;
    std::string m_module;
    int m_order = -1;
    std::vector<EnumMember> m_members;
    std::vector<FieldMember> m_fields;
    std::vector<PropertyMember> m_properties;
};

} // namespace Platform::Reflection
