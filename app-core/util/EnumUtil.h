// app-core/util/EnumUtil.h
//
// EnumUtil<T> — the name and value tables of an enumeration the type registry describes, built when T is first
// used and read-only after: members in ascending order of their values taken as unsigned numbers (declaration
// order among equal values); for two names with one value the value's name is the later one. Unknown names
// answer the default value (0), unknown values an empty text. A T without registered members has empty tables
// and an empty TypeName().
// Threads: any thread once built (the build is a function-local static).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/reflection/TypeRegistry.h"

namespace OrbCore {

template <class T> class EnumUtil {
    static_assert(std::is_enum_v<T>, "EnumUtil<T> is for enumerations");

public:
    static const std::string& TypeName() { return Tables().typeName; }
    static int Count() { return Tables().totalCount; }

    static void GetNames(std::vector<std::string>& ret) {
        ret.clear();
        for (const auto& [name, value] : Tables().members)
            ret.push_back(name);
    }
    static void GetValuesInt(std::vector<std::int32_t>& ret) {
        ret.clear();
        for (const auto& [name, value] : Tables().members)
            ret.push_back(static_cast<std::int32_t>(value));
    }
    static void GetValues(std::vector<T>& ret) {
        ret.clear();
        for (const auto& [name, value] : Tables().members)
            ret.push_back(value);
    }
    static T GetByName(const std::string& name) {
        const auto& map = Tables().nameEnum;
        auto it = map.find(name);
        return it == map.end() ? T{} : it->second;
    }
    // The name of `e`, or an empty text when no member has that value.
    static std::string GetName(T e) {
        const auto& map = Tables().enumName;
        auto it = map.find(e);
        return it == map.end() ? std::string() : it->second;
    }

private:
    struct State {
        std::unordered_map<std::string, T> nameEnum; // _name_enum
        std::unordered_map<T, std::string> enumName; // _enum_name
        std::string typeName;                        // _typeName
        int totalCount = 0;                          // _totalCount
        std::vector<std::pair<std::string, T>> members;
    };

    static const State& Tables() {
        static const State state = [] {
            State s;
            const Platform::Reflection::Type& type = Platform::Reflection::TypeOf<T>();
            s.typeName = type.Name();
            std::vector<Platform::Reflection::EnumMember> members = type.EnumMembers();
            using U = std::make_unsigned_t<std::underlying_type_t<T>>;
            std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
                return static_cast<U>(a.value) < static_cast<U>(b.value);
            });
            for (const auto& member : members) {
                const T value = static_cast<T>(member.value);
                s.members.emplace_back(member.name, value);
                s.nameEnum[member.name] = value;
                s.enumName[value] = member.name;
            }
            s.totalCount = static_cast<int>(members.size());
            return s;
        }();
        return state;
    }
};

} // namespace OrbCore
