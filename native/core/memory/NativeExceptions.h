// native/core/memory/NativeExceptions.h
//
// The memory layer's own errors, each with its fixed message. All derive from std::runtime_error except the
// system allocator's out-of-memory error, which is a std::bad_alloc with the allocator's text.
#pragma once
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "native/core/memory/AllocatorType.h"

namespace framework::Native::core {

// A request the manager cannot turn into a block: a negative size, or one whose rounding, header or element
// count does not fit a 32-bit size. `size` is the requested byte count (64-bit, so an overflowing count prints
// as itself).
class NativeMemAllocException : public std::runtime_error {
public:
    static constexpr const char* kMessage = "Native memory allocate error type={0} size={1}";
    NativeMemAllocException(AllocatorType type, std::int64_t size);
};

class NativeMemFreeException : public std::runtime_error {
public:
    static constexpr const char* kMessage = "Native memory free error type={0} version={1} size={2}";
    NativeMemFreeException(AllocatorType type, std::int16_t version, int size);
};

class NativeAllocatorNullException : public std::runtime_error {
public:
    static constexpr const char* kMessage = "Native Allocator not find type={0}";
    explicit NativeAllocatorNullException(AllocatorType type);
};

// "type=" + the simple name of `checkType` + " is not align 4 in Native Struct " + structName.
class NativeAlignException : public std::runtime_error {
public:
    static constexpr const char* kPrefix = "type=";
    static constexpr const char* kMiddle = " is not align 4 in Native Struct ";
    NativeAlignException(const std::type_info& checkType, std::string_view structName);
};

// The C runtime had no block of `size` bytes for the system allocator.
class NativeOutOfMemoryException : public std::bad_alloc {
public:
    static constexpr const char* kMessage = "system allocator fail size {0}";
    explicit NativeOutOfMemoryException(int size);
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace framework::Native::core
