/*
 * Joins the subpackage download code to the core and the asset manager without that code calling
 * either directly. Regist first fills the bridges through InitBridgeMethod, then hands the service
 * factory its hooks, and last renews the retain-folder registration with the outer package. A
 * process-wide atomic flag lets the bridges be filled once, while the hooks and the registration
 * are set again at each Regist. Afterwards, a bridge call runs either a small lambda or one of
 * this class's static forwarders. Those forwarders pass the call to the core instance of that
 * moment or read the asset manager's settings.
 */
#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"

#include <atomic>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/device/AndroidJNIUtil.h"
#include "framework/core/device/DiskUtils.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/UriUtil.h"
#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/service/DownloadService.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {

namespace Bridge = Subpackage::Bridge;
using Bridge::AssetsBridge;
using Bridge::CoreBridge;
using Core::FileSystem::OuterPackage;
using Core::FileSystem::VFileSystem;

namespace {

// Set by InitBridgeMethod and cleared by the process reset below. While it is true, a Regist
// leaves the bridges as they are, so one that was replaced later keeps its replacement.
std::atomic<bool> s_isInitBridgeMethod{false};

// Its initializer does the work: it registers the reset while static objects are set up. After a
// process reset the flag is false again and the next Regist refills the bridges; if the flag
// stayed true, bridges emptied by a reset would stay empty.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkAsset, "SubpackageDownloadServiceBuilder",
                                     [] { s_isInitBridgeMethod = false; });

// The disk-space wrapper, made once, so a second fill would pass the same delegate.
const std::function<std::int64_t()>& DiskSpace() {
    // A function-local static is initialized once even with several threads, and it lives on after
    // the call, so returning a reference to it is valid.
    static const std::function<std::int64_t()> wrapper = [] { return DiskUtils::CheckAvailableSpaceBytes(); };
    return wrapper;
}

// Gives the removal and the addition in Regist the very same delegate. They have to match, or the
// removal would miss the earlier entry and the outer package would ask for the folder twice.
const OuterPackage::PathListFunc& RetainDirs() {
    static const OuterPackage::PathListFunc func =
        OuterPackage::PathListFunc::From(&SubpackageDownloadServiceBuilder::GetRetainDirList);
    return func;
}

} // namespace

void SubpackageDownloadServiceBuilder::Regist() {
    // Comes first, so that the bridges are filled before the factory can be asked to build a
    // service that uses them.
    InitBridgeMethod();
    // Stores the function, not a service: nothing is built until the factory calls it.
    Core::Service::ServiceFactory::SetBuildSubpackageDownloadServiceFunc(&Build);
    Core::Service::ServiceFactory::SetClearSubpackageReadyTagFolder(
        &Subpackage::DownloadService::ClearSubpackageReadyTagFolder);
    // The cast goes by number between two separate enums, so both must list the tag states with
    // the same values. A state added to one has to be added to the other at the same value.
    Core::Service::ServiceFactory::SetOptionalPackageExistFunc([](const std::string& tag) {
        return static_cast<Core::Service::OptionalTagState>(AssetManager::GetOptionalPackageTagState(tag));
    });
    // Removed before added: one registration however often Regist runs.
    OuterPackage::UnregistDeleteRedundantFileFunc(RetainDirs());
    OuterPackage::RegistDeleteRedundantFileFunc(RetainDirs());
}

bool SubpackageDownloadServiceBuilder::IsBridgeMethodInited() {
    return s_isInitBridgeMethod.load();
}

std::shared_ptr<Core::Service::IDefaultSubpackageDownloadService> SubpackageDownloadServiceBuilder::Build() {
    return std::make_shared<Subpackage::DownloadService>();
}

// Builds the path anew at each call, through the download service, which asks the bridges for it;
// they must be filled before the outer package calls this.
std::optional<std::vector<std::string>> SubpackageDownloadServiceBuilder::GetRetainDirList() {
    return std::vector<std::string>{Subpackage::DownloadService::GetOptionalTagMarkFileDirPath()};
}

