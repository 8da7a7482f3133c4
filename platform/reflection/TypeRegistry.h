// platform/reflection/TypeRegistry.h
//
// TypeRegistry — the program's one table of described types, grouped by module. A module registers once, listing
// its types in declaration order through a ModuleBuilder; modules are kept in the order they registered, which is
// the order the program loaded them (statically linked libraries register when first asked for, code modules as
// they are loaded, as CodeModules::Loaded() lists them). Types are described by template (TypeOf<T>() is the
// identity of T, with or without a description) or, for types only a loaded module knows, by a Type object the
// caller keeps:
//
//     TypeRegistry::EnsureModule("OrbCore", [](ModuleBuilder& m) {
//         m.Interface<IPool>("OrbCore.IPool");
//         m.Class<ObjectPool>("OrbCore.ObjectPool").Implements<IPool>();
//         m.Enum<Mode>("OrbCore.Mode", {PLATFORM_ENUM_MEMBER(Mode, Off), PLATFORM_ENUM_MEMBER(Mode, On)});
//     });
//
// A module's declaration is all or nothing: a type registered a second time (here or by another module), a full
// name already taken or a module name used twice raises std::logic_error with the texts below, and nothing of
// that module is kept.
// One table and one TypeOf<T>() identity per program (function statics of inline functions); a shared object
// built with hidden symbols would have its own, so code modules describe their types here by Declare.
// A type's description may add: fields with text accessors (Field<&T::member>("name"), FieldText.h), Abstract(),
// attributes (Attribute<A>(args...)) and constructors (Constructor<T, Args...>(), T built from arguments of exactly
// those types; T derives from Object).
// Threads: registration and the lookups here lock the table; Type objects are read-only once registered and may
// be read from any thread without it.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/reflection/FieldText.h"
#include "platform/reflection/Type.h"

// One enumeration member for ModuleBuilder::Enum, named as declared.
#define PLATFORM_ENUM_MEMBER(E, member) std::pair<const char*, E>(#member, E::member)

namespace Platform::Reflection {

namespace detail {
template <class T> Type& Slot() {
    static Type type; // one per T in the program: the function is inline
    return type;
}
} // namespace detail

// The identity of T; described once a module registers T.
template <class T> const Type& TypeOf() {
    return detail::Slot<std::remove_cv_t<std::remove_reference_t<T>>>();
}

// A registered module: its name and its types in declaration order.
class RegisteredModule {
public:
    RegisteredModule(std::string name, std::vector<const Type*> types)
        : m_name(std::move(name)), m_types(std::move(types)) {}
    const std::string& Name() const { return m_name; }
    const std::vector<const Type*>& Types() const { return m_types; }

private:
    std::string m_name;
    std::vector<const Type*> m_types;
};

class ModuleBuilder;

// Adds to the description of one type being declared; valid while its module's declaration runs.
class TypeBuilder {
public:
    TypeBuilder& Base(const Type& base);
    TypeBuilder& Implements(const Type& contract);
    TypeBuilder& Member(std::string name, std::int64_t value);
    // Declares a data member or a property of a class or value type, in declaration order.
    TypeBuilder& Field(FieldMember field);
    // A public data member of class T (T derives from Object) with its text accessors (FieldText's conversions);
    // `set` on an object of another class raises std::bad_cast.
    template <auto Member> TypeBuilder& Field(std::string name) {
        return Field(AccessedField(Member, std::move(name)));
    }
    TypeBuilder& Property(PropertyMember property);

