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
// A type may also be marked abstract, carry attributes (objects deriving from Attribute, read with those of its
// base classes when asked to inherit) and list constructors; CreateInstance picks the one whose parameter types
// equal the arguments' and raises MissingMemberException (kMissingConstructor) when none does.
// Threads: fields are written only while a module registers (main thread, before readers start); afterwards a
// Type is read-only and may be read from any thread.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Platform::Reflection {

enum class TypeKind { Class, Interface, Value, Enum };

// One member of an enumeration, as declared; the value is widened with its sign.
struct EnumMember {
    std::string name;
    std::int64_t value;
};

class Object;

// A text that does not convert to a field's type (FieldText::Parse, FieldMember::parse).
class FormatException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// One data member of a class or value type, as declared. `type` is null for a member described by name only
// whose type no module describes (a member declared with its accessors carries its type's identity).
// A member declared with its accessors (TypeBuilder::Field<&T::member>) can also be read and written as text:
// `parse` converts a text to the member's value or raises FormatException, writing nothing; `set` stores a parsed
// value into an object of the declaring class; `getText` gives the value as text. Split in two so that a caller
// can convert every member's text before it writes any. Members described by name only have none of the three.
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
    std::function<std::any(std::string_view)> parse = nullptr;
    std::function<void(Object&, const std::any&)> set = nullptr;
    std::function<std::string(const Object&)> getText = nullptr;

    bool HasTextAccessors() const { return parse && set && getText; }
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

// The root of the objects the registry can construct: what CreateInstance returns, cast down by the caller.
class Object {
public:
    virtual ~Object() = default;
};

// The base of every attribute a type carries.
class Attribute : public Object {};

// No constructor of the type matches the arguments.
class MissingMemberException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One constructor: the parameter types, in order, and the body that builds the object from matching arguments.
struct Constructor {
    std::vector<const std::type_info*> parameters;
    std::function<std::unique_ptr<Object>(const std::vector<std::any>&)> make;
};

class Type {
public:
    // {0}: the type's full name.
    static constexpr const char* kMissingConstructor = "Constructor on type '{0}' not found.";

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
    // The public instance fields (not constants) of this type and then of each base class up the chain: the
    // members a record's text cells fill, in that order.
    std::vector<const FieldMember*> PublicInstanceFields() const;
    const std::vector<PropertyMember>& Properties() const { return m_properties; }

    bool IsAbstract() const { return m_abstract; }
    // The attributes declared on this type, then (with `inherit`) those of each base class up the chain.
    std::vector<const Attribute*> GetAttributes(bool inherit = true) const;
    // The attributes of kind A (A or derived from it), in the order GetAttributes gives.
    template <class A> std::vector<const A*> GetCustomAttributes(bool inherit = true) const {
        std::vector<const A*> found;
        for (const Attribute* attribute : GetAttributes(inherit))
            if (const A* a = dynamic_cast<const A*>(attribute))
                found.push_back(a);
        return found;
    }
    template <class A> bool HasAttribute(bool inherit = true) const { return !GetCustomAttributes<A>(inherit).empty(); }
    // A new instance from the constructor whose parameter types equal the arguments' held types; an abstract type
    // or no such constructor raises MissingMemberException(kMissingConstructor).
    std::unique_ptr<Reflection::Object> CreateInstance(const std::vector<std::any>& arguments = {}) const;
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
    bool m_abstract = false;
    std::vector<std::shared_ptr<const Attribute>> m_attributes;
    std::vector<Constructor> m_constructors;
};

} // namespace Platform::Reflection