void SubpackageDownloadServiceBuilder::InitBridgeMethod() {
    // Reads the old value and sets the new one in a single step, so of two callers only one goes
    // on to fill the bridges.
    if (s_isInitBridgeMethod.exchange(true))
        return;
    // The lambdas here capture nothing; they fit the core functions to the signatures the bridges
    // expect, and can stay stored without keeping any object alive.
    CoreBridge::CRC32Util::InitGetCrc32FromFile([](const std::string& p) { return CRC32Util::GetCrc32FromFile(p); });
    CoreBridge::DiskUtils::InitCheckAvailableSpaceBytes(DiskSpace());
    CoreBridge::PathUtil::InitFormatPathSeparator(
        [](const std::string& p) { return PathUtil::FormatPathSeparator(p); });
    // The span is a view of the caller's vector, so the parts aren't copied; it is valid just for
    // the length of the call.
    CoreBridge::UriUtil::InitCombineUri([](const std::vector<std::string>& parts) {
        return Core::UriUtil::CombineUri(std::span<const std::string>(parts));
    });
    CoreBridge::FileUtil::InitEnsureFolder([](const std::string& f) { return Core::FileUtil::EnsureFolder(f); });
    CoreBridge::FileUtil::InitDeleteFile([](const std::string& f) { Core::FileUtil::DeleteFile(f); });
    CoreBridge::FileUtil::InitLoadAllLines([](const std::string& f) { return Core::FileUtil::LoadAllLines(f); });
    // The bridge passes the content first and the file second. Both are strings, so swapping them
    // would still compile. The string_view states which form of text is handed to SaveFileText.
    CoreBridge::FileUtil::InitSaveFileText(
        [](const std::string& c, const std::string& f) { Core::FileUtil::SaveFileText(std::string_view(c), f); });
    CoreBridge::VFileSystem::InitExistsDirectory([](const std::string& p) { return VFileSystem::ExistsDirectory(p); });
    CoreBridge::VFileSystem::InitGetVorexSettingPath(
        [](const std::string& f) { return VFileSystem::GetVorexSettingPath(f); });
    CoreBridge::VFileSystem::InitExistsFile([](const std::string& p) { return VFileSystem::ExistsFile(p); });
    CoreBridge::VFileSystem::InitReadAllBytes([](const std::string& p) { return VFileSystem::ReadAllBytes(p); });
    CoreBridge::OuterPackage::InitIsFileExistByPathParts(
        [](const std::vector<std::string>& parts) { return OuterPackage::IsFileExistByPathParts(parts); });
    CoreBridge::OuterPackage::InitGetRealPath([](const std::string& p) { return OuterPackage::GetRealPath(p); });
    CoreBridge::OuterPackage::InitGetRootPath([] { return OuterPackage::GetRootPath(); });
    // From here to StartRoutine the bridges get this class's own static functions, which look up
    // the core when they are called and not now.
    CoreBridge::VorexCore::InitIsApplicationQuit(&IsApplicationQuit);
    CoreBridge::VorexCore::InitAddMainThreadTask(&AddMainThreadTask);
    CoreBridge::VorexCore::InitRegisterUpdate(&RegisterUpdate);
    CoreBridge::VorexCore::InitUnRegisterUpdate(&UnRegisterUpdate);
    CoreBridge::VorexCore::InitRegisterOnApplicationQuit(&RegisterOnApplicationQuit);
    CoreBridge::VorexCore::InitUnRegisterOnApplicationQuit(&UnRegisterOnApplicationQuit);
    CoreBridge::VorexCore::InitRegisterLateUpdate(&RegisterLateUpdate);
    CoreBridge::VorexCore::InitUnRegisterLateUpdate(&UnRegisterLateUpdate);
    CoreBridge::VorexCore::InitRegisterOnApplicationFocus(&RegisterOnApplicationFocus);
    CoreBridge::VorexCore::InitUnRegisterOnApplicationFocus(&UnRegisterOnApplicationFocus);
    CoreBridge::VorexCore::InitStartRoutine(&StartRoutine);
    AssetsBridge::AssetBundleUtils::InitGetAssetBundleOuterPackagePath(
        [](const std::string& ab) { return AssetBundleUtils::GetAssetBundleOuterPackagePath(ab); });
    AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePathParts(
        [](const std::string& ab) { return AssetBundleUtils::GetAssetBundleRelativePathParts(ab); });
    AssetsBridge::AssetBundleUtils::InitGetAssetBundlePathParts(
        [](const std::string& ab) { return AssetBundleUtils::GetAssetBundlePathParts(ab); });
    // The result goes into the caller's vector through the reference; nothing is returned.
    AssetsBridge::AssetBundleUtils::InitGetAssetBundlePathPartsRef(
        [](const std::string& ab, std::vector<std::string>& parts) {
            AssetBundleUtils::GetAssetBundlePathPartsRef(ab, parts);
        });
    // The two sides use different names: the bridge's GetAssetBundleRelativePath is answered by
    // GetRelativeBundlePath.
    AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePath(
        [](const std::string& ab) { return AssetBundleUtils::GetRelativeBundlePath(ab); });
    Bridge::AndroidJNIUtilBridge::SetAttachCurrentThread([] { Core::AndroidJNIUtil::AttachCurrentThread(); });
    Bridge::AndroidJNIUtilBridge::SetDetachCurrentThread([] { Core::AndroidJNIUtil::DetachCurrentThread(); });
    // Passed as a function pointer because it returns a reference. A lambda like those above, with
    // a deduced return type, would return a copy, and changes made through the bridge would no
    // longer reach the settings.
    AssetsBridge::InitGetRemoteURL(&GetRemoteURL);
    AssetsBridge::InitGetEnableOptionalPackageHasDuplicateAssets(&GetEnableOptionalPackageHasDuplicateAssets);
}

