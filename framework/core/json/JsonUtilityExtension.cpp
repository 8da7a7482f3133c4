/*
 * Binds VorexJSON::DeserializeDic to three value types, string, 32-bit integer and float, under
 * string keys. The text goes straight through, so whatever that reader throws reaches the caller.
 */
#include "framework/core/json/JsonUtilityExtension.h"

namespace Vorex::Core {

OrderedDictionary<std::string, std::string> JsonUtilityExtension::FromJsonStringStringDic(std::string_view json) {
    return VorexJSON::DeserializeDic<std::string, std::string>(json);
}

OrderedDictionary<std::string, std::int32_t> JsonUtilityExtension::FromJsonStringIntDic(std::string_view json) {
    return VorexJSON::DeserializeDic<std::string, std::int32_t>(json);
}

OrderedDictionary<std::string, float> JsonUtilityExtension::FromJsonStringFloatDic(std::string_view json) {
    return VorexJSON::DeserializeDic<std::string, float>(json);
}

} // namespace Vorex::Core
