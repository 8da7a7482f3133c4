// framework/core/json/VorexJSON.h
//
// VorexJSON — the framework's own JSON writer and reader; static operations only.
//
// Writer: Serialize(value) gives compact JSON with no white space of its own. Null pointers, std::nullptr_t
// and empty optionals give null; text is quoted with seven escapes (\b \t \n \f \r \" \\), every other
// character (other control characters, "/" and non-ASCII) written unchanged; lists and arrays give [...];
// maps give {...} in their enumeration order; a char gives a one-character text; float is written "G9"
// (0.1f gives 0.100000001, 1e10f gives 1E+10), double "G17", integers in plain decimal; NaN and the
// infinities are written NaN, Infinity and -Infinity; a record described by a static Fields() list (see
// platform/json/JsonFields.h) gives its members in list order.
//
// Reader: straight into one of the type shapes of TypeEnum, without a document tree, by a lenient
// character-level grammar: a double quote only switches an in-string state, white space outside strings is
// dropped (inside numbers too: {a : 1 2} reads a = 12), keys need no quotes, a trailing comma is accepted,
// and a nested list or map is collected as text and read again by the reader of the inner shape.
//   "no text" comes out as an empty string (the reader never produces an empty text otherwise), "no list or
//   map" as an empty one.
//
// Shapes and types: text std::string, integer std::int32_t, float float, boolean bool, list std::vector,
// map OrderedDictionary<std::string, V> (insertion order kept).
//
// Errors: VorexJSONInvalidException for malformed text ("invlid json, ':' at 4" and the end-of-text errors);
// VorexJSONNotSupportedException for a shape an entry cannot produce; std::runtime_error "a has been added"
// for a repeated key and "invalid str for int \"x\"" for a bad integer; std::invalid_argument for a bad float,
// boolean or \u escape, and for a key repeated with an empty value (the map's own error); std::out_of_range for
// a type parameter that the type table lacks. Nesting deeper than kMaxDepth brackets inside one text raises
// the invalid-character error for the bracket that goes too deep.
//
// Threads: every call works in its own buffers, so calls on several threads may overlap.
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/core/json/OrderedDictionary.h"
#include "framework/core/json/TypeEnum.h"
#include "framework/core/json/VorexJSONException.h"
#include "framework/core/json/detail/VorexJSONDetail.h"

namespace Vorex::Core {

// A type given at run time to VorexJSON::DeserializeJson.
class JsonRuntimeType {
public:
    enum class Kind { Text, Int, Float, List, Map, Other };

    static JsonRuntimeType Text() { return JsonRuntimeType(Kind::Text); }
    static JsonRuntimeType Int() { return JsonRuntimeType(Kind::Int); }
    static JsonRuntimeType Float() { return JsonRuntimeType(Kind::Float); }
    static JsonRuntimeType Other() { return JsonRuntimeType(Kind::Other); }
    static JsonRuntimeType ListOf(JsonRuntimeType element);
    static JsonRuntimeType MapOf(JsonRuntimeType value); // text keys

    // The run-time type of a C++ type: std::string, std::int32_t, float, std::vector, maps; else Other.
    template <class T> static JsonRuntimeType Of() {
        if constexpr (std::is_same_v<T, std::string>)
            return Text();
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return Int();
        else if constexpr (std::is_same_v<T, float>)
            return Float();
        else if constexpr (detail::IsVector<T>::value)
            return ListOf(Of<typename T::value_type>());
        else if constexpr (detail::MapLike<T>)
            return MapOf(Of<typename T::mapped_type>());
        else
            return Other();
    }

    Kind GetKind() const { return m_kind; }
    // The element type of a list or the value type of a map; Other for the rest.
    const JsonRuntimeType& Inner() const;

private:
    explicit JsonRuntimeType(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    std::shared_ptr<const JsonRuntimeType> m_inner;
};

class VorexJSON {
public:
    VorexJSON() = delete;

    // Brackets and braces nested deeper than this inside one text are refused.
    static constexpr int kMaxDepth = 512;

    // Error texts. A misplaced character gives kInvalidCharPrefix + the character + kInvalidCharAt + its
    // position; a bad integer kInvalidInt + the text + one double quote; {0} and {1} holes are filled in order.
    static constexpr std::string_view kInvalidCharPrefix = "invlid json, '";
    static constexpr std::string_view kInvalidCharAt = "' at ";
    static constexpr std::string_view kMapOpenString = "another \" is needed";
    static constexpr std::string_view kMapOpenObject = "'}' is needed";
    static constexpr std::string_view kListOpenString = "a another \" needed";
    static constexpr std::string_view kListOpenList = "']' is needed";
    static constexpr std::string_view kListNotSupported = "List with type {0} is not supported";
    static constexpr std::string_view kArrayNotSupported = "Array with type {0} is not supported";
    static constexpr std::string_view kDictionaryNotSupported = "Dictionary<{0},{1}> is not supported";
    static constexpr std::string_view kKeyAdded = "{0} has been added";
    static constexpr std::string_view kInvalidInt = "invalid str for int \"";

