// platform/json/JsonRecord.h
//
// JsonRecord — the platform's JSON record reader and writer: a record type (see JsonFields.h for how a record
// describes its members) is written as one JSON object whose members carry the record's field names, and read
// back from such an object. Like the engine facility it stands for, it takes records only: a top-level list or
// array cannot be written or read directly (the templates refuse such types at compile time, and the reader
// refuses a top-level value that is not an object). Wrap a list in a one-field record to carry it.
//
// Member types: bool, integers (range-checked on reading), float and double, enumerations (as their
// underlying integer), std::string, std::vector and std::array of any of these, nested records, and
// std::shared_ptr of any of these for a value that may be absent (a null pointer is written as null).
// Reading: members absent from the text keep their current values, members the record does not describe are
// ignored, a null leaves a nested record unchanged, empties a string or list, resets a shared_ptr and reads a
// float as NaN. A shared_ptr member read from a value is a new object (a copy of the current one, or a default
// one, with the text laid over it): objects the old pointer is shared with are never written.
// A member of the wrong JSON type raises JsonException naming its path ("items[2].name").
//
//     ReportConfig config = Platform::JsonRecord::FromJson<ReportConfig>(text);
//     std::string text = Platform::JsonRecord::ToJson(config); // {"enable":false,"uploadInterval":60,...}
//
// Threads: stateless; any thread.
#pragma once
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json/JsonDocument.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonFields.h"

