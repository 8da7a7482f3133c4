// platform/json/JsonFields.h
//
// Record descriptions. C++ has no reflection, so a type that is read and written as a JSON object lists its
// members once, in a static Fields() function that returns a std::tuple of JsonField entries (a name and a
// member pointer). Every member walker uses that list: the platform's record reader and writer (JsonRecord.h)
// and the framework's own writer. Members appear in the JSON text in the order of the list.
//
// Example:
//
//     struct ReportConfig {
//         bool enable = false;
//         int uploadInterval = 60;
//         std::string endPoint;
//         std::vector<std::string> bannedStores;
//
//         static constexpr auto Fields() {
//             return std::make_tuple(PLATFORM_JSON_FIELD(ReportConfig, enable),
//                                    PLATFORM_JSON_FIELD(ReportConfig, uploadInterval),
//                                    PLATFORM_JSON_FIELD(ReportConfig, endPoint),
//                                    PLATFORM_JSON_FIELD(ReportConfig, bannedStores));
//         }
//     };
//
// PLATFORM_JSON_FIELD takes the JSON name from the member's own spelling, so the text's member names are
// exactly the record's field names. Use MakeJsonField("name", &Type::member) only where the JSON name must
// differ. A derived record extends its base's list:
//     static constexpr auto Fields() { return std::tuple_cat(Base::Fields(), std::make_tuple(...)); }
#pragma once
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Platform {

// One described member: its JSON name and a pointer to the member.
template <class Record, class Member> struct JsonField {
    std::string_view name;
    Member Record::*member;
};

template <class Record, class Member>
constexpr JsonField<Record, Member> MakeJsonField(std::string_view name, Member Record::*member) {
    return {name, member};
}

#define PLATFORM_JSON_FIELD(Record, member) ::Platform::MakeJsonField(#member, &Record::member)

namespace detail {
template <class T> struct IsTuple : std::false_type {};
template <class... A> struct IsTuple<std::tuple<A...>> : std::true_type {};
} // namespace detail

// A class whose static Fields() returns a tuple of JsonField entries.
template <class T>
concept JsonRecordType = std::is_class_v<T> && requires {
    T::Fields();
} && detail::IsTuple<std::remove_cvref_t<decltype(T::Fields())>>::value;

// Calls f(field) for each described member of T, in list order.
template <JsonRecordType T, class F> constexpr void ForEachJsonField(F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, T::Fields());
}

} // namespace Platform
