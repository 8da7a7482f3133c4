// client/serialization/model/TypeOf.h
//
// TypeOf<T>() — the descriptor of a C++ type, made and registered on first use (TypeDescriptor.h), and the
// declaration macros that describe a class or an enum.
//
// What TypeOf knows by itself: the fifteen basic types (std::uint8_t, std::int8_t, std::int16_t, std::uint16_t,
// std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double, Decimal, char16_t, bool, std::string,
// DateTime), Object, void, and the containers Array<T>, std::vector<T> (list), std::unordered_map<K, V>,
// std::unordered_set<T>, std::queue<T> and std::stack<T> of types it knows. Holders are looked through:
// TypeOf<std::optional<X>>() and TypeOf<std::shared_ptr<X>>() are TypeOf<X>(). A value type (number, bool,
// char16_t, Decimal, DateTime, enum) cannot be held as null.
//
// Classes and enums are registered with the macros, written beside the type at namespace scope (of the type's own
// namespace; members must be public). Each macro expands to one statement of a describing function that
// TypeOf<T>() finds by argument-dependent lookup, and KAVO_TYPE also registers the type at start, so that a
// registered derived type is known before its first use:
//
//     struct Item {
//         std::int32_t count = 0;
//         std::string name;
//         const std::string& Label() const;
//         void SetLabel(std::string value);
//     };
//     KAVO_TYPE(Item, "Game.Item", KAVO_SERIALIZE(false))   // full name, then type attributes
//         KAVO_FIELD(count, KAVO_MEMBER(0))                  // a field, then its attributes
//         KAVO_FIELD(name, KAVO_MEMBER(1))
//         KAVO_PROPERTY(Label, Label, SetLabel, KAVO_MEMBER(2)) // a property: name, getter, setter
//     KAVO_END()
//     KAVO_ENUM(Color, "Game.Color")
//
// expands to
//
//     void KavoDescribe(TypeTag<Item>, TypeBuilder<Item>&);
//     static const Type kavoRegisteredAtStart_N = detail::RegisterAtStart<Item>(); // N from __COUNTER__
//     inline void KavoDescribe(TypeTag<Item>, TypeBuilder<Item>& kavoType) {
//         using KavoSelf = Item;
//         kavoType.Name("Game.Item", KavoSerializeAttribute{false});
//         kavoType.Field("count", &KavoSelf::count, KavoMemberAttribute{0});
//         ...
//     }
//
// Type attributes: KAVO_SERIALIZE(includeAll), KAVO_CODEGEN_IGNORE, KAVO_VALUE_TYPE, KAVO_ASSEMBLY("Name").
// Member attributes: KAVO_MEMBER(index), KAVO_IGNORE. KAVO_BASE(Base) names the registered base class whose
// members come first. KAVO_PROPERTY_GET(Name, getter) declares a property that cannot be written. A class gets
// parameterless construction when it is default-constructible and not abstract; a static member named
// KavoSerializationHelper, derived from IKavoWrapper<>, is its code-generated helper.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <stack>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "client/serialization/format/KavoFormat.h"
#include "client/serialization/model/Array.h"
#include "client/serialization/model/Object.h"
#include "client/serialization/model/TypeDescriptor.h"
#include "client/serialization/shared/Exceptions.h"

