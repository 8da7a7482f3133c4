// native/core/memory/NAssert.h
//
// NAssert — checks that raise on failure: general failures as std::runtime_error, a null reference as
// std::logic_error, an index out of range as std::out_of_range, each with its fixed text around `msg`.
#pragma once
#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace framework::Native::core {

class NAssert {
public:
    static constexpr const char* kFalseSuffix = " Assert failed,value is False";
    static constexpr const char* kTrueSuffix = " Assert failed,value is True";
    static constexpr const char* kAllocZeroPrefix = "alloc mem size must greater zero, ";
    static constexpr const char* kPointerNotNullPrefix = "pointer is not null,";
    static constexpr const char* kObjectNotNullPrefix = "Object is not null,";
    static constexpr const char* kSizeZeroSuffix = " size is zero";

    NAssert() = default;

    static void IsTrue(bool value, std::string_view msg);
    // Raises `e` itself when `value` is false.
    template <class E>
    requires std::derived_from<E, std::exception>
    static void IsTrue(bool value, const E& e) {
        if (!value)
            throw e;
    }
    static void IsFalse(bool value, std::string_view msg);
    static void NotNull(const void* ptr, std::string_view msg);
    template <class T> static void NotNull(const std::shared_ptr<T>& cls, std::string_view msg) {
        NotNull(static_cast<const void*>(cls.get()), msg);
    }
    static void NotAllocZero(int allocSize, std::string_view msg);
    static void IsNull(const void* ptr, std::string_view msg);
    template <class T> static void IsNull(const std::shared_ptr<T>& cls, std::string_view msg) {
        if (cls)
            ObjectNotNull(msg);
    }
    static void ValidateArrayIndex(int index, int size, std::string_view msg);
    static void NotZero(std::uint32_t size, std::string_view msg);

private:
    [[noreturn]] static void ObjectNotNull(std::string_view msg);
};

} // namespace framework::Native::core
