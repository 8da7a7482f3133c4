/*
 * Maps type names to factories in one table shared by the process.
 */
#include "quality-levels/CustomSetting.h"

#include <unordered_map>

#include "platform/process/ProcessReset.h"

namespace ArtCode::TATools {
namespace {

std::unordered_map<std::string, CustomSettingTypes::Factory>& Types() {
    static std::unordered_map<std::string, CustomSettingTypes::Factory> types;
    return types;
}

} // namespace

// Registering a name again replaces its factory.
void CustomSettingTypes::Register(std::string typeName, Factory factory) {
    Types()[std::move(typeName)] = std::move(factory);
}

// The pointer leads into the table; unordered_map keeps element addresses when it grows, so later
// registrations leave it valid.
const CustomSettingTypes::Factory* CustomSettingTypes::Find(const std::string& typeName) {
    const auto it = Types().find(typeName);
    return it == Types().end() ? nullptr : &it->second;
}

} // namespace ArtCode::TATools