namespace Kavo::Serialization {

template <class T> struct TypeTag {};
template <class T> class TypeBuilder;

namespace detail {

template <class T> Type TypeOfValue();

// Value kinds the format never writes as null.
template <class X>
inline constexpr bool kIsValueKind =
    std::is_arithmetic_v<X> || std::is_enum_v<X> || std::is_same_v<X, Decimal> || std::is_same_v<X, DateTime>;

// How a storage S holds a value: directly, by std::optional, by std::shared_ptr, or boxed in an Object.
template <class S> struct Holder {
    using Value = S;
    static constexpr bool kPolymorphic = false;
    static ConstValue Static(const S& s) { return {TypeOfValue<S>(), &s}; }
    static ConstValue Runtime(const S& s) { return Static(s); }
    static void SetNull(void* storage) { *static_cast<S*>(storage) = S(); }
    static void* Emplace(void* storage, Type) {
        S& s = *static_cast<S*>(storage);
        s = S();
        return &s;
    }
};

template <class X> struct Holder<std::optional<X>> {
    static_assert(!kIsValueKind<X>, "a value type is never null: hold it directly");
    using Value = X;
    static constexpr bool kPolymorphic = false;
    static ConstValue Static(const std::optional<X>& s) { return {TypeOfValue<X>(), s ? &*s : nullptr}; }
    static ConstValue Runtime(const std::optional<X>& s) { return Static(s); }
    static void SetNull(void* storage) { static_cast<std::optional<X>*>(storage)->reset(); }
    static void* Emplace(void* storage, Type) { return &static_cast<std::optional<X>*>(storage)->emplace(); }
};

template <class X> struct Holder<std::shared_ptr<X>> {
    static_assert(!kIsValueKind<X>, "a value type is never null: hold it directly");
    using Value = X;
    static constexpr bool kPolymorphic = true;
    static ConstValue Static(const std::shared_ptr<X>& s) { return {TypeOfValue<X>(), s.get()}; }
    // The value's own registered type where it is a derived one.
    static ConstValue Runtime(const std::shared_ptr<X>& s) {
        if constexpr (std::is_polymorphic_v<X>) {
            if (s && typeid(*s) != typeid(X)) {
                if (Type actual = TypeRegistry::FindByCppType(typeid(*s)))
                    return {actual, dynamic_cast<const void*>(s.get())};
            }
        }
        return Static(s);
    }
    static void SetNull(void* storage) { static_cast<std::shared_ptr<X>*>(storage)->reset(); }
    static void* Emplace(void* storage, Type actual) {
        const Type declared = TypeOfValue<X>();
        if (actual == nullptr)
            actual = declared;
        std::shared_ptr<void> made = actual->CreateInstance();
        void* instance = made.get();
        *static_cast<std::shared_ptr<X>*>(storage) =
            std::shared_ptr<X>(std::move(made), static_cast<X*>(actual->UpcastTo(instance, declared)));
        return instance;
    }
};

template <> struct Holder<Object> {
    using Value = Object;
    static constexpr bool kPolymorphic = true;
    static ConstValue Static(const Object& s) { return {TypeOfValue<Object>(), &s}; }
    static ConstValue Runtime(const Object& s) {
        return s.IsNull() ? ConstValue{TypeOfValue<Object>(), nullptr} : ConstValue{s.GetType(), s.Get()};
    }
    static void SetNull(void* storage) { *static_cast<Object*>(storage) = Object(); }
    static void* Emplace(void* storage, Type actual) {
        Object& s = *static_cast<Object*>(storage);
        s = Object(actual->CreateInstance(), actual);
        return s.Get();
    }
};

// The void type has no values; it is named for the null root.
template <> struct Holder<void> { using Value = void; };

template <class S> inline constexpr SlotOps kHolderOps{&Holder<S>::SetNull, &Holder<S>::Emplace};

// A value held directly that was made just before decoding: its one Emplace takes it as it is.
template <class S> void* EmplaceFresh(void* storage, Type) {
    return storage;
}
template <class S> inline constexpr SlotOps kFreshHolderOps{&Holder<S>::SetNull, &EmplaceFresh<S>};

} // namespace detail

// The descriptor of S's value type (holders looked through).
template <class S> Type TypeOf() {
    return detail::TypeOfValue<typename detail::Holder<S>::Value>();
}

// A slot over a storage S.
template <class S> Slot SlotOf(S& storage) {
    return Slot{&storage, &detail::kHolderOps<S>, TypeOf<S>(), detail::Holder<S>::kPolymorphic};
}
// A slot over a class value made by its parameterless constructor just before it is decoded, for a decoding that
// emplaces it once (the root of a typed call): the value is filled as made, not made a second time. Strings, and
// storage that is not the value itself, take SlotOf.
template <class S> Slot FreshSlotOf(S& storage) {
    if constexpr (std::is_class_v<S> && std::is_same_v<typename detail::Holder<S>::Value, S> &&
                  !std::is_same_v<S, std::string>)
        return Slot{&storage, &detail::kFreshHolderOps<S>, TypeOf<S>(), false};
    else
        return SlotOf(storage);
}
// S's value as its declared type sees it, and as its run-time type.
template <class S> ConstValue StaticValueOf(const S& storage) {
    return detail::Holder<S>::Static(storage);
}
template <class S> ConstValue RuntimeValueOf(const S& storage) {
    return detail::Holder<S>::Runtime(storage);
}

namespace detail {

// --- Members ---

template <class T, class S> class FieldAccess final : public MemberAccess {
public:
    explicit FieldAccess(S T::*member) : MemberAccess(kDirect ? &kHolderOps<S> : nullptr), m_member(member) {}
    void Visit(const void* instance, FunctionRef<void(ConstValue)> value) const override {
        value(StaticValueOf(static_cast<const T*>(instance)->*m_member));
    }
    void Decode(void* instance, FunctionRef<void(Slot)> decode) const override {
        decode(SlotOf(static_cast<T*>(instance)->*m_member));
    }
    Slot DirectSlot(void* instance) const override {
        if constexpr (kDirect) {
            return SlotOf(static_cast<T*>(instance)->*m_member);
        } else {
            return MemberAccess::DirectSlot(instance);
        }
    }

private:
    static constexpr bool kDirect = std::is_same_v<typename Holder<S>::Value, S>;
    S T::*m_member;
};

template <class T, class S, class Getter, class Setter> class PropertyAccess final : public MemberAccess {
public:
    PropertyAccess(Getter getter, Setter setter) : m_getter(getter), m_setter(setter) {}
    void Visit(const void* instance, FunctionRef<void(ConstValue)> value) const override {
        if constexpr (std::is_null_pointer_v<Getter>) {
            (void)instance;
            (void)value;
        } else {
            const S current = std::invoke(m_getter, *static_cast<const T*>(instance));
            value(StaticValueOf(current));
        }
    }
    void Decode(void* instance, FunctionRef<void(Slot)> decode) const override {
        if constexpr (std::is_null_pointer_v<Setter>) {
            (void)instance;
            (void)decode;
        } else {
            S decoded{};
            decode(SlotOf(decoded));
            std::invoke(m_setter, *static_cast<T*>(instance), std::move(decoded));
        }
    }

private:
    Getter m_getter;
    Setter m_setter;
};

// A base class's member seen from a derived instance.
class InheritedAccess final : public MemberAccess {
public:
    InheritedAccess(std::shared_ptr<const MemberAccess> base, void* (*upcast)(void*))
        : m_base(std::move(base)), m_upcast(upcast) {}
    void Visit(const void* instance, FunctionRef<void(ConstValue)> value) const override {
        m_base->Visit(m_upcast(const_cast<void*>(instance)), value);
    }
    void Decode(void* instance, FunctionRef<void(Slot)> decode) const override {
        m_base->Decode(m_upcast(instance), decode);
    }
    Slot DirectSlot(void* instance) const override { return m_base->DirectSlot(m_upcast(instance)); }

private:
    std::shared_ptr<const MemberAccess> m_base;
    void* (*m_upcast)(void*);
};

inline void ApplyMember(MemberDescriptor& member, KavoMemberAttribute attribute) {
    member.MemberIndices.push_back(attribute.Index);
}
inline void ApplyMember(MemberDescriptor& member, KavoIgnoreAttribute) {
    member.Ignored = true;
}

template <class T> Type RegisterAtStart();

} // namespace detail

// Fills a class's or enum's descriptor from the declaration macros.
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeDescriptor::Parts& parts) : m_parts(parts) {}

    template <class... A> void Name(const char* fullName, A... attributes) {
        m_parts.fullName = fullName;
        (Apply(attributes), ...);
    }

    template <class B> void Base() {
        static_assert(std::is_base_of_v<B, T>, "KAVO_BASE names a base class");
        const Type base = TypeOf<B>();
        m_parts.baseType = base;
        m_parts.upcastToBase = [](void* instance) -> void* { return static_cast<B*>(static_cast<T*>(instance)); };
        for (const MemberDescriptor& member : base->Fields())
            m_baseFields.push_back(Inherit(member));
        for (const MemberDescriptor& member : base->Properties())
            m_baseProperties.push_back(Inherit(member));
    }

    // C is T (or a base of it): the member pointer's class is deduced so that an enum's builder stays valid.
    template <class S, class C, class... A> void Field(const char* name, S C::*member, A... attributes) {
        static_assert(std::is_base_of_v<C, T>, "KAVO_FIELD names a member of the type");
        MemberDescriptor field;
        field.Name = name;
        field.DeclaredType = &TypeOf<S>;
        field.Access = std::make_shared<detail::FieldAccess<T, S>>(static_cast<S T::*>(member));
        (detail::ApplyMember(field, attributes), ...);
        m_fields.push_back(std::move(field));
    }

    template <class Getter, class Setter, class... A>
    void Property(const char* name, Getter getter, Setter setter, A... attributes) {
        using S = std::remove_cvref_t<std::invoke_result_t<Getter, const T&>>;
        MemberDescriptor property;
        property.Name = name;
        property.IsProperty = true;
        property.CanWrite = !std::is_null_pointer_v<Setter>;
        property.DeclaredType = &TypeOf<S>;
        property.Access = std::make_shared<detail::PropertyAccess<T, S, Getter, Setter>>(getter, setter);
        (detail::ApplyMember(property, attributes), ...);
        m_properties.push_back(std::move(property));
    }

    // The C++ accessor names of the property declared last.
    void Accessors(const char* getter, const char* setter) {
        m_properties.back().Getter = getter;
        m_properties.back().Setter = setter;
    }

    // Inherited members first.
    void Finish() {
        m_baseFields.insert(m_baseFields.end(), m_fields.begin(), m_fields.end());
        m_baseProperties.insert(m_baseProperties.end(), m_properties.begin(), m_properties.end());
        m_parts.fields = std::move(m_baseFields);
        m_parts.properties = std::move(m_baseProperties);
    }

