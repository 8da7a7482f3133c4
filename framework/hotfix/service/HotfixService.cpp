#include "framework/hotfix/service/HotfixService.h"

#include <atomic>
#include <string>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Hotfix {

namespace {

using Keys = Core::VorexPlayerPrefsKeyDefine;

std::atomic<bool> s_hasLaunchedGame{false};

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHotfix, "HotfixService", [] { s_hasLaunchedGame = false; });

} // namespace

std::string HotfixService::WritableRoot() {
    // Before the writable package is set up its root is empty and a path would land at "/".
    if (!Core::FileSystem::OuterPackage::IsInitialized())
        throw Vorex::VorexException(kNoWritablePackage);
    return Core::FileSystem::OuterPackage::GetRootPath();
}

std::string HotfixService::WritableRealPath(const std::string& virtualPath) {
    WritableRoot();
    return Core::FileSystem::OuterPackage::GetRealPath(virtualPath);
}

std::string HotfixService::PatchProgressRecordPath() {
    return WritableRealPath(HotfixTempFolder) + "/" + PatchProgressRecordFile;
}

bool HotfixService::HasLaunchedGame() {
    return s_hasLaunchedGame.load();
}

void HotfixService::SetHasLaunchedGame(bool value) {
    s_hasLaunchedGame = value;
    Core::VorexPlayerPrefs::SetInt(Keys::VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY, value ? 1 : 0);
    Core::VorexPlayerPrefs::Save();
}

void HotfixService::ReadHasLaunchedGame() {
    s_hasLaunchedGame = Core::VorexPlayerPrefs::GetInt(Keys::VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY, 0) == 1;
}

void HotfixService::ClearLaunchedGameFlag() {
    SetHasLaunchedGame(false);
}

} // namespace Vorex::Framework::Hotfix
