#include "framework/hotfix/service/HotfixService.h"

#include <atomic>
#include <string>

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

std::string HotfixService::PatchProgressRecordPath() {
    return Core::FileSystem::OuterPackage::GetRealPath(HotfixTempFolder) + "/" + PatchProgressRecordFile;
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