private:
    void Apply(KavoSerializeAttribute attribute) { m_parts.serialize = attribute; }
    void Apply(CodeGenIgnoreAttribute) { m_parts.codeGenIgnore = true; }
    void Apply(KavoValueTypeAttribute) { m_parts.kind = TypeKind::ValueType; }
    void Apply(KavoAssemblyAttribute attribute) { m_parts.assembly = attribute.Name; }

    MemberDescriptor Inherit(const MemberDescriptor& member) const {
        MemberDescriptor inherited = member;
        inherited.Access = std::make_shared<detail::InheritedAccess>(member.Access, m_parts.upcastToBase);
        return inherited;
    }

    TypeDescriptor::Parts& m_parts;
    std::vector<MemberDescriptor> m_fields;
    std::vector<MemberDescriptor> m_properties;
    std::vector<MemberDescriptor> m_baseFields;
    std::vector<MemberDescriptor> m_baseProperties;
};

namespace detail {

// --- Basic types ---

struct BasicName {
    const char* name;
    TypeCode code;
};
template <class T> struct Basic;
template <> struct Basic<std::uint8_t> { static constexpr BasicName kName{"System.Byte", TypeCode::Byte}; };
template <> struct Basic<std::int8_t> { static constexpr BasicName kName{"System.SByte", TypeCode::SByte}; };
template <> struct Basic<std::int16_t> { static constexpr BasicName kName{"System.Int16", TypeCode::Int16}; };
template <> struct Basic<std::uint16_t> { static constexpr BasicName kName{"System.UInt16", TypeCode::UInt16}; };
template <> struct Basic<std::int32_t> { static constexpr BasicName kName{"System.Int32", TypeCode::Int32}; };
template <> struct Basic<std::uint32_t> { static constexpr BasicName kName{"System.UInt32", TypeCode::UInt32}; };
template <> struct Basic<std::int64_t> { static constexpr BasicName kName{"System.Int64", TypeCode::Int64}; };
template <> struct Basic<std::uint64_t> { static constexpr BasicName kName{"System.UInt64", TypeCode::UInt64}; };
template <> struct Basic<float> { static constexpr BasicName kName{"System.Single", TypeCode::Single}; };
template <> struct Basic<double> { static constexpr BasicName kName{"System.Double", TypeCode::Double}; };
template <> struct Basic<Decimal> { static constexpr BasicName kName{"System.Decimal", TypeCode::Decimal}; };
template <> struct Basic<char16_t> { static constexpr BasicName kName{"System.Char", TypeCode::Char}; };
template <> struct Basic<bool> { static constexpr BasicName kName{"System.Boolean", TypeCode::Boolean}; };
template <> struct Basic<std::string> { static constexpr BasicName kName{"System.String", TypeCode::String}; };
template <> struct Basic<DateTime> { static constexpr BasicName kName{"System.DateTime", TypeCode::DateTime}; };

template <class T>
concept BasicType = requires {
    Basic<T>::kName;
};

template <class T>
concept Described = requires(TypeBuilder<T>& builder) {
    KavoDescribe(TypeTag<T>{}, builder);
};

template <class T> std::shared_ptr<void> MakeInstance() {
    return std::make_shared<T>();
}
template <class T> void SetCreate(TypeDescriptor::Parts& parts) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        parts.create = &MakeInstance<T>;
}