    using StringStringStringIntListDicDicDic =
        OrderedDictionary<std::string,
                          OrderedDictionary<std::string, OrderedDictionary<std::string, std::vector<std::int32_t>>>>;

    // The value as compact JSON text (see the file comment).
    template <class T> static std::string Serialize(const T& obj) {
        std::string out;
        detail::WriteValue(out, obj);
        return out;
    }

    // A list of T: T a scalar shape (list of text, integers, floats or booleans), a list of one (list of
    // lists) or a text-keyed map of one (list of maps).
    template <class T> static std::vector<T> DeserializeList(std::string_view json) {
        const TypeEnum shape = detail::StrictShape<T>();
        std::vector<T> list;
        if constexpr (detail::kIsScalar<T>) {
            detail::ReadList(json, [&](std::string& text) { list.push_back(detail::ConvertScalar<T>(text)); });
        } else if constexpr (detail::kIsScalarList<T>) {
            detail::ReadList(json, [&](std::string& text) {
                list.push_back(text.empty() ? T{} : DeserializeList<typename T::value_type>(text));
            });
        } else if constexpr (detail::kIsScalarDic<T>) {
            detail::ReadList(json, [&](std::string& text) {
                list.push_back(text.empty() ? T{} : DeserializeDic<std::string, typename T::mapped_type>(text));
            });
        } else {
            detail::ThrowListNotSupported(shape);
        }
        return list;
    }

    // A fixed-length sequence of scalar T (text, integer, float or boolean).
    template <class T> static std::vector<T> DeserializeArray(std::string_view json) {
        const TypeEnum shape = detail::StrictShape<T>();
        std::vector<T> array;
        if constexpr (detail::kIsScalar<T>)
            detail::ReadList(json, [&](std::string& text) { array.push_back(detail::ConvertScalar<T>(text)); });
        else
            detail::ThrowArrayNotSupported(shape);
        array.shrink_to_fit();
        return array;
    }

    // A text-keyed map whose values are a scalar shape, a list of one or a text-keyed map of one. Any other
    // key type or value type raises VorexJSONNotSupportedException; for a value type that the type table
    // lacks the text is read first, so malformed text still raises its own error.
    template <class TKey, class TValue> static OrderedDictionary<TKey, TValue> DeserializeDic(std::string_view json) {
        (void)detail::StrictShape<TKey>();
        if constexpr (!std::is_same_v<TKey, std::string>) {
            detail::ThrowDictionaryNotSupported(detail::TypeName<TKey>(), detail::TypeName<TValue>());
        } else if constexpr (detail::kIsScalar<TValue>) {
            return detail::ReadMap<TValue>(json, [](std::string& text) { return detail::ConvertScalar<TValue>(text); });
        } else if constexpr (detail::kIsScalarList<TValue>) {
            return detail::ReadMap<TValue>(
                json, [](std::string& text) { return DeserializeList<typename TValue::value_type>(text); });
        } else if constexpr (detail::kIsScalarDic<TValue>) {
            return detail::ReadMap<TValue>(json, [](std::string& text) {
                return DeserializeDic<std::string, typename TValue::mapped_type>(text);
            });
        } else {
            if constexpr (!detail::ShapeOf<TValue>::kKnown)
                (void)detail::ReadMap<std::string>(json, [](std::string& text) { return std::move(text); });
            detail::ThrowDictionaryNotSupported(detail::TypeName<TKey>(), detail::TypeName<TValue>());
        }
    }

    // An untyped value read by a type given at run time: a map (OrderedDictionary<std::string, std::any>,
    // text keys), a list (std::vector<std::any>), an integer (std::int32_t, the whole text; std::invalid_argument
    // otherwise), a float, the text itself unchanged (quotes included), or an empty std::any for Other and for
    // entries without text.
    static std::any DeserializeJson(const JsonRuntimeType& type, std::string_view json);

    // A map of text to (map of text to (map of text to list of integers)), every level read.
    static StringStringStringIntListDicDicDic StringStringStringIntListDicDicDicParser(std::string_view json);
};

} // namespace Vorex::Core
