// framework/core/json/detail/VorexJSONDetail.h
//
// Machinery behind VorexJSON.h: the type-shape table as traits, the value writer templates and the text
// readers' entry points. Not for use outside framework/core/json.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/core/json/OrderedDictionary.h"
#include "framework/core/json/TypeEnum.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Core::detail {

// A non-owning callable reference: the readers call back into typed code without allocating.
template <class Sig> class FunctionRef;
// A view of a callable: it keeps only the callable's address and a function pointer that knows its
// real type. The callable must therefore outlive the reference. A lambda written in the argument
// list of ReadList or ReadDictionary meets this, because such a temporary lasts until the full
// call expression ends.
template <class R, class... A> class FunctionRef<R(A...)> {
public:
    // The constraint keeps this template from taking a FunctionRef argument, so copying one uses
    // the copy constructor instead of wrapping a reference to a reference.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>) FunctionRef(F&& f) // NOLINT: implicit by design
        : m_object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          m_call([](void* object, A... args) -> R {
              // F is known only here, where the erased pointer gets its type back. The const
              // removed for storage returns with it, since F carries the const when a const
              // callable was passed.
              return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<A>(args)...);
          }) {}
    R operator()(A... args) const { return m_call(m_object, std::forward<A>(args)...); }

private:
    void* m_object;
    R (*m_call)(void*, A...);
};

// ---- text primitives (VorexJSON.cpp) ----

void WriteString(std::string& out, std::string_view text);
void WriteCodePoint(std::string& out, char32_t codePoint);
void WriteFloat(std::string& out, float value);      // "G9"
void WriteDouble(std::string& out, double value);    // "G17"
void WriteRoundTrip(std::string& out, double value); // "R": shortest digits that read back the same
void WriteInteger(std::string& out, std::int64_t value);
void WriteUnsigned(std::string& out, std::uint64_t value);

// The map reader: add(key, valueText) per entry, valueText empty when the entry had no text. Raises
// VorexJSONInvalidException for malformed text.
void ReadDictionary(std::string_view text, FunctionRef<void(std::string& key, std::string& value)> add);
// The list reader: add(elementText) per element, empty for an element without text before a comma.
void ReadList(std::string_view text, FunctionRef<void(std::string& element)> add);

std::int32_t ToInt(const std::string& text); // plain error for bad or out-of-range text
float ToFloat(const std::string& text);      // format error
bool ToBool(const std::string& text);        // format error

// Because these throwers are marked noreturn, value-returning callers such as StrictShape and
// DeserializeDic can end in them without a return statement.
[[noreturn]] void ThrowKeyAdded(const std::string& key);
[[noreturn]] void ThrowNoShape(const std::string& typeName);
[[noreturn]] void ThrowListNotSupported(TypeEnum shape);
[[noreturn]] void ThrowArrayNotSupported(TypeEnum shape);
[[noreturn]] void ThrowDictionaryNotSupported(const std::string& keyName, const std::string& valueName);
std::string DemangledName(const std::type_info& type);

// ---- traits ----

template <class> inline constexpr bool kAlwaysFalse = false;

template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class E> struct IsOptional<std::optional<E>> : std::true_type {};

// Matched by structure rather than by name, so standard maps are written the same way as
// OrderedDictionary. Reading is stricter: it goes by the exact types in the ShapeOf rows.
template <class T>
concept MapLike = requires(const T& m) {
    typename T::key_type;
    typename T::mapped_type;
    m.begin()->first;
    m.begin()->second;
    m.end();
};

// signed char, unsigned char and char8_t are left out and are written as numbers: a std::uint8_t
// of 65 gives 65, while a char of the same value gives "A".
template <class T>
concept CharacterType =
    std::is_same_v<T, char> || std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;

template <class T>
concept StringLike = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

// Strings can be indexed too, so they are excluded here, as are maps. Indexing is required, so
// std::vector, std::array and std::span match, but std::list and std::set do not.
template <class T>
concept IndexedSequence = !StringLike<T> && !MapLike<T> && requires(const T& s) {
    s.size();
    s[0];
    s.begin();
    s.end();
};