// The open generic definitions, as types of their own.
template <int N> struct GenericDefinitionTag {};
inline constexpr const char* kGenericDefinitionNames[] = {
    "System.Collections.Generic.List`1",
    "System.Collections.Generic.Dictionary`2",
    "System.Nullable`1",
    "System.Collections.Generic.HashSet`1",
    "System.Collections.Generic.Queue`1",
    "System.Collections.Generic.Stack`1",
};
enum GenericDefinition { kList, kDictionary, kNullable, kHashSet, kQueue, kStack };

// --- Containers ---

template <class A> const typename A::container_type& Underlying(const A& adaptor) {
    struct Peek : A {
        static const typename A::container_type& Of(const A& a) { return a.*&Peek::c; }
    };
    return Peek::Of(adaptor);
}

template <class C> struct Sequence {};
template <class E> struct Sequence<Array<E>> {
    static constexpr TypeKind kKind = TypeKind::Array;
    static void Append(Array<E>& c, E&& e) { c.push_back(std::move(e)); }
    static const std::vector<E>& Elements(const Array<E>& c) { return c; }
};
template <class E> struct Sequence<std::vector<E>> {
    static constexpr TypeKind kKind = TypeKind::List;
    static constexpr GenericDefinition kDefinition = kList;
    static void Append(std::vector<E>& c, E&& e) { c.push_back(std::move(e)); }
    static const std::vector<E>& Elements(const std::vector<E>& c) { return c; }
};
template <class E> struct Sequence<std::unordered_set<E>> {
    static constexpr TypeKind kKind = TypeKind::HashSet;
    static constexpr GenericDefinition kDefinition = kHashSet;
    static void Append(std::unordered_set<E>& c, E&& e) { c.insert(std::move(e)); }
    static const std::unordered_set<E>& Elements(const std::unordered_set<E>& c) { return c; }
};
template <class E> struct Sequence<std::queue<E>> {
    static constexpr TypeKind kKind = TypeKind::Queue;
    static constexpr GenericDefinition kDefinition = kQueue;
    static void Append(std::queue<E>& c, E&& e) { c.push(std::move(e)); }
    // Head to tail.
    static const auto& Elements(const std::queue<E>& c) { return Underlying(c); }
};
template <class E> struct Sequence<std::stack<E>> {
    static constexpr TypeKind kKind = TypeKind::Stack;
    static constexpr GenericDefinition kDefinition = kStack;
    static void Append(std::stack<E>& c, E&& e) { c.push(std::move(e)); }
    // Top to bottom.
    struct TopDown {
        const typename std::stack<E>::container_type& c;
        auto begin() const { return c.rbegin(); }
        auto end() const { return c.rend(); }
    };
    static TopDown Elements(const std::stack<E>& c) { return {Underlying(c)}; }
};

