// native/core/containers/INative.h
//
// The handle protocol every native container follows. A container is a small value, its handle (a pointer to
// a buffer record that AllocatorManager allocated, the allocator kind, for some a few caches); copies share
// the buffer, so a change made through one copy (an added element, a grown data block) shows through all of
// them. Nothing is freed automatically: the owner calls Dispose once.
// - ToPtr gives the address of the buffer record; ConvertFrom and Convert rebuild a handle from it, so that a
//   container can be kept inside other unmanaged structures. A rebuilt handle learns its allocator kind from
//   the block the first time it needs it (allocator()), and grows in that kind.
// - isAllocated asks the allocator manager whether the record is a live block: false for an empty handle, and
//   for a copy whose buffer was disposed through another copy (until a new block lands at that address).
// - Equality and hash are by buffer address; the cached kind takes no part. The bitmap compares contents.
// Differences from a std container: no ownership, no destructor, no bounds checks in normal builds.
// Debug checks exist only in builds with NATIVE_DEBUG (a CMake option that defines the macro for every target):
// a call on an empty or stale handle raises NativeNullReferenceException, a Convert onto a handle that already
// holds a buffer raises NativeConvertException, and the containers check their indices and lengths.
// Threads: no locks. A container, with all copies of its handle, is changed by one thread at a time.
#pragma once
#include <any>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/AllocatorType.h"
#include "native/core/memory/NativePtr.h"

// Runs a debug check in NATIVE_DEBUG builds; removes it, with its arguments, from every other build.
#ifdef NATIVE_DEBUG
#define NATIVE_CHECK(check) check
#else
#define NATIVE_CHECK(check) static_cast<void>(0)
#endif

namespace framework::Native::core {

// A handle that turns into the address of its buffer record and back.
template <class T>
concept INative = requires(T handle, const T& constHandle, NativePtr ptr) {
    { constHandle.ToPtr() } -> std::same_as<NativePtr>;
    handle.Convert(ptr);
};

namespace detail {

inline const std::uint8_t* BufferBytes(const void* buffer) {
    return static_cast<const std::uint8_t*>(buffer);
}

inline bool IsLiveBuffer(const void* buffer) {
    return AllocatorManager::MemValidate(BufferBytes(buffer));
}

// The cached kind, looked up in the block (and kept in `cached`) while it is None. Invalidate for no buffer.
inline AllocatorType ResolveAllocator(AllocatorType& cached, const void* buffer) {
    if (cached == AllocatorType::None)
        cached = AllocatorManager::GetAllocator(BufferBytes(buffer));
    return cached;
}

// The low 32 bits of the buffer address; 0 for no buffer.
inline std::int32_t AddressHash(const void* buffer) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(buffer));
}

inline constexpr const char* kAbsentValue = "Equals of an absent value";

// Equality with a type-erased value: as the handle's own when it holds a Handle; std::logic_error for an empty
// value, std::bad_any_cast for another type.
template <class Handle> bool EqualsAny(const Handle& self, const std::any& other) {
    if (!other.has_value())
        throw std::logic_error(kAbsentValue);
    const Handle* handle = std::any_cast<Handle>(&other);
    if (!handle)
        throw std::bad_any_cast();
    return self.Equals(*handle);
}

} // namespace detail

} // namespace framework::Native::core