// The type table: one row per shape that has a type (shapes 12 and 13 have none).
template <class T> struct ShapeOf {
    // A type without a row still carries a kShape value, so that value means something only after
    // kKnown has been checked.
    static constexpr bool kKnown = false;
    static constexpr TypeEnum kShape = TypeEnum::STRING; // what the tolerant look-up answers
};
template <TypeEnum S> struct ShapeRow {
    static constexpr bool kKnown = true;
    static constexpr TypeEnum kShape = S;
};
template <class V> using StringDic = OrderedDictionary<std::string, V>;
// Rows match exact types only. std::int64_t, double or a std::vector with a custom allocator has
// no row and counts as unknown.
template <> struct ShapeOf<std::string> : ShapeRow<TypeEnum::STRING> {};
template <> struct ShapeOf<std::int32_t> : ShapeRow<TypeEnum::INT> {};
template <> struct ShapeOf<float> : ShapeRow<TypeEnum::FLOAT> {};
template <> struct ShapeOf<bool> : ShapeRow<TypeEnum::BOOL> {};
template <> struct ShapeOf<std::vector<std::string>> : ShapeRow<TypeEnum::STRING_LIST> {};
template <> struct ShapeOf<std::vector<std::int32_t>> : ShapeRow<TypeEnum::INT_LIST> {};
template <> struct ShapeOf<std::vector<float>> : ShapeRow<TypeEnum::FLOAT_LIST> {};
template <> struct ShapeOf<std::vector<bool>> : ShapeRow<TypeEnum::BOOL_LIST> {};
template <> struct ShapeOf<StringDic<std::string>> : ShapeRow<TypeEnum::STRING_STRING_DIC> {};
template <> struct ShapeOf<StringDic<std::int32_t>> : ShapeRow<TypeEnum::STRING_INT_DIC> {};
template <> struct ShapeOf<StringDic<float>> : ShapeRow<TypeEnum::STRING_FLOAT_DIC> {};
template <> struct ShapeOf<StringDic<bool>> : ShapeRow<TypeEnum::STRING_BOOL_DIC> {};
template <>
struct ShapeOf<StringDic<StringDic<StringDic<std::vector<std::int32_t>>>>>
    : ShapeRow<TypeEnum::STRING_STRING_STRING_INT_LIST_DIC_DIC> {};

// The kKnown test must stay: without it, double would pass as STRING through the fallback value.
// The range test relies on the numeric order of TypeEnum, so an enumerator placed between two
// bounds joins that group.
template <class T> constexpr bool InShapes(TypeEnum low, TypeEnum high) {
    return ShapeOf<T>::kKnown && ShapeOf<T>::kShape >= low && ShapeOf<T>::kShape <= high;
}
template <class T> inline constexpr bool kIsScalar = InShapes<T>(TypeEnum::STRING, TypeEnum::BOOL);
template <class T> inline constexpr bool kIsScalarList = InShapes<T>(TypeEnum::STRING_LIST, TypeEnum::BOOL_LIST);
template <class T>
inline constexpr bool kIsScalarDic = InShapes<T>(TypeEnum::STRING_STRING_DIC, TypeEnum::STRING_BOOL_DIC);

// A readable name for messages: string, int, List<int>, Dictionary<string,int>, else the C++ name.
template <class T> std::string TypeName() {
    // Containers are named by recursion, so an OrderedDictionary from std::string to
    // std::vector<std::int32_t> gives Dictionary<string,List<int>>.
    if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return "long";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (IsVector<T>::value)
        return "List<" + TypeName<typename T::value_type>() + ">";
    else if constexpr (MapLike<T>)
        return "Dictionary<" + TypeName<typename T::key_type>() + "," + TypeName<typename T::mapped_type>() + ">";
    else
        return DemangledName(typeid(T));
}

// The shape of T; raises the table's missing-key error (std::out_of_range) for a type without a row.
template <class T> TypeEnum StrictShape() {
    // The row is looked up at compile time, but a missing one raises only at run time.
    // DeserializeList<double> therefore compiles and throws when called, before it reads the text.
    if constexpr (ShapeOf<T>::kKnown)
        return ShapeOf<T>::kShape;
    else
        ThrowNoShape(TypeName<T>());
}

// A scalar element or value from its collected text; empty text gives the default value.
template <class T> T ConvertScalar(std::string& text) {
    // ReadList reports an element without text as empty, so [1,,2] read as integers gives 1, 0, 2.
    // Returning here also keeps empty text away from ToInt, ToFloat and ToBool.
    if (text.empty())
        return T{};
    // The caller's string is moved from, so a reader must not count on its contents after the
    // callback returns.
    if constexpr (std::is_same_v<T, std::string>)
        return std::move(text);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return ToInt(text);
    else if constexpr (std::is_same_v<T, float>)
        return ToFloat(text);
    else
        return ToBool(text);
}

// The map reader into a text-keyed map whose values come from convert(valueText).
template <class V, class Convert> StringDic<V> ReadMap(std::string_view json, Convert&& convert) {
    StringDic<V> map;
    ReadDictionary(json, [&](std::string& key, std::string& text) {
        // An entry without text never reaches convert; it stores V{}, such as 0, false or an empty
        // list.
        if (text.empty()) {
            map.Add(std::move(key), V{}); // a repeat raises the map's own duplicate-key error
            return;
        }
        // Conversion comes before the key check, so a repeated key with a bad value reports the
        // bad value, not the repeat.
        V value = convert(text);
        // Checked before Add so that a repeat raises the reader's own error: {"a":1,"a":2} ends in
        // "a has been added".
        if (map.ContainsKey(key))
            ThrowKeyAdded(key);
        map.Add(std::move(key), std::move(value));
    });
    return map;
}