template <class C, class E> struct SequenceOps {
    static std::int32_t Count(const void* c) { return static_cast<std::int32_t>(static_cast<const C*>(c)->size()); }
    static void ForEach(const void* c, FunctionRef<void(ConstValue)> element) {
        for (const auto& e : Sequence<C>::Elements(*static_cast<const C*>(c)))
            element(RuntimeValueOf<E>(e));
    }
    static void Add(void* c, FunctionRef<void(Slot)> decode) {
        E e{};
        decode(SlotOf(e));
        Sequence<C>::Append(*static_cast<C*>(c), std::move(e));
    }
    // Elements were pushed in the writer's order, top first: turn them over.
    static void Finish(void* c) {
        if constexpr (Sequence<C>::kKind == TypeKind::Stack) {
            auto& stack = *static_cast<C*>(c);
            C turned;
            while (!stack.empty()) {
                turned.push(std::move(stack.top()));
                stack.pop();
            }
            stack = std::move(turned);
        }
    }
    static constexpr ContainerOps kOps{&Count, &ForEach, nullptr, &Add, nullptr, &Finish};
};

template <class K, class V> struct DictionaryOps {
    using C = std::unordered_map<K, V>;
    static std::int32_t Count(const void* c) { return static_cast<std::int32_t>(static_cast<const C*>(c)->size()); }
    static void ForEach(const void* c, FunctionRef<void(ConstValue)> key) {
        for (const auto& entry : *static_cast<const C*>(c))
            key(RuntimeValueOf<K>(entry.first));
    }
    static void ForEachPair(const void* c, FunctionRef<void(ConstValue, ConstValue)> pair) {
        for (const auto& entry : *static_cast<const C*>(c))
            pair(RuntimeValueOf<K>(entry.first), RuntimeValueOf<V>(entry.second));
    }
    static void AddPair(void* c, FunctionRef<void(Slot, Slot)> decode) {
        K key{};
        V value{};
        decode(SlotOf(key), SlotOf(value));
        if (!static_cast<C*>(c)->emplace(std::move(key), std::move(value)).second)
            throw Shared::ArgumentException(TypeDescriptor::kDuplicateKey);
    }
    static constexpr ContainerOps kOps{&Count, &ForEach, &ForEachPair, nullptr, &AddPair, nullptr};
};

