#include "client/shell/ShellStartup.h"

#include <algorithm>
#include <memory>
#include <string>

#include "client/shell/foundation/Log.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/asset/resources/ResourceLoader.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/FileSystemLauncher.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/start/CoreInjector.h"
#include "framework/core/start/VorexFramework.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "framework/http/service/HttpDownloadService.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/DefaultDebug.h"
#include "native/core/memory/QmDebug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/log/Log.h"

namespace Vorex::Shell {
namespace {

namespace NativeCore = framework::Native::core;

// Application quit releases the native memory, after every behaviour's quit notice (the game's worlds are
// disposed by then). Nothing when the manager was never started or is gone already.
[[maybe_unused]] const bool kNativeMemoryQuitRegistered = Platform::Engine::AddQuitSave("AllocatorManager.Dispose", [] {
    if (NativeCore::AllocatorManager::IsInitialised())
        NativeCore::AllocatorManager::Dispose();
});

void WriteNativeLine(VeRaze::DefaultDebug::LineKind kind, const std::string& line) {
    using Kind = VeRaze::DefaultDebug::LineKind;
    switch (kind) {
    case Kind::Info:
        Log::Info(line);
        break;
    case Kind::Warning:
        Log::Warning(line);
        break;
    case Kind::Error:
    case Kind::Exception:
        Log::Error(line);
        break;
    }
}

void WriteInfo(const std::string& text) {
    Platform::Log::Info(text);
}

void WriteError(const std::string& text) {
    Platform::Log::Error(text);
}

// Installs `route` unless it is installed already: the entry behaviour's early InitLog has other threads
// logging (the SDK's continuations) by the time Init routes the logs again, and writing the handler under
// them would be a data race for no change.
void Route(Log::Handler& handler, void (*route)(const std::string&)) {
    auto* installed = handler.target<void (*)(const std::string&)>();
    if (!installed || *installed != route)
        handler = route;
}

} // namespace

void ShellStartup::InitLog() {
    Route(Log::logHandler, &WriteInfo);
    Route(Log::errorHandler, &WriteError);
    VeRaze::QmDebug::SetHandler(std::make_shared<VeRaze::DefaultDebug>(&WriteNativeLine));
}

void ShellStartup::InitNativeMemory() {
    if (!NativeCore::AllocatorManager::IsInitialised())
        NativeCore::AllocatorManager::Init();
    // No engine, no frame loop to reset the temporary heap in (a tool's start-up).
    if (!Platform::IsMainThread())
        return;
    using Platform::PlayerLoop;
    using Platform::PlayerLoopPhase;
    const auto names = PlayerLoop::SystemNames(PlayerLoopPhase::Initialization);
    if (std::find(names.begin(), names.end(), kClearTempSystem) != names.end())
        return;
    // The first work of each frame, so after everything of the frame before: the game's LoopEnd at the back of
    // PostLateUpdate has merged the records it kept in temporary blocks by then.
    PlayerLoop::InsertSystem(
        PlayerLoopPhase::Initialization, kClearTempSystem,
        [] {
            if (NativeCore::AllocatorManager::IsInitialised())
                NativeCore::AllocatorManager::ClearTemp();
        },
        true);
}

Framework::VorexLaunchErrorFlag ShellStartup::Init() {
    InitLog();
    InitNativeMemory();
    using Core::FileSystem::OuterPackage;
    const auto afterClear = OuterPackage::AfterClearFunc::From(&Framework::Hotfix::ResVersionData::Delete);
    // Removed before added: one registration however often the start-up runs.
    OuterPackage::UnregistAfterClearOuterPackageFunc(afterClear);
    OuterPackage::RegistAfterClearOuterPackageFunc(afterClear);
    Framework::CoreInjector::Regist();
    Framework::Http::HttpDownloadService::Regist();
    Framework::VorexFramework::SetLaunchers({std::make_shared<Core::FileSystem::FileSystemLauncher>()});
    const auto flag = Framework::VorexFramework::Start();
    if (flag != Framework::VorexLaunchErrorFlag::None)
        throw Vorex::VorexException(Core::FormatNumbered(kStartFailed, {Framework::ToString(flag)}));
    return flag;
}

void ShellStartup::InitAssets() {
    namespace Asset = Framework::Asset;
    if (Asset::AssetManager::IsInited())
        return;
    Asset::SubpackageDownloadServiceBuilder::Regist();
    Asset::AssetBundleLoader::RegistBuilder();
    Asset::ResourceLoader::RegistBuilder();
    Asset::AssetManager::Init();
}

} // namespace Vorex::Shell