// ---- writer ----

template <class T> void WriteValue(std::string& out, const T& value);

// JSON member names must be text, so every accepted key ends up quoted. A null character pointer
// becomes an empty name, not null. An enum key goes by its underlying value, and a bool key does
// not compile.
template <class K> void WriteKey(std::string& out, const K& key) {
    if constexpr (StringLike<K>)
        WriteString(out, key);
    else if constexpr (std::is_same_v<K, const char*> || std::is_same_v<K, char*>)
        WriteString(out, key ? std::string_view(key) : std::string_view());
    else if constexpr (CharacterType<K>)
        WriteValue(out, key);
    else if constexpr (std::is_enum_v<K>)
        WriteKey(out, static_cast<std::underlying_type_t<K>>(key));
    else if constexpr (std::is_integral_v<K> && !std::is_same_v<K, bool>) {
        // WriteInteger and WriteUnsigned append bare digits, so the number is built apart and then
        // quoted: key -5 becomes "-5".
        std::string digits;
        if constexpr (std::is_signed_v<K>)
            WriteInteger(digits, key);
        else
            WriteUnsigned(digits, key);
        WriteString(out, digits);
    } else
        static_assert(kAlwaysFalse<K>, "map key type not supported by VorexJSON::Serialize");
}

// The order of the branches matters. Character pointers and char arrays come before general
// pointers and arrays, or text would be written as a single character or as a list. bool comes
// before the integers, or true would become 1. Records come last, so a record that is also a
// sequence or a map is written as that container.
template <class T> void WriteValue(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        out += "null";
    } else if constexpr (StringLike<T>) {
        WriteString(out, value);
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        // The null test must come first, because building a std::string_view from a null pointer
        // is undefined.
        if (value == nullptr)
            out += "null";
        else
            WriteString(out, value);
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>) {
        // A string literal: its text up to the terminator.
        WriteString(out, std::string_view(value, std::char_traits<char>::length(value)));
    } else if constexpr (std::is_pointer_v<T>) {
        // The pointed-to value is written in place, with no record of objects already visited, so
        // the data must not point back to itself.
        if (value == nullptr)
            out += "null";
        else
            WriteValue(out, *value);
    } else if constexpr (IsOptional<T>::value) {
        if (!value)
            out += "null";
        else
            WriteValue(out, *value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_array_v<T> || IndexedSequence<T>) {
        // The comma goes before each element except the first, so an empty sequence gives [] and
        // no comma trails.
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            WriteValue(out, element);
        }
        out += ']';
    } else if constexpr (MapLike<T>) {
        out += '{';
        bool first = true;
        for (const auto& entry : value) {
            if (!first)
                out += ',';
            first = false;
            // Keys go through WriteKey, not WriteValue, so that numbers are quoted: a map from 1
            // to true gives {"1":true}.
            WriteKey(out, entry.first);
            out += ':';
            WriteValue(out, entry.second);
        }
        out += '}';
    } else if constexpr (std::is_same_v<T, char>) {
        // A lone char has no terminator, so its length of one is passed explicitly.
        WriteString(out, std::string_view(&value, 1));
    } else if constexpr (CharacterType<T>) {
        // The character is first turned into text and then passed to WriteString, so a wide quote
        // or newline is escaped like a narrow one.
        std::string text;
        WriteCodePoint(text, static_cast<char32_t>(value));
        WriteString(out, text);
    } else if constexpr (std::is_same_v<T, float>) {
        WriteFloat(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        WriteDouble(out, value);
    } else if constexpr (std::is_same_v<T, long double>) {
        // Precision beyond double is dropped. The shortest form is used here, so 0.1L gives 0.1,
        // while the double 0.1 gives 0.10000000000000001 with 17 digits.
        WriteRoundTrip(out, static_cast<double>(value));
    } else if constexpr (std::is_enum_v<T>) {
        // Enums are written by value, not by name: VorexJSONExceptionType::Invalid gives 1.
        WriteValue(out, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        WriteInteger(out, value);
    } else if constexpr (std::is_integral_v<T>) {
        // Unsigned types have their own path so that values above the signed 64-bit maximum keep
        // their magnitude.
        WriteUnsigned(out, value);
    } else if constexpr (Platform::JsonRecordType<T>) {
        out += '{';
        bool first = true;
        Platform::ForEachJsonField<T>([&](const auto& field) {
            if (!first)
                out += ',';
            first = false;
            // The field name is copied as it stands, without escaping, so names in a Fields() list
            // must not contain quotes, backslashes or control characters.
            out += '"';
            out += field.name;
            out += "\":";
            WriteValue(out, value.*(field.member));
        });
        out += '}';
    } else {
        // The condition depends on T, so it fails only when this branch is instantiated, not
        // whenever the header is included.
        static_assert(kAlwaysFalse<T>, "VorexJSON::Serialize: describe this type with a static Fields() list");
    }
}

} // namespace Vorex::Core::detail