std::string GenericName(const char* definition, std::initializer_list<Type> arguments);

// --- Making descriptors ---

template <class T> struct Make {
    static TypeDescriptor::Parts Parts() {
        TypeDescriptor::Parts parts;
        parts.cppType = typeid(T);
        parts.assembly = TypeRegistry::kCoreAssembly;
        if constexpr (BasicType<T>) {
            parts.fullName = Basic<T>::kName.name;
            parts.kind = TypeKind::Basic;
            parts.typeCode = Basic<T>::kName.code;
            SetCreate<T>(parts);
        } else if constexpr (std::is_same_v<T, Object>) {
            parts.fullName = "System.Object";
            parts.kind = TypeKind::Object;
        } else if constexpr (std::is_enum_v<T>) {
            static_assert(Described<T>, "register the enum with KAVO_ENUM");
            using U = std::underlying_type_t<T>;
            parts.kind = TypeKind::Enum;
            parts.assembly = TypeRegistry::kGameAssembly;
            parts.enumUnderlying = TypeOfValue<U>();
            parts.typeCode = parts.enumUnderlying->GetTypeCode();
            parts.enumToBits = [](const void* v) {
                return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<U>(*static_cast<const T*>(v))));
            };
            if constexpr (std::is_unsigned_v<U>)
                parts.enumToBits = [](const void* v) {
                    return static_cast<std::uint64_t>(static_cast<U>(*static_cast<const T*>(v)));
                };
            parts.enumFromBits = [](void* v, std::uint64_t bits) {
                *static_cast<T*>(v) = static_cast<T>(static_cast<U>(bits));
            };
            SetCreate<T>(parts);
            TypeBuilder<T> builder(parts);
            KavoDescribe(TypeTag<T>{}, builder);
        } else {
            static_assert(Described<T>, "register the type with KAVO_TYPE");
            parts.kind = TypeKind::Class;
            parts.assembly = TypeRegistry::kGameAssembly;
            SetCreate<T>(parts);
            TypeBuilder<T> builder(parts);
            KavoDescribe(TypeTag<T>{}, builder);
            builder.Finish();
            if constexpr (requires { T::KavoSerializationHelper; }) {
                static_assert(std::is_convertible_v<decltype(&T::KavoSerializationHelper), IKavoWrapper<>*>,
                              "KavoSerializationHelper must be a wrapper");
                parts.generatedHelper = &T::KavoSerializationHelper;
            }
        }
        return parts;
    }
};

