#include "framework/core/report/ReportUtil.h"

#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/json/JsonRecord.h"

namespace Vorex::Core::ReportSystem {

using FileSystem::VFileSystem;

std::string ReportUtil::ConfigPath() {
    return VFileSystem::GetBuildinSettingPath(kConfigFileName);
}

VorexReportConf ReportUtil::LoadConf() {
    const std::string path = ConfigPath();
    if (!VFileSystem::ExistsFile(path))
        return VorexReportConf{};
    return Platform::JsonRecord::FromJson<VorexReportConf>(VFileSystem::ReadAllText(path));
}

void ReportUtil::SaveConf(const VorexReportConf& conf) {
    // The writable copy: the built-in package is read-only, and the copy wins over it on reading.
    const std::string realPath = FileSystem::OuterPackage::GetRealPath(ConfigPath());
    FileUtil::EnsureFolder(realPath);
    FileUtil::SaveFileText(Platform::JsonRecord::ToJson(conf, true), realPath);
}

} // namespace Vorex::Core::ReportSystem
