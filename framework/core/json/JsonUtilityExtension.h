// framework/core/json/JsonUtilityExtension.h
//
// JsonUtilityExtension — static helpers over the platform's JSON record reader and writer
// (platform/json/JsonRecord.h), which take records only. A list type (std::vector or std::array) travels
// through them wrapped in a one-field Pack record: written as {"data":[...]} and cut back to [...], read by
// wrapping the text as {"data":...}. The remaining operations are short names for VorexJSON's typed readers.
//
//     std::string text = JsonUtilityExtension::ToJson(std::vector<int>{1, 2});                 // [1,2]
//     auto modules = JsonUtilityExtension::FromJsonArray<std::vector<std::string>>(text);
//
// Errors are not caught: Platform::JsonException from the record reader, VorexJSON's errors from the others.
// Threads: stateless; any thread.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "framework/core/json/OrderedDictionary.h"
#include "framework/core/json/VorexJSON.h"
#include "platform/json/JsonFields.h"
#include "platform/json/JsonRecord.h"

namespace Vorex::Core {

// Carries a list or array through the record reader and writer.
template <class T> struct Pack {
    T data{};

    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(Pack, data)); }
};

// The list types: indexed sequences that the record writer can hold as a member.
template <class T>
concept JsonListType = Platform::detail::IsStdVector<T>::value || Platform::detail::IsStdArray<T>::value;

class JsonUtilityExtension {
public:
    JsonUtilityExtension() = delete;

    // A record as its compact JSON object; a list type as its compact JSON array.
    template <class T>
    requires(JsonListType<T> || Platform::JsonRecordType<T>) static std::string ToJson(const T& obj) {
        if constexpr (JsonListType<T>) {
            const std::string packed = Platform::JsonRecord::ToJson(Pack<T>{obj});
            // Drop the leading {"data": (8 characters) and the closing brace.
            return packed.substr(kPackPrefix.size(), packed.size() - kPackPrefix.size() - 1);
        } else {
            return Platform::JsonRecord::ToJson(obj);
        }
    }

    // No value gives null.
    template <class T> static std::string ToJson(const T* obj) { return obj ? ToJson(*obj) : std::string(kNull); }
    template <class T> static std::string ToJson(const std::optional<T>& obj) {
        return obj ? ToJson(*obj) : std::string(kNull);
    }
    static std::string ToJson(std::nullptr_t) { return std::string(kNull); }

    // None for the text null; else a list type by FromJsonArray, a record by the record reader.
    template <class T>
    requires(JsonListType<T> || Platform::JsonRecordType<T>) static std::optional<T> FromJson(std::string_view json) {
        if (json == kNull)
            return std::nullopt;
        if constexpr (JsonListType<T>)
            return FromJsonArray<T>(json);
        else
            return Platform::JsonRecord::FromJson<T>(json);
    }

    // A top-level JSON array as list type T.
    template <JsonListType T> static T FromJsonArray(std::string_view json) {
        std::string wrapped;
        wrapped.reserve(kPackPrefix.size() + json.size() + 1);
        wrapped += kPackPrefix;
        wrapped += json;
        wrapped += '}';
        return Platform::JsonRecord::FromJson<Pack<T>>(wrapped).data;
    }

    template <class T> static std::vector<T> FromJsonTArray(std::string_view json) {
        return VorexJSON::DeserializeArray<T>(json);
    }

    static OrderedDictionary<std::string, std::string> FromJsonStringStringDic(std::string_view json);
    static OrderedDictionary<std::string, std::int32_t> FromJsonStringIntDic(std::string_view json);
    static OrderedDictionary<std::string, float> FromJsonStringFloatDic(std::string_view json);

    // The text of no value.
    static constexpr std::string_view kNull = "null";

private:
    static constexpr std::string_view kPackPrefix = "{\"data\":";
};

} // namespace Vorex::Core
