/*
 * Turns a copy record into JSON through its Fields list, which names Items.
 */
#include "framework/core/filesystem/FileSystemSettingConfig.h"

#include "platform/json/JsonRecord.h"

namespace Vorex::Core::FileSystem {

std::string Inner2OuterFileConfig::ToString() const {
    return Platform::JsonRecord::ToJson(*this);
}

} // namespace Vorex::Core::FileSystem