namespace Platform {

namespace detail {

// Where a value sits in the text, kept on the stack and formatted only when reading fails.
struct JsonPath {
    const JsonPath* parent = nullptr;
    std::string_view name;
    std::size_t index = 0;
    bool isIndex = false;
};

[[noreturn]] void ThrowJsonTypeError(const JsonPath* path, std::string_view expected);
[[noreturn]] void ThrowJsonNotAnObject();

template <class T> struct IsStdVector : std::false_type {};
template <class E, class A> struct IsStdVector<std::vector<E, A>> : std::true_type {};
template <class T> struct IsStdArray : std::false_type {};
template <class E, std::size_t N> struct IsStdArray<std::array<E, N>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class E> struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {};
template <class> inline constexpr bool kAlwaysFalse = false;

template <class T> void WriteJsonValue(JsonWriteNode node, const T& value);
template <class T> void ReadJsonValue(JsonReadNode node, T& value, const JsonPath* path);

template <JsonRecordType T> void WriteJsonRecord(JsonWriteNode node, const T& record) {
    node.MakeObject();
    ForEachJsonField<T>([&](const auto& field) { WriteJsonValue(node.Member(field.name), record.*(field.member)); });
}

template <JsonRecordType T> void ReadJsonRecord(JsonReadNode node, T& record, const JsonPath* path) {
    ForEachJsonField<T>([&](const auto& field) {
        if (const auto member = node.Member(field.name)) {
            const JsonPath here{path, field.name};
            ReadJsonValue(*member, record.*(field.member), &here);
        }
    });
}

template <class T> void WriteJsonValue(JsonWriteNode node, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        node.SetBool(value);
    } else if constexpr (std::is_enum_v<T>) {
        WriteJsonValue(node, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        node.SetInt64(value);
    } else if constexpr (std::is_integral_v<T>) {
        node.SetUInt64(value);
    } else if constexpr (std::is_same_v<T, float>) {
        node.SetFloat(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        node.SetDouble(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        node.SetString(value);
    } else if constexpr (IsStdVector<T>::value || IsStdArray<T>::value) {
        node.MakeArray();
        for (const auto& element : value)
            WriteJsonValue<typename T::value_type>(node.Append(), element);
    } else if constexpr (IsSharedPtr<T>::value) {
        if (value)
            WriteJsonValue<typename T::element_type>(node, *value);
        else
            node.SetNull();
    } else if constexpr (JsonRecordType<T>) {
        WriteJsonRecord(node, value);
    } else {
        static_assert(kAlwaysFalse<T>, "member type not supported by the JSON record writer");
    }
}

template <class T> void ReadJsonValue(JsonReadNode node, T& value, const JsonPath* path) {
    const JsonKind kind = node.Kind();
    if constexpr (std::is_same_v<T, bool>) {
        if (kind != JsonKind::Boolean)
            ThrowJsonTypeError(path, "a boolean");
        value = node.GetBool();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        ReadJsonValue(node, raw, path);
        value = static_cast<T>(raw);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t v = 0;
        if (!node.TryGetInt64(v) || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            ThrowJsonTypeError(path, "an integer within the member's range");
        value = static_cast<T>(v);
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t v = 0;
        if (!node.TryGetUInt64(v) || v > std::numeric_limits<T>::max())
            ThrowJsonTypeError(path, "an integer within the member's range");
        value = static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (kind == JsonKind::Number)
            value = static_cast<T>(node.GetDouble());
        else if (kind == JsonKind::Null)
            value = std::numeric_limits<T>::quiet_NaN(); // the writer's form of a non-finite value
        else
            ThrowJsonTypeError(path, "a number");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (kind == JsonKind::String)
            value = node.GetString();
        else if (kind == JsonKind::Null)
            value.clear();
        else
            ThrowJsonTypeError(path, "a string");
    } else if constexpr (IsStdVector<T>::value) {
        if (kind == JsonKind::Null) {
            value.clear();
            return;
        }
        if (kind != JsonKind::Array)
            ThrowJsonTypeError(path, "an array");
        T list;
        list.reserve(node.Size());
        for (std::size_t i = 0; i < node.Size(); ++i) {
            typename T::value_type element{};
            const JsonPath here{path, {}, i, true};
            ReadJsonValue(node.At(i), element, &here);
            list.push_back(std::move(element));
        }
        value = std::move(list);
    } else if constexpr (IsStdArray<T>::value) {
        if (kind != JsonKind::Array || node.Size() != value.size())
            ThrowJsonTypeError(path, "an array of " + std::to_string(value.size()) + " elements");
        for (std::size_t i = 0; i < value.size(); ++i) {
            const JsonPath here{path, {}, i, true};
            ReadJsonValue(node.At(i), value[i], &here);
        }
    } else if constexpr (IsSharedPtr<T>::value) {
        using Element = typename T::element_type;
        if (kind == JsonKind::Null) {
            value.reset();
            return;
        }
        auto fresh = value ? std::make_shared<Element>(*value) : std::make_shared<Element>();
        ReadJsonValue(node, *fresh, path);
        value = std::move(fresh);
    } else if constexpr (JsonRecordType<T>) {
        if (kind == JsonKind::Null)
            return;
        if (kind != JsonKind::Object)
            ThrowJsonTypeError(path, "an object");
        ReadJsonRecord(node, value, path);
    } else {
        static_assert(kAlwaysFalse<T>, "member type not supported by the JSON record reader");
    }
}

} // namespace detail

class JsonRecord {
public:
    // The record as one JSON object; compact (no white space) unless prettyPrint.
    template <JsonRecordType T> static std::string ToJson(const T& record, bool prettyPrint = false) {
        JsonDocument doc;
        detail::WriteJsonRecord(doc.MutableRoot(), record);
        return doc.Dump(prettyPrint);
    }

    // A default-made record overwritten from json. Raises JsonException (see the file comment).
    template <JsonRecordType T>
    requires std::default_initializable<T>
    static T FromJson(std::string_view json) {
        T record{};
        Read(json, record);
        return record;
    }

    // Overwrites the members of record that json names; the others keep their values. On failure record is
    // left as it was.
    template <JsonRecordType T> static void FromJsonOverwrite(std::string_view json, T& record) {
        if constexpr (std::is_copy_constructible_v<T> && std::is_move_assignable_v<T>) {
            T copy = record;
            Read(json, copy);
            record = std::move(copy);
        } else {
            Read(json, record);
        }
    }

    // The record read from `json` (the text of `file`) only when its shape is whole: a JSON object holding
    // every described top-level member, each of its type. Otherwise none, with `error` set to
    // "<file>: <field>: missing" for the first absent member or "<file>: <the reader's message>"; nothing is
    // read into any record then, so a caller applies all or nothing.
    template <JsonRecordType T>
    requires std::default_initializable<T>
    static std::optional<T> FromJsonChecked(std::string_view json, std::string_view file, std::string& error) {
        try {
            const JsonDocument doc = JsonDocument::Parse(json);
            const JsonReadNode root = doc.Root();
            if (root.Kind() != JsonKind::Object)
                detail::ThrowJsonNotAnObject();
            std::string_view missing;
            ForEachJsonField<T>([&](const auto& field) {
                if (missing.empty() && !root.Member(field.name))
                    missing = field.name;
            });
            if (!missing.empty()) {
                error = std::string(file) + ": " + std::string(missing) + ": missing";
                return std::nullopt;
            }
            T record{};
            detail::ReadJsonRecord(root, record, nullptr);
            return record;
        } catch (const JsonException& e) {
            error = std::string(file) + ": " + e.what();
            return std::nullopt;
        }
    }

    // Overwrites the members of record that the object `node` names, by the rules above, for a record kept inside
    // a larger document that its owner walks itself (a list of records of several types). Raises JsonException
    // naming the member's path below node; record may be partly written then.
    template <JsonRecordType T> static void ReadNode(JsonReadNode node, T& record) {
        if (node.Kind() != JsonKind::Object)
            detail::ThrowJsonNotAnObject();
        detail::ReadJsonRecord(node, record, nullptr);
    }
    // Writes record's members into `node` as one object.
    template <JsonRecordType T> static void WriteNode(JsonWriteNode node, const T& record) {
        detail::WriteJsonRecord(node, record);
    }

private:
    template <JsonRecordType T> static void Read(std::string_view json, T& record) {
        const JsonDocument doc = JsonDocument::Parse(json);
        const JsonReadNode root = doc.Root();
        if (root.Kind() != JsonKind::Object)
            detail::ThrowJsonNotAnObject();
        detail::ReadJsonRecord(root, record, nullptr);
    }
};

} // namespace Platform
