#include "native/core/memory/NativeExceptions.h"

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/TypeText.h"

namespace framework::Native::core {

NativeMemAllocException::NativeMemAllocException(AllocatorType type, std::int64_t size)
    : std::runtime_error(Format(kMessage, type, size)) {}

NativeMemFreeException::NativeMemFreeException(AllocatorType type, std::int16_t version, int size)
    : std::runtime_error(Format(kMessage, type, version, size)) {}

NativeAllocatorNullException::NativeAllocatorNullException(AllocatorType type)
    : std::runtime_error(Format(kMessage, type)) {}

NativeAlignException::NativeAlignException(const std::type_info& checkType, std::string_view structName)
    : std::runtime_error(kPrefix + SimpleTypeName(checkType) + kMiddle + std::string(structName)) {}

NativeOutOfMemoryException::NativeOutOfMemoryException(int size) : m_message(Format(kMessage, size)) {}

} // namespace framework::Native::core
