// app-core/util/TypeIDProvider.h
//
// TypeIDProvider — one space of run-time type ids: 1, 2, 3, ... in the order types are first asked for, never
// reused, one id per type for the provider's life. Providers number independently of one another.
// Threads: GetTypeID from any thread. A known type is answered under a shared (reader) lock only; a new id is
// handed out under the provider's lock, which looks the type up again first, so two threads asking for the same
// new type at once both get the one id.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/reflection/TypeRegistry.h"

namespace OrbCore {

class TypeIDProvider {
public:
    TypeIDProvider() = default;
    TypeIDProvider(const TypeIDProvider&) = delete;
    TypeIDProvider& operator=(const TypeIDProvider&) = delete;

    std::int32_t GetTypeID(const Platform::Reflection::Type& type);
    template <class T> std::int32_t GetTypeID() { return GetTypeID(Platform::Reflection::TypeOf<T>()); }

private:
    std::atomic<std::int32_t> s_index{0}; // ids given out; written under m_assign
    std::unordered_map<const Platform::Reflection::Type*, std::int32_t> typeIds; // read under m_read (shared)
    std::shared_mutex m_read;
    std::mutex m_assign; // one new id at a time
};

} // namespace OrbCore