    TypeBuilder& Abstract();
    TypeBuilder& Attribute(std::shared_ptr<const Reflection::Attribute> attribute);
    TypeBuilder& Constructor(Reflection::Constructor constructor);
    template <class A, class... Args> TypeBuilder& Attribute(Args&&... args) {
        return Attribute(std::make_shared<const A>(std::forward<Args>(args)...));
    }
    template <class T, class... Args> TypeBuilder& Constructor() {
        return Constructor(Reflection::Constructor{{&typeid(Args)...}, [](const std::vector<std::any>& a) {
                                                       return Make<T, Args...>(a, std::index_sequence_for<Args...>{});
                                                   }});
    }
    template <class B> TypeBuilder& Base() { return Base(TypeOf<B>()); }
    template <class... I> TypeBuilder& Implements() {
        (Implements(TypeOf<I>()), ...);
        return *this;
    }

private:
    template <class T, class V> static FieldMember AccessedField(V T::*member, std::string name) {
        static_assert(std::is_base_of_v<Object, T>, "a field with accessors belongs to a class deriving from Object");
        FieldMember field;
        field.name = std::move(name);
        field.type = &TypeOf<V>();
        field.parse = [](std::string_view text) -> std::any { return FieldText::Parse<V>(text); };
        field.set = [member](Object& object, const std::any& value) {
            dynamic_cast<T&>(object).*member = std::any_cast<const V&>(value);
        };
        field.getText = [member](const Object& object) {
            return FieldText::ToText(dynamic_cast<const T&>(object).*member);
        };
        return field;
    }
    template <class T, class... Args, std::size_t... I>
    static std::unique_ptr<Object> Make(const std::vector<std::any>& a, std::index_sequence<I...>) {
        return std::make_unique<T>(std::any_cast<Args>(a[I])...);
    }
    friend class ModuleBuilder;
    TypeBuilder(ModuleBuilder& module, std::size_t index) : m_module(module), m_index(index) {}
    ModuleBuilder& m_module;
    std::size_t m_index;
};

// Collects a module's types in declaration order; TypeRegistry checks and keeps them when the declaration ends.
class ModuleBuilder {
public:
    template <class T> TypeBuilder Class(std::string fullName) {
        return Declare(detail::Slot<T>(), std::move(fullName), TypeKind::Class, &typeid(T));
    }
    template <class T> TypeBuilder Interface(std::string fullName) {
        return Declare(detail::Slot<T>(), std::move(fullName), TypeKind::Interface, &typeid(T));
    }
    template <class T> TypeBuilder Value(std::string fullName) {
        return Declare(detail::Slot<T>(), std::move(fullName), TypeKind::Value, &typeid(T));
    }
    template <class E>
    TypeBuilder Enum(std::string fullName, std::initializer_list<std::pair<const char*, E>> members) {
        static_assert(std::is_enum_v<E>, "Enum<E> describes enumerations only");
        TypeBuilder type = Declare(detail::Slot<E>(), std::move(fullName), TypeKind::Enum);
        for (const auto& [name, value] : members)
            type.Member(name, static_cast<std::int64_t>(value));
        return type;
    }
    // A type without a C++ counterpart (one a loaded code module declares); `type` must live for the process.
    TypeBuilder Declare(Type& type, std::string fullName, TypeKind kind);
    // The same for a C++ type, found again from its type_info (TypeRegistry::Find).
    TypeBuilder Declare(Type& type, std::string fullName, TypeKind kind, const std::type_info* info);

private:
    friend class TypeBuilder;
    friend class TypeRegistry;
    struct Pending {
        Type* type;
        std::string fullName;
        TypeKind kind;
        const Type* base = nullptr;
        std::vector<const Type*> interfaces;
        std::vector<EnumMember> members;
        std::vector<FieldMember> fields;
        std::vector<PropertyMember> properties;
        const std::type_info* info = nullptr;
        bool abstract = false;
        std::vector<std::shared_ptr<const Reflection::Attribute>> attributes;
        std::vector<Reflection::Constructor> constructors;
    };
    std::vector<Pending> m_types;
};

class TypeRegistry {
public:
    static constexpr const char* kTypeTwice = "type registered twice: ";
    static constexpr const char* kNameTwice = "type name registered twice: ";
    static constexpr const char* kModuleTwice = "module registered twice: ";

    // Registers the module `name` with the types `declare` lists; raises std::logic_error (see above).
    static const RegisteredModule& RegisterModule(const std::string& name,
                                                  const std::function<void(ModuleBuilder&)>& declare);
    // The module `name`, registered now by `declare` when it is not yet.
    static const RegisteredModule& EnsureModule(const std::string& name,
                                                const std::function<void(ModuleBuilder&)>& declare);
    // Every registered module, in registration order.
    static std::vector<const RegisteredModule*> Modules();
    // The module of that name, or null.
    static const RegisteredModule* FindModule(std::string_view name);
    // The registered type of that full name, or null.
    static const Type* Find(std::string_view fullName);
    // The registered type of a C++ type declared by Class, Interface or Value (the dynamic type of a polymorphic
    // object through typeid), or null.
    static const Type* Find(const std::type_info& info);
};

} // namespace Platform::Reflection
