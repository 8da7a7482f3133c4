// framework/core/json/TypeEnum.h
//
// TypeEnum — the closed set of type shapes that VorexJSON's readers produce. The values are fixed.
#pragma once
#include <cstdint>
#include <string_view>

namespace Vorex::Core {

enum class TypeEnum : std::int32_t {
    STRING = 0,
    INT = 1,
    FLOAT = 2,
    BOOL = 3,
    STRING_LIST = 4,
    INT_LIST = 5,
    FLOAT_LIST = 6,
    BOOL_LIST = 7,
    STRING_STRING_DIC = 8,
    STRING_INT_DIC = 9,
    STRING_FLOAT_DIC = 10,
    STRING_BOOL_DIC = 11,
    STRING_INT_LIST_DIC = 12,
    STRING_STRING_INT_LIST_DIC = 13,
    STRING_STRING_STRING_INT_LIST_DIC_DIC = 14,
};

// The enumerator's name ("INT_LIST"); empty for a value outside the set.
std::string_view TypeEnumName(TypeEnum shape);

} // namespace Vorex::Core
