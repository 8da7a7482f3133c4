// framework/core/utility/VorexUtil.h
//
// VorexUtil — duplicate removal, the standard-name test and enumeration names. C++ has no reflection, so an
// enumeration registers its (value, name) table once with RegisterEnum; the name helpers then answer from
// that per-type cache for the life of the process.
// Threads: StripRepeat and IsStandardName are stateless. The enumeration caches are guarded by a lock per
// type, so registering and looking up may happen on any thread.
#pragma once
#include <algorithm>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/base/VorexException.h"

namespace Vorex {

class VorexUtil {
public:
    // Removes every element equal to an earlier one, keeping first occurrences in their order.
    template <class T> static void StripRepeat(std::vector<T>& list) {
        for (std::size_t i = list.size(); i-- > 1;) {
            if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) !=
                list.begin() + static_cast<std::ptrdiff_t>(i))
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // One or more ASCII letters, then any ASCII letters, digits and underscores.
    static bool IsStandardName(std::string_view name);

    // Registers (or extends) the names of enumeration E. Where two names share a value the first one
    // registered is that value's name; every name still resolves to its value.
    template <class E> static void RegisterEnum(std::initializer_list<std::pair<E, std::string_view>> table) {
        static_assert(std::is_enum_v<E>);
        EnumCache<E>& cache = Cache<E>();
        std::lock_guard lock(cache.mutex);
        for (const auto& [value, name] : table) {
            cache.names.emplace(value, std::string(name));
            cache.values.emplace(std::string(name), value);
        }
        cache.registered = true;
    }

    // The registered name of `e`; empty when the value has none. Raises VorexException when E was never
    // registered, as that is a programming error.
    template <class E> static std::string GetEnumString(E e) {
        EnumCache<E>& cache = RegisteredCache<E>();
        std::lock_guard lock(cache.mutex);
        const auto it = cache.names.find(e);
        return it == cache.names.end() ? std::string() : it->second;
    }

    // True when `eName` is one of E's names, case included.
    template <class E> static bool doesEnumHaveName(std::string_view eName) {
        return GetEnumValue<E>(eName).has_value();
    }

    // The value named `eName`, or none.
    template <class E> static std::optional<E> GetEnumValue(std::string_view eName) {
        EnumCache<E>& cache = RegisteredCache<E>();
        std::lock_guard lock(cache.mutex);
        const auto it = cache.values.find(std::string(eName));
        if (it == cache.values.end())
            return std::nullopt;
        return it->second;
    }

private:
    template <class E> struct EnumCache {
        std::mutex mutex;
        bool registered = false;         // under mutex
        std::map<E, std::string> names;  // under mutex
        std::map<std::string, E> values; // under mutex
    };

    template <class E> static EnumCache<E>& Cache() {
        static EnumCache<E> cache;
        return cache;
    }

    template <class E> static EnumCache<E>& RegisteredCache() {
        EnumCache<E>& cache = Cache<E>();
        std::lock_guard lock(cache.mutex);
        if (!cache.registered)
            throw VorexException("Enumeration not registered with VorexUtil::RegisterEnum");
        return cache;
    }
};

} // namespace Vorex