// Asked of the class itself and not through Instance(), unlike the forwarders that follow.
bool SubpackageDownloadServiceBuilder::IsApplicationQuit() {
    return Core::VorexCore::IsApplicationQuit();
}
void SubpackageDownloadServiceBuilder::AddMainThreadTask(std::function<void()> action) {
    Core::VorexCore::Instance().AddMainThreadTask(std::move(action));
}
// This and the similar forwarders fetch the instance at each call and keep no pointer, so they
// hold no core object of their own. To undo a registration, pass the same action to the matching
// UnRegister function.
void SubpackageDownloadServiceBuilder::RegisterUpdate(const Core::Action& action) {
    Core::VorexCore::Instance().RegisterUpdate(action);
}
void SubpackageDownloadServiceBuilder::UnRegisterUpdate(const Core::Action& action) {
    Core::VorexCore::Instance().UnRegisterUpdate(action);
}
void SubpackageDownloadServiceBuilder::RegisterLateUpdate(const Core::Action& action) {
    Core::VorexCore::Instance().RegisterLateUpdate(action);
}
void SubpackageDownloadServiceBuilder::UnRegisterLateUpdate(const Core::Action& action) {
    Core::VorexCore::Instance().UnRegisterLateUpdate(action);
}
void SubpackageDownloadServiceBuilder::RegisterOnApplicationQuit(const Core::Action& action) {
    Core::VorexCore::Instance().RegisterOnApplicationQuit(action);
}
void SubpackageDownloadServiceBuilder::UnRegisterOnApplicationQuit(const Core::Action& action) {
    Core::VorexCore::Instance().UnRegisterOnApplicationQuit(action);
}
// The focus event carries a bool, hence ActionOf<bool> in place of the plain Action of the other
// events.
void SubpackageDownloadServiceBuilder::RegisterOnApplicationFocus(const Core::ActionOf<bool>& action) {
    Core::VorexCore::Instance().RegisterOnApplicationFocus(action);
}
void SubpackageDownloadServiceBuilder::UnRegisterOnApplicationFocus(const Core::ActionOf<bool>& action) {
    Core::VorexCore::Instance().UnRegisterOnApplicationFocus(action);
}
// The core instance is the owner the routine runs under. The routine is moved in, so the caller's
// object is used up, and the returned handle is the caller's way to refer to it.
Platform::RoutineHandle SubpackageDownloadServiceBuilder::StartRoutine(Platform::Routine routine) {
    return Platform::StartRoutine(Core::VorexCore::InstancePtr(), std::move(routine));
}

std::vector<std::string>& SubpackageDownloadServiceBuilder::GetRemoteURL() {
    // Loads the settings on demand, so a call before the asset manager has started can still
    // succeed. They are read again below, because the load may have failed or may lack the bundle
    // part; both cases throw kNoAssetSetting.
    if (!AssetManager::AssetSetting())
        AssetManager::InitSetting();
    const auto& setting = AssetManager::AssetSetting();
    if (!setting || !setting->bundleLoaderSetting)
        throw VorexAssetException(kNoAssetSetting);
    // A reference into the settings object: it is valid as long as that object lives, and what a
    // caller adds is seen by other users of the settings.
    return setting->bundleLoaderSetting->remoteURL;
}

// Unlike GetRemoteURL, this neither loads the settings nor throws: if they or their bundle part
// are missing, the answer is false.
bool SubpackageDownloadServiceBuilder::GetEnableOptionalPackageHasDuplicateAssets() {
    const auto& setting = AssetManager::AssetSetting();
    return setting && setting->bundleLoaderSetting &&
           setting->bundleLoaderSetting->enableOptionalPackageHasDuplicateAssets;
}

} // namespace Vorex::Framework::Asset