template <> struct Make<void> {
    static TypeDescriptor::Parts Parts() {
        TypeDescriptor::Parts parts;
        parts.fullName = "System.Void";
        parts.assembly = TypeRegistry::kCoreAssembly;
        parts.kind = TypeKind::Void;
        parts.typeCode = TypeCode::Empty;
        return parts;
    }
};

template <int N> struct Make<GenericDefinitionTag<N>> {
    static TypeDescriptor::Parts Parts() {
        TypeDescriptor::Parts parts;
        parts.fullName = kGenericDefinitionNames[N];
        parts.assembly = TypeRegistry::kCoreAssembly;
        parts.kind = TypeKind::GenericDefinition;
        parts.cppType = typeid(GenericDefinitionTag<N>);
        return parts;
    }
};

template <class E> struct Make<Array<E>> {
    static TypeDescriptor::Parts Parts() {
        TypeDescriptor::Parts parts;
        parts.elementType = TypeOf<E>();
        parts.fullName = parts.elementType->FullName() + "[]";
        parts.assembly = TypeRegistry::kCoreAssembly;
        parts.kind = TypeKind::Array;
        parts.cppType = typeid(Array<E>);
        parts.container = &SequenceOps<Array<E>, E>::kOps;
        SetCreate<Array<E>>(parts);
        return parts;
    }
};

template <template <class...> class C, class E, class... Rest>
requires requires {
    Sequence<C<E, Rest...>>::kDefinition;
}
struct Make<C<E, Rest...>> {
    static TypeDescriptor::Parts Parts() {
        using Container = C<E, Rest...>;
        constexpr GenericDefinition definition = Sequence<Container>::kDefinition;
        TypeDescriptor::Parts parts;
        parts.elementType = TypeOf<E>();
        parts.genericDefinition = TypeOfValue<GenericDefinitionTag<definition>>();
        parts.genericArguments = {parts.elementType};
        parts.fullName = GenericName(kGenericDefinitionNames[definition], {parts.elementType});
        parts.assembly = TypeRegistry::kCoreAssembly;
        parts.kind = Sequence<Container>::kKind;
        parts.cppType = typeid(Container);
        parts.container = &SequenceOps<Container, E>::kOps;
        SetCreate<Container>(parts);
        return parts;
    }
};

template <class K, class V> struct Make<std::unordered_map<K, V>> {
    static TypeDescriptor::Parts Parts() {
        TypeDescriptor::Parts parts;
        parts.elementType = TypeOf<K>();
        parts.valueType = TypeOf<V>();
        parts.genericDefinition = TypeOfValue<GenericDefinitionTag<kDictionary>>();
        parts.genericArguments = {parts.elementType, parts.valueType};
        parts.fullName = GenericName(kGenericDefinitionNames[kDictionary], {parts.elementType, parts.valueType});
        parts.assembly = TypeRegistry::kCoreAssembly;
        parts.kind = TypeKind::Dictionary;
        parts.cppType = typeid(std::unordered_map<K, V>);
        parts.container = &DictionaryOps<K, V>::kOps;
        SetCreate<std::unordered_map<K, V>>(parts);
        return parts;
    }
};

template <class T> Type TypeOfValue() {
    static const Type type = TypeRegistry::Register(std::make_unique<TypeDescriptor>(Make<T>::Parts()));
    return type;
}

// A registration that fails at start fails again, with its error, on first use.
template <class T> Type RegisterAtStart() {
    try {
        return TypeOf<T>();
    } catch (...) {
        return nullptr;
    }
}

} // namespace detail

// --- Object's typed parts ---

template <class T> Object Object::Box(T value) {
    static_assert(std::is_same_v<typename detail::Holder<T>::Value, T>, "box the value, not its holder");
    return Object(std::make_shared<T>(std::move(value)), TypeOf<T>());
}

