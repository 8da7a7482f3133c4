#include "client/shell/ShellStartup.h"

#include <memory>

#include "framework/core/base/TextFormat.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/FileSystemLauncher.h"
#include "framework/core/start/CoreInjector.h"
#include "framework/core/start/VorexFramework.h"
#include "framework/http/service/HttpDownloadService.h"

namespace Vorex::Shell {

Framework::VorexLaunchErrorFlag ShellStartup::Init() {
    Framework::CoreInjector::Regist();
    Framework::Http::HttpDownloadService::Regist();
    Framework::VorexFramework::SetLaunchers({std::make_shared<Core::FileSystem::FileSystemLauncher>()});
    const auto flag = Framework::VorexFramework::Start();
    if (flag != Framework::VorexLaunchErrorFlag::None)
        throw Vorex::VorexException(Core::FormatNumbered(kStartFailed, {Framework::ToString(flag)}));
    return flag;
}

} // namespace Vorex::Shell
