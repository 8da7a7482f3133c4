#include "native/core/memory/NAssert.h"

#include <stdexcept>

namespace framework::Native::core {

void NAssert::IsTrue(bool value, std::string_view msg) {
    if (!value)
        throw std::runtime_error(std::string(msg) + kFalseSuffix);
}

void NAssert::IsFalse(bool value, std::string_view msg) {
    if (value)
        throw std::runtime_error(std::string(msg) + kTrueSuffix);
}

void NAssert::NotNull(const void* ptr, std::string_view msg) {
    if (!ptr)
        throw std::logic_error(std::string(msg));
}

void NAssert::NotAllocZero(int allocSize, std::string_view msg) {
    if (allocSize < 1)
        throw std::runtime_error(kAllocZeroPrefix + std::string(msg));
}

void NAssert::IsNull(const void* ptr, std::string_view msg) {
    if (ptr)
        throw std::runtime_error(kPointerNotNullPrefix + std::string(msg));
}

void NAssert::ObjectNotNull(std::string_view msg) {
    throw std::runtime_error(kObjectNotNullPrefix + std::string(msg));
}

void NAssert::ValidateArrayIndex(int index, int size, std::string_view msg) {
    if (index < 0 || index >= size)
        throw std::out_of_range(std::string(msg));
}

void NAssert::NotZero(std::uint32_t size, std::string_view msg) {
    if (size == 0)
        throw std::runtime_error(std::string(msg) + kSizeZeroSuffix);
}

} // namespace framework::Native::core
