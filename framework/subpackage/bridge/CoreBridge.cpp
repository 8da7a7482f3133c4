// The slots of the core bridges; see CoreBridge.h.
#include "framework/subpackage/bridge/CoreBridge.h"

#include <utility>

#include "framework/core/base/BridgeSlot.h"
#include "framework/subpackage/VorexAssetException.h"

namespace Vorex::Framework::Asset::Subpackage::Bridge {
namespace {
// One layer for all slots of this file, named once so that a new slot cannot easily end up in a
// different one.
constexpr auto kLayer = Platform::ProcessReset::Layer::FrameworkSubpackage;
// The slots are local to this file, so other code reaches them only through the Init and call
// methods below. The text beside the layer names the slot after its class and method.
Vorex::Core::BridgeSlot<bool(const std::string&)> s_existsDirectory(kLayer, "CoreBridge.VFileSystem.ExistsDirectory");
Vorex::Core::BridgeSlot<std::string(const std::string&)>
    s_getVorexSettingPath(kLayer, "CoreBridge.VFileSystem.GetVorexSettingPath");
Vorex::Core::BridgeSlot<bool(const std::string&)> s_existsFile(kLayer, "CoreBridge.VFileSystem.ExistsFile");
Vorex::Core::BridgeSlot<CoreBridge::Bytes(const std::string&)> s_readAllBytes(kLayer,
                                                                              "CoreBridge.VFileSystem.ReadAllBytes");
Vorex::Core::BridgeSlot<std::string(const std::string&)>
    s_formatPathSeparator(kLayer, "CoreBridge.PathUtil.FormatPathSeparator");
Vorex::Core::BridgeSlot<bool(const std::string&)> s_ensureFolder(kLayer, "CoreBridge.FileUtil.EnsureFolder");
Vorex::Core::BridgeSlot<void(const std::string&)> s_deleteFile(kLayer, "CoreBridge.FileUtil.DeleteFile");
Vorex::Core::BridgeSlot<CoreBridge::Strings(const std::string&)> s_loadAllLines(kLayer,
                                                                                "CoreBridge.FileUtil.LoadAllLines");
// Both arguments are strings, the content first and the file name second. Swapping them would
// still compile.
Vorex::Core::BridgeSlot<void(const std::string&, const std::string&)>
    s_saveFileText(kLayer, "CoreBridge.FileUtil.SaveFileText");
Vorex::Core::BridgeSlot<bool(const CoreBridge::Strings&)>
    s_isFileExistByPathParts(kLayer, "CoreBridge.OuterPackage.IsFileExistByPathParts");
Vorex::Core::BridgeSlot<std::string(const std::string&)> s_getRealPath(kLayer, "CoreBridge.OuterPackage.GetRealPath");
Vorex::Core::BridgeSlot<std::string()> s_getRootPath(kLayer, "CoreBridge.OuterPackage.GetRootPath");
Vorex::Core::BridgeSlot<bool()> s_isApplicationQuit(kLayer, "CoreBridge.VorexCore.IsApplicationQuit");
// The stored function itself takes a function: the outer one is the target, the inner one the task
// it receives.
Vorex::Core::BridgeSlot<void(std::function<void()>)> s_addMainThreadTask(kLayer,
                                                                         "CoreBridge.VorexCore.AddMainThreadTask");
Vorex::Core::BridgeSlot<void(const CoreBridge::VorexCore::Action&)>
    s_registerUpdate(kLayer, "CoreBridge.VorexCore.RegisterUpdate");
Vorex::Core::BridgeSlot<void(const CoreBridge::VorexCore::Action&)>
    s_unRegisterUpdate(kLayer, "CoreBridge.VorexCore.UnRegisterUpdate");
Vorex::Core::BridgeSlot<void(const CoreBridge::VorexCore::Action&)>
    s_registerOnApplicationQuit(kLayer, "CoreBridge.VorexCore.RegisterOnApplicationQuit");
Vorex::Core::BridgeSlot<void(const CoreBridge::VorexCore::Action&)>
    s_unRegisterOnApplicationQuit(kLayer, "CoreBridge.VorexCore.UnRegisterOnApplicationQuit");
Vorex::Core::BridgeSlot<void(const CoreBridge::VorexCore::Action&)>
    s_registerLateUpdate(kLayer, "CoreBridge.VorexCore.RegisterLateUpdate");
Vorex::Core::BridgeSlot<void(const CoreBridge::VorexCore::Action&)>
    s_unRegisterLateUpdate(kLayer, "CoreBridge.VorexCore.UnRegisterLateUpdate");
Vorex::Core::BridgeSlot<void(const CoreBridge::VorexCore::FocusAction&)>
    s_registerOnApplicationFocus(kLayer, "CoreBridge.VorexCore.RegisterOnApplicationFocus");
Vorex::Core::BridgeSlot<void(const CoreBridge::VorexCore::FocusAction&)>
    s_unRegisterOnApplicationFocus(kLayer, "CoreBridge.VorexCore.UnRegisterOnApplicationFocus");
// Takes the routine by value, because starting it hands it over to the target.
Vorex::Core::BridgeSlot<Platform::RoutineHandle(Platform::Routine)> s_startRoutine(kLayer,
                                                                                   "CoreBridge.VorexCore.StartRoutine");
Vorex::Core::BridgeSlot<std::string(const CoreBridge::Strings&)> s_combineUri(kLayer, "CoreBridge.UriUtil.CombineUri");
Vorex::Core::BridgeSlot<std::int32_t(const std::string&)> s_getCrc32FromFile(kLayer,
                                                                             "CoreBridge.CRC32Util.GetCrc32FromFile");
// Needs 64 bits: 3 GiB is 3221225472 bytes, more than the 2147483647 that a signed 32-bit number
// can hold.
Vorex::Core::BridgeSlot<std::int64_t()> s_checkAvailableSpaceBytes(kLayer,
                                                                   "CoreBridge.DiskUtils.CheckAvailableSpaceBytes");
} // namespace

void CoreBridge::VFileSystem::InitExistsDirectory(std::function<bool(const std::string&)> existsDirectory) {
    s_existsDirectory.Set(std::move(existsDirectory));
}

bool CoreBridge::VFileSystem::ExistsDirectory(const std::string& virtualPath) {
    // The pattern of every call in this file: Take fetches the target or raises the named error
    // with the message that says which Init is due, and the target is then called at once with the
    // caller's arguments. Nothing is cached between calls.
    return s_existsDirectory.Take<VorexAssetException>(kNoExistsDirectory)(virtualPath);
}

void CoreBridge::VFileSystem::InitGetVorexSettingPath(
    std::function<std::string(const std::string&)> getVorexSettingPath) {
    s_getVorexSettingPath.Set(std::move(getVorexSettingPath));
}

std::string CoreBridge::VFileSystem::GetVorexSettingPath(const std::string& fileName) {
    // Passes on a file name, not a path; building the path is left to the target.
    return s_getVorexSettingPath.Take<VorexAssetException>(kNoGetVorexSettingPath)(fileName);
}

void CoreBridge::VFileSystem::InitExistsFile(std::function<bool(const std::string&)> existsFile) {
    s_existsFile.Set(std::move(existsFile));
}

bool CoreBridge::VFileSystem::ExistsFile(const std::string& virtualPath) {
    // False is always the target's answer. A slot that was never filled raises an error instead,
    // so it cannot be mistaken for an absent file.
    return s_existsFile.Take<VorexAssetException>(kNoExistsFile)(virtualPath);
}

void CoreBridge::VFileSystem::InitReadAllBytes(std::function<CoreBridge::Bytes(const std::string&)> readAllBytes) {
    s_readAllBytes.Set(std::move(readAllBytes));
}

CoreBridge::Bytes CoreBridge::VFileSystem::ReadAllBytes(const std::string& virtualPath) {
    // The bytes come back by value, so the caller owns them and may change them freely.
    return s_readAllBytes.Take<VorexAssetException>(kNoReadAllBytes)(virtualPath);
}

void CoreBridge::PathUtil::InitFormatPathSeparator(std::function<std::string(const std::string&)> action) {
    s_formatPathSeparator.Set(std::move(action));
}

std::string CoreBridge::PathUtil::FormatPathSeparator(const std::string& path) {
    // The argument is left untouched; the caller has to use the returned string.
    return s_formatPathSeparator.Take<VorexAssetException>(kNoFormatPathSeparator)(path);
}

void CoreBridge::FileUtil::InitEnsureFolder(std::function<bool(const std::string&)> func) {
    s_ensureFolder.Set(std::move(func));
}

bool CoreBridge::FileUtil::EnsureFolder(const std::string& filepath) {
    // The target's bool is returned as it is, so a failure reported that way goes unnoticed unless
    // the caller looks at it.
    return s_ensureFolder.Take<VorexAssetException>(kNoEnsureFolder)(filepath);
}

void CoreBridge::FileUtil::InitDeleteFile(std::function<void(const std::string&)> deleteFile) {
    s_deleteFile.Set(std::move(deleteFile));
}

void CoreBridge::FileUtil::DeleteFile(const std::string& filename) {
    // There is no result to look at; a failure can reach the caller only as an exception of the
    // target.
    s_deleteFile.Take<VorexAssetException>(kNoDeleteFile)(filename);
}

void CoreBridge::FileUtil::InitLoadAllLines(std::function<CoreBridge::Strings(const std::string&)> loadAllLines) {
    s_loadAllLines.Set(std::move(loadAllLines));
}

CoreBridge::Strings CoreBridge::FileUtil::LoadAllLines(const std::string& filename) {
    // How lines are split, and what a missing file gives, is decided by the target alone.
    return s_loadAllLines.Take<VorexAssetException>(kNoLoadAllLines)(filename);
}

void CoreBridge::FileUtil::InitSaveFileText(std::function<void(const std::string&, const std::string&)> saveFileText) {
    s_saveFileText.Set(std::move(saveFileText));
}

void CoreBridge::FileUtil::SaveFileText(const std::string& content, const std::string& filename) {
    // Keeps the order of the slot's signature, content before file name.
    s_saveFileText.Take<VorexAssetException>(kNoSaveFileText)(content, filename);
}

void CoreBridge::OuterPackage::InitIsFileExistByPathParts(
    std::function<bool(const CoreBridge::Strings&)> isFileExistByPathParts) {
    s_isFileExistByPathParts.Set(std::move(isFileExistByPathParts));
}

bool CoreBridge::OuterPackage::IsFileExistByPathParts(const Strings& pathParts) {
    // Hands over the parts unjoined, so that the target chooses how to put them together.
    return s_isFileExistByPathParts.Take<VorexAssetException>(kNoIsFileExistByPathParts)(pathParts);
}

void CoreBridge::OuterPackage::InitGetRealPath(std::function<std::string(const std::string&)> getRealPath) {
    s_getRealPath.Set(std::move(getRealPath));
}

std::string CoreBridge::OuterPackage::GetRealPath(const std::string& virtualPath) {
    // Translates one virtual path, whereas GetRootPath below takes no argument. Each has its own
    // slot, and neither falls back on the other.
    return s_getRealPath.Take<VorexAssetException>(kNoGetRealPath)(virtualPath);
}

void CoreBridge::OuterPackage::InitGetRootPath(std::function<std::string()> getRootPath) {
    s_getRootPath.Set(std::move(getRootPath));
}

std::string CoreBridge::OuterPackage::GetRootPath() {
    return s_getRootPath.Take<VorexAssetException>(kNoGetRootPath)();
}

void CoreBridge::VorexCore::InitIsApplicationQuit(std::function<bool()> isApplicationQuit) {
    s_isApplicationQuit.Set(std::move(isApplicationQuit));
}

bool CoreBridge::VorexCore::IsApplicationQuit() {
    // Asks the target on each call, so a loop that polls this sees the change as soon as the
    // target reports it. Code that runs during shutdown still needs the slot filled, or it gets an
    // exception in place of an answer.
    return s_isApplicationQuit.Take<VorexAssetException>(kNoIsApplicationQuit)();
}

// The function given here is the one that accepts tasks, not a task to run.
void CoreBridge::VorexCore::InitAddMainThreadTask(std::function<void(std::function<void()>)> action) {
    s_addMainThreadTask.Set(std::move(action));
}

void CoreBridge::VorexCore::AddMainThreadTask(std::function<void()> action) {
    // The task is moved into the target. If the slot is empty, the error is raised first and the
    // task is dropped without having run.
    s_addMainThreadTask.Take<VorexAssetException>(kNoAddMainThreadTask)(std::move(action));
}

void CoreBridge::VorexCore::InitRegisterUpdate(std::function<void(const CoreBridge::VorexCore::Action&)> action) {
    s_registerUpdate.Set(std::move(action));
}

void CoreBridge::VorexCore::RegisterUpdate(const Action& action) {
    // The bridge keeps no list of registered actions; it only forwards this one.
    s_registerUpdate.Take<VorexAssetException>(kNoRegisterUpdate)(action);
}

void CoreBridge::VorexCore::InitUnRegisterUpdate(std::function<void(const CoreBridge::VorexCore::Action&)> action) {
    s_unRegisterUpdate.Set(std::move(action));
}

void CoreBridge::VorexCore::UnRegisterUpdate(const Action& action) {
    // Finding the earlier registration is the target's work, so the target set here has to match
    // the one set for RegisterUpdate.
    s_unRegisterUpdate.Take<VorexAssetException>(kNoUnRegisterUpdate)(action);
}

void CoreBridge::VorexCore::InitRegisterOnApplicationQuit(
    std::function<void(const CoreBridge::VorexCore::Action&)> action) {
    // Quit actions have a pair of slots of their own; filling the update slots does not cover
    // them.
    s_registerOnApplicationQuit.Set(std::move(action));
}

void CoreBridge::VorexCore::RegisterOnApplicationQuit(const Action& action) {
    s_registerOnApplicationQuit.Take<VorexAssetException>(kNoRegisterOnApplicationQuit)(action);
}

void CoreBridge::VorexCore::InitUnRegisterOnApplicationQuit(
    std::function<void(const CoreBridge::VorexCore::Action&)> action) {
    s_unRegisterOnApplicationQuit.Set(std::move(action));
}

void CoreBridge::VorexCore::UnRegisterOnApplicationQuit(const Action& action) {
    // Can itself raise an error when its slot is empty, which matters to a caller that unregisters
    // from a destructor.
    s_unRegisterOnApplicationQuit.Take<VorexAssetException>(kNoUnRegisterOnApplicationQuit)(action);
}

void CoreBridge::VorexCore::InitRegisterLateUpdate(std::function<void(const CoreBridge::VorexCore::Action&)> callback) {
    s_registerLateUpdate.Set(std::move(callback));
}

void CoreBridge::VorexCore::RegisterLateUpdate(const Action& callback) {
    // Goes to a different target than RegisterUpdate, so an action registered here has to be
    // removed through UnRegisterLateUpdate.
    s_registerLateUpdate.Take<VorexAssetException>(kNoRegisterLateUpdate)(callback);
}

void CoreBridge::VorexCore::InitUnRegisterLateUpdate(
    std::function<void(const CoreBridge::VorexCore::Action&)> callback) {
    s_unRegisterLateUpdate.Set(std::move(callback));
}

void CoreBridge::VorexCore::UnRegisterLateUpdate(const Action& callback) {
    s_unRegisterLateUpdate.Take<VorexAssetException>(kNoUnRegisterLateUpdate)(callback);
}

void CoreBridge::VorexCore::InitRegisterOnApplicationFocus(
    std::function<void(const CoreBridge::VorexCore::FocusAction&)> callback) {
    s_registerOnApplicationFocus.Set(std::move(callback));
}

void CoreBridge::VorexCore::RegisterOnApplicationFocus(const FocusAction& callback) {
    // Takes a FocusAction where the other registrations take an Action, which is why its slots
    // have a signature of their own.
    s_registerOnApplicationFocus.Take<VorexAssetException>(kNoRegisterOnApplicationFocus)(callback);
}

void CoreBridge::VorexCore::InitUnRegisterOnApplicationFocus(
    std::function<void(const CoreBridge::VorexCore::FocusAction&)> callback) {
    s_unRegisterOnApplicationFocus.Set(std::move(callback));
}

void CoreBridge::VorexCore::UnRegisterOnApplicationFocus(const FocusAction& callback) {
    // Forwards the caller's object by reference, just as RegisterOnApplicationFocus does, so the
    // target gets the very object that the caller passed.
    s_unRegisterOnApplicationFocus.Take<VorexAssetException>(kNoUnRegisterOnApplicationFocus)(callback);
}

void CoreBridge::VorexCore::InitStartRoutine(std::function<Platform::RoutineHandle(Platform::Routine)> startRoutine) {
    s_startRoutine.Set(std::move(startRoutine));
}

Platform::RoutineHandle CoreBridge::VorexCore::StartRoutine(Platform::Routine routine) {
    // The one call in this file that reports an empty slot as VorexException, the base type. A
    // handler for VorexAssetException alone does not catch it. The routine is moved on, so the
    // caller continues with the returned handle.
    return s_startRoutine.Take<VorexException>(kNoStartRoutine)(std::move(routine));
}

void CoreBridge::UriUtil::InitCombineUri(std::function<std::string(const CoreBridge::Strings&)> combineUri) {
    s_combineUri.Set(std::move(combineUri));
}

std::string CoreBridge::UriUtil::CombineUri(const Strings& uriParts) {
    // The parts are passed in the caller's order; separators and empty parts are the target's
    // concern.
    return s_combineUri.Take<VorexAssetException>(kNoCombineUri)(uriParts);
}

void CoreBridge::CRC32Util::InitGetCrc32FromFile(std::function<std::int32_t(const std::string&)> func) {
    s_getCrc32FromFile.Set(std::move(func));
}

std::int32_t CoreBridge::CRC32Util::GetCrc32FromFile(const std::string& path) {
    // The result is signed, so a checksum with its top bit set is negative: the bits 0xFFFFFFFF
    // read as -1. Convert both sides to the same type before comparing with an unsigned value.
    return s_getCrc32FromFile.Take<VorexAssetException>(kNoGetCrc32FromFile)(path);
}

void CoreBridge::DiskUtils::InitCheckAvailableSpaceBytes(std::function<std::int64_t()> checkAvailableSpaceBytes) {
    s_checkAvailableSpaceBytes.Set(std::move(checkAvailableSpaceBytes));
}

std::int64_t CoreBridge::DiskUtils::CheckAvailableSpaceBytes() {
    // Takes no path, so the target alone decides which storage is measured. The number holds for
    // the moment of the call and is not kept.
    return s_checkAvailableSpaceBytes.Take<VorexAssetException>(kNoCheckAvailableSpaceBytes)();
}

} // namespace Vorex::Framework::Asset::Subpackage::Bridge
