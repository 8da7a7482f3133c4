// framework/asset/registration/SubpackageDownloadServiceBuilder.h
//
// SubpackageDownloadServiceBuilder — connects the subpackage download service to the core and the asset manager:
// fills every subpackage bridge from the matching core or asset-manager operation (once per process), and stores
// in the ServiceFactory the service builder, the clean-up of the ready-tag folder and the optional-tag state query.
// The outer package keeps the optional-tag marks folder when it deletes redundant files.
// Threads: Regist on the main thread at start-up, before the service is built.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "platform/async/Routine.h"

namespace Vorex::Framework::Asset {

class SubpackageDownloadServiceBuilder {
public:
    static constexpr const char* kNoAssetSetting = "AssetManagerSetting is not loaded, GetRemoteURL failed.";

    // The bridges (once), the three factory hooks and one GetRetainDirList registration, however often called.
    static void Regist();
    // A new service at every call.
    static std::shared_ptr<Core::Service::IDefaultSubpackageDownloadService> Build();
    // A new one-element list: the optional-tag marks folder.
    static std::optional<std::vector<std::string>> GetRetainDirList();
    static bool IsBridgeMethodInited();

    static bool IsApplicationQuit();
    static void AddMainThreadTask(std::function<void()> action);
    static void RegisterUpdate(const Core::Action& action);
    static void UnRegisterUpdate(const Core::Action& action);
    static void RegisterLateUpdate(const Core::Action& action);
    static void UnRegisterLateUpdate(const Core::Action& action);
    static void RegisterOnApplicationQuit(const Core::Action& action);
    static void UnRegisterOnApplicationQuit(const Core::Action& action);
    static void RegisterOnApplicationFocus(const Core::ActionOf<bool>& action);
    static void UnRegisterOnApplicationFocus(const Core::ActionOf<bool>& action);
    static Platform::RoutineHandle StartRoutine(Platform::Routine routine);
    // The asset manager's live list of download addresses (not a copy).
    static std::vector<std::string>& GetRemoteURL();
    static bool GetEnableOptionalPackageHasDuplicateAssets();

private:
    static void InitBridgeMethod();
};

} // namespace Vorex::Framework::Asset