template <class T> Object Object::From(std::shared_ptr<T> value) {
    const ConstValue runtime = RuntimeValueOf(value);
    if (runtime.IsNull())
        return Object();
    return Object(std::shared_ptr<void>(value, const_cast<void*>(runtime.ptr)), runtime.type);
}

template <class T> const T* Object::As() const {
    return const_cast<Object*>(this)->As<T>();
}

template <class T> T* Object::As() {
    const Type wanted = TypeOf<T>();
    if (IsNull() || !wanted->IsAssignableFrom(m_type) || wanted->Kind() == TypeKind::Object)
        return nullptr;
    if (m_type != wanted && m_type->FullName() == wanted->FullName())
        return nullptr; // the same container held another way
    return static_cast<T*>(m_type->UpcastTo(m_value.get(), wanted));
}

} // namespace Kavo::Serialization

#define KAVO_DETAIL_CONCAT2(a, b) a##b
#define KAVO_DETAIL_CONCAT(a, b) KAVO_DETAIL_CONCAT2(a, b)

#define KAVO_TYPE(T, NAME, ...)                                                                                        \
    void KavoDescribe(::Kavo::Serialization::TypeTag<T>, ::Kavo::Serialization::TypeBuilder<T>&);                      \
    [[maybe_unused]] static const ::Kavo::Serialization::Type KAVO_DETAIL_CONCAT(                                      \
        kavoRegisteredAtStart_, __COUNTER__) = ::Kavo::Serialization::detail::RegisterAtStart<T>();                    \
    inline void KavoDescribe(::Kavo::Serialization::TypeTag<T>, ::Kavo::Serialization::TypeBuilder<T>& kavoType) {     \
        using KavoSelf [[maybe_unused]] = T;                                                                           \
        kavoType.Name(NAME __VA_OPT__(, ) __VA_ARGS__);
#define KAVO_BASE(B) kavoType.Base<B>();
#define KAVO_FIELD(member, ...) kavoType.Field(#member, &KavoSelf::member __VA_OPT__(, ) __VA_ARGS__);
#define KAVO_PROPERTY(name, getter, setter, ...)                                                                       \
    kavoType.Property(#name, &KavoSelf::getter, &KavoSelf::setter __VA_OPT__(, ) __VA_ARGS__);                         \
    kavoType.Accessors(#getter, #setter);
#define KAVO_PROPERTY_GET(name, getter, ...)                                                                           \
    kavoType.Property(#name, &KavoSelf::getter, nullptr __VA_OPT__(, ) __VA_ARGS__);                                   \
    kavoType.Accessors(#getter, "");
// Inside a class: declares the code-generated helper that the code generator's file for the class defines (the
// file is included after the class). The generator's own pass over the types defines KAVO_CODEGEN_PASS, so the
// types are described without a helper while their helpers are being written.
#ifdef KAVO_CODEGEN_PASS
#define KAVO_GENERATED_HELPER()
#else
#define KAVO_GENERATED_HELPER()                                                                                        \
    class SerializationHelper;                                                                                         \
    static SerializationHelper KavoSerializationHelper;
#endif
#define KAVO_END() }
#define KAVO_ENUM(E, NAME, ...) KAVO_TYPE(E, NAME __VA_OPT__(, ) __VA_ARGS__) KAVO_END()

#define KAVO_SERIALIZE(includeAll)                                                                                     \
    ::Kavo::Serialization::KavoSerializeAttribute {                                                                    \
        includeAll                                                                                                     \
    }
#define KAVO_MEMBER(index)                                                                                             \
    ::Kavo::Serialization::KavoMemberAttribute {                                                                       \
        index                                                                                                          \
    }
#define KAVO_IGNORE                                                                                                    \
    ::Kavo::Serialization::KavoIgnoreAttribute {}
#define KAVO_CODEGEN_IGNORE                                                                                            \
    ::Kavo::Serialization::CodeGenIgnoreAttribute {}
#define KAVO_VALUE_TYPE                                                                                                \
    ::Kavo::Serialization::KavoValueTypeAttribute {}
#define KAVO_ASSEMBLY(name)                                                                                            \
    ::Kavo::Serialization::KavoAssemblyAttribute {                                                                     \
        name                                                                                                           \
    }
