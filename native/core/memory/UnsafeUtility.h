// native/core/memory/UnsafeUtility.h
//
// UnsafeUtility — the one way the allocators, the containers and the ECS core reach raw memory: byte operations
// that forward to the installed back end (IUnsafe, DefaultUnsafe from the start; AllocatorManager::Init may
// install another before anything is allocated), their typed forms, and handles that keep a shared object alive
// behind a pointer-sized value.
// Typed forms count in elements of T; the byte count is checked to stay a signed 32-bit count (std::out_of_range
// otherwise), so a large element count can never wrap into a short copy.
// Object handles are slots of one process-wide table: the value carries the slot and a generation, so a freed
// or foreign handle finds nothing instead of another object. A handle gives its object back only as the type it
// was pinned as.
// Threads: byte operations on memory the caller owns from any thread; the handle table locks itself; the back
// end is replaced only while no other thread uses the layer.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "native/core/memory/IUnsafe.h"
#include "native/core/memory/NativePtr.h"

namespace framework::Native::core {

class UnsafeUtility {
public:
    static constexpr int sizeofInt = 4;  // sizes the headers of int arrays
    static constexpr int sizeofLong = 8; // also the size of a block header

    static constexpr const char* kLeakMessage = "native memory has leak,Check UnsafeUtility.Malloc";
    static constexpr const char* kAlign4Message = "pointer adress not align 4";

    // The installed back end.
    static IUnsafe& unsafeHandle();
    // Installs `handle` (a null one is ignored). Only before any block is allocated: blocks go back to the
    // back end that made them.
    static void SetUnsafeHandle(std::shared_ptr<IUnsafe> handle);
    // Puts DefaultUnsafe back.
    static void ResetUnsafeHandle();

    static std::uint8_t* Malloc(int size, bool clean) { return Handle()->Malloc(size, clean); }
    static void Free(void* ptr) { Handle()->Free(ptr); }
    // Raises std::runtime_error(kLeakMessage) when the back end reports outstanding blocks.
    static void MemLeakCheck();
    static void MemCopy(const std::uint8_t* src, std::uint8_t* dest, std::uint32_t len) {
        Handle()->MemCopy(src, dest, len);
    }
    static void MemCopy(const std::uint8_t* src, int srcOffset, std::uint8_t* dest, int destOffset, std::uint32_t len) {
        Handle()->MemCopy(src + srcOffset, dest + destOffset, len);
    }
    // Does nothing, for any length, when `from` equals `to`.
    static void MemMove(std::uint8_t* buffer, int from, int to, std::uint32_t len) {
        if (from != to)
            Handle()->MemMove(buffer, from, to, len);
    }
    static void MemSet(std::uint8_t* buffer, std::uint8_t value, std::uint32_t size) {
        Handle()->MemSet(buffer, value, size);
    }
    static void Clear(std::uint8_t* ptr, std::uint32_t size) { Handle()->MemClear(ptr, size); }
    static bool BitmapContains(const std::int64_t* src, const std::int64_t* elem, std::uint32_t length) {
        return Handle()->BitmapContains(src, elem, length);
    }
    static int MemCompare(const std::uint8_t* ptr1, const std::uint8_t* ptr2, std::uint32_t size) {
        return Handle()->MemCompare(ptr1, ptr2, size);
    }
    // (size + alignment - 1) & -alignment in wrapping 32-bit arithmetic; `alignment` is a power of two.
    static int AlignSize(int size, int alignment) {
        const auto a = static_cast<std::uint32_t>(alignment);
        return static_cast<int>((static_cast<std::uint32_t>(size) + a - 1u) & (0u - a));
    }
    // Raises std::runtime_error(kAlign4Message) when the address is not a multiple of 4.
    static void Align4Check(NativePtr ptr);

