#include "framework/hotfix/base/HotfixFlags.h"

#include <atomic>

#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/process/ProcessReset.h"

#ifndef VOREX_HOTFIX_TEST_MARKER_MD5
#define VOREX_HOTFIX_TEST_MARKER_MD5 ""
#endif

namespace Vorex::Framework::Hotfix {

namespace {

using Keys = Core::VorexPlayerPrefsKeyDefine;

struct ProcessState {
    std::atomic<bool> hasLaunchedGame{false};
    std::atomic<bool> hotfixCompletedOnce{false};
    std::string testMarkerDigest = VOREX_HOTFIX_TEST_MARKER_MD5;
};

ProcessState& P() {
    static ProcessState state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkHotfix, "HotfixFlags", [] {
        P().hasLaunchedGame = false;
        P().hotfixCompletedOnce = false;
        P().testMarkerDigest = VOREX_HOTFIX_TEST_MARKER_MD5;
    });

} // namespace

bool HotfixFlags::HasLaunchedGame() {
    return P().hasLaunchedGame.load();
}

void HotfixFlags::SetHasLaunchedGame(bool value) {
    P().hasLaunchedGame = value;
    Core::VorexPlayerPrefs::SetInt(Keys::VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY, value ? 1 : 0);
    Core::VorexPlayerPrefs::Save();
}

void HotfixFlags::ReadHasLaunchedGame() {
    P().hasLaunchedGame = Core::VorexPlayerPrefs::GetInt(Keys::VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY, 0) == 1;
}

void HotfixFlags::ClearLaunchedGameFlag() {
    SetHasLaunchedGame(false);
}

bool HotfixFlags::HotfixCompletedOnce() {
    return P().hotfixCompletedOnce.load();
}

void HotfixFlags::SetHotfixCompletedOnce() {
    P().hotfixCompletedOnce = true;
}

std::string HotfixFlags::TestMarkerDigest() {
    return P().testMarkerDigest;
}

void HotfixFlags::SetTestMarkerDigestForTests(const std::string& digest) {
    P().testMarkerDigest = digest;
}

} // namespace Vorex::Framework::Hotfix
