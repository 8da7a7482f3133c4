// native/core/containers/detail/BufferHandle.h
//
// The handle protocol (INative.h) for the containers whose handle is a buffer record pointer and the allocator
// kind and whose buffer frees its own inner blocks (Buffer::Dispose): the list, the linked list, the hash map
// and the hash set. Derived is the handle type; it names itself in the debug checks' errors.
#pragma once
#include <any>
#include <cstdint>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/INative.h"
#include "native/core/memory/AllocatorManager.h"

namespace framework::Native::core::detail {

template <class Derived, class Buffer> class BufferHandle {
public:
    // A handle on the record at `ptr`, kind None until first needed.
    static Derived ConvertFrom(NativePtr ptr) {
        Derived handle;
        handle._buffer = ptr.template ToPointer<Buffer>();
        return handle;
    }

    NativePtr ToPtr() const { return NativePtr(static_cast<void*>(_buffer)); }
    // Points this handle at `ptr`; the kind stays, the previous container is not freed.
    void Convert(NativePtr ptr) {
        NATIVE_CHECK(NullCheck());
        _buffer = ptr.template ToPointer<Buffer>();
    }
    AllocatorType allocator() const { return ResolveAllocator(_allocator, _buffer); }
    bool isAllocated() const { return IsLiveBuffer(_buffer); }
    // Frees the inner blocks and the record when live; the kind stays.
    void Dispose() {
        if (!isAllocated())
            return;
        _buffer->Dispose();
        AllocatorManager::Free(_buffer);
        _buffer = nullptr;
    }

    bool Equals(const Derived& other) const { return _buffer == other._buffer; }
    bool Equals(const std::any& other) const { return EqualsAny(static_cast<const Derived&>(*this), other); }
    friend bool operator==(const Derived& a, const Derived& b) { return a.Equals(b); }
    std::int32_t GetHashCode() const { return AddressHash(_buffer); }

protected:
    // A zero-filled record of `allocator`, made usable by `init(record)`; freed again when `init` raises.
    template <class Init> void Create(AllocatorType allocator, Init init) {
        _allocator = allocator;
        Buffer* buffer = AllocatorManager::Alloc<Buffer>(allocator, true);
        try {
            init(*buffer);
        } catch (...) {
            AllocatorManager::Free(buffer);
            throw;
        }
        _buffer = buffer;
    }

#ifdef NATIVE_DEBUG
    void SafeCheck() const {
        if (!isAllocated())
            throw NativeNullReferenceException<Derived>(static_cast<const Derived&>(*this));
    }
    void NullCheck() const {
        if (_buffer)
            throw NativeConvertException<Derived>(static_cast<const Derived&>(*this));
    }
#endif

    Buffer* _buffer = nullptr;
    mutable AllocatorType _allocator = AllocatorType::None;
};

} // namespace framework::Native::core::detail