    // Typed forms: counts and offsets in elements of T.
    template <class T> static void ClearArray(T* array, std::uint32_t length) {
        Clear(Bytes(array), ByteCount<T>(length));
    }
    template <class T> static void MemCopy(const T* src, T* dest, std::uint32_t len) {
        MemCopy(Bytes(src), Bytes(dest), ByteCount<T>(len));
    }
    template <class T> static void MemCopy(const T* src, int srcOffset, T* dest, int destOffset, std::uint32_t len) {
        MemCopy(Bytes(src + srcOffset), Bytes(dest + destOffset), ByteCount<T>(len));
    }
    template <class T> static void MemMove(T* buffer, int from, int to, std::uint32_t len) {
        if (from != to)
            MemMove(Bytes(buffer), ByteOffset<T>(from), ByteOffset<T>(to), ByteCount<T>(len));
    }
    template <class T> static void MemSet(T* buffer, std::uint8_t value, std::uint32_t size) {
        MemSet(Bytes(buffer), value, ByteCount<T>(size));
    }
    template <class T> static int MemCompare(const T* item1, const T* item2, std::uint32_t size) {
        return MemCompare(Bytes(item1), Bytes(item2), ByteCount<T>(size));
    }
    // `count` 64-bit words; the word count is checked like the typed forms' element counts.
    static void MemCopy_long(const std::int64_t* src, std::int64_t* dst, int count) {
        MemCopy(Bytes(src), Bytes(dst), ByteCount<std::int64_t>(WordCount(count)));
    }
    // 0 when the `count` words are equal; otherwise the sign of the first differing byte, as MemCompare.
    static int MemCompare_long(const std::int64_t* a, const std::int64_t* b, int count) {
        return MemCompare(Bytes(a), Bytes(b), ByteCount<std::int64_t>(WordCount(count)));
    }
    template <class T> static T* AsPtr(T& value) { return &value; }
    template <class T> static std::uint8_t* AsBytePtr(T& value) { return reinterpret_cast<std::uint8_t*>(&value); }
    template <class T> static NativePtr AsNative(T& value) { return NativePtr(AsBytePtr(value)); }

    // A handle that keeps `object` alive until it is freed; Zero for null.
    template <class T> static NativePtr PinRefObject(std::shared_ptr<T> object) {
        if (!object)
            return NativePtr::Zero;
        return PinRef(std::shared_ptr<const void>(std::move(object)), typeid(T));
    }
    // The object behind `ptr` when it was pinned as a T, else null (Zero gives null without touching the
    // table). With `free` set the handle is released and `ptr` becomes Zero.
    template <class T> static std::shared_ptr<T> ConvertRefObject(NativePtr& ptr, bool free) {
        if (ptr.IsNull())
            return nullptr;
        std::shared_ptr<const void> object = ConvertRef(ptr, free, typeid(T));
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(object));
    }
    // Releases the handle and sets `ptr` to Zero; nothing for Zero.
    static void FreeRefObject(NativePtr& ptr);
    // Handles currently held.
    static std::size_t RefObjectCount();

private:
    static IUnsafe* Handle();

    template <class T> static std::uint8_t* Bytes(T* p) {
        return reinterpret_cast<std::uint8_t*>(const_cast<std::remove_const_t<T>*>(p));
    }
    template <class T> static std::uint32_t ByteCount(std::uint32_t count) {
        static_assert(std::is_trivially_copyable_v<T>, "typed memory operations need trivially copyable elements");
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(T);
        if (bytes > 0x7FFFFFFFu)
            throw std::out_of_range("element count " + std::to_string(count) + " is beyond a signed 32-bit byte count");
        return static_cast<std::uint32_t>(bytes);
    }
    static std::uint32_t WordCount(int count) {
        if (count < 0)
            throw std::out_of_range("word count " + std::to_string(count) + " is negative");
        return static_cast<std::uint32_t>(count);
    }
    template <class T> static int ByteOffset(int index) {
        const std::int64_t bytes = static_cast<std::int64_t>(index) * static_cast<std::int64_t>(sizeof(T));
        if (bytes > 0x7FFFFFFF || bytes < -0x7FFFFFFF - 1)
            throw std::out_of_range("element offset " + std::to_string(index) + " is beyond a signed 32-bit offset");
        return static_cast<int>(bytes);
    }

    static NativePtr PinRef(std::shared_ptr<const void> object, const std::type_info& type);
    static std::shared_ptr<const void> ConvertRef(NativePtr& ptr, bool free, const std::type_info& type);
};

} // namespace framework::Native::core
