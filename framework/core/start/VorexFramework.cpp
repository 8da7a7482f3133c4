/*
 * Runs the stored launchers once and keeps their combined error bits, with everything in one
 * static State that SetLaunchers fills, Start guards and the getters read.
 */
#include "framework/core/start/VorexFramework.h"

#include "framework/core/base/VorexException.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework {
namespace {

struct State {
    bool isStart = false;
    std::vector<std::shared_ptr<ILauncher>> listLauncher;
    VorexLaunchErrorFlag vorexLaunchErrorFlag = VorexLaunchErrorFlag::None;
};

// Built on first use, so a call made during static initialisation still finds a constructed State.
State& S() {
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "VorexFramework", [] { VorexFramework::ResetForTests(); });

} // namespace

VorexLaunchErrorFlag VorexFramework::Start() {
    auto& s = S();
    if (s.isStart)
        throw Vorex::VorexException(kAlreadyStarted);
    // Set before the launchers run, so a launcher that calls Start again gets the exception
    // instead of a nested run.
    s.isStart = true;
    return ExecuteLauncher();
}

VorexLaunchErrorFlag VorexFramework::ExecuteLauncher() {
    auto result = VorexLaunchErrorFlag::None;
    // Every launcher runs: an error bit from one does not skip the next.
    for (auto& launcher : S().listLauncher)
        result |= launcher->Execute();
    S().vorexLaunchErrorFlag = result;
    return result;
}

VorexLaunchErrorFlag VorexFramework::GetVorexLaunchErrorFlag() {
    return S().vorexLaunchErrorFlag;
}
bool VorexFramework::IsStarted() {
    return S().isStart;
}

void VorexFramework::SetLaunchers(std::vector<std::shared_ptr<ILauncher>> launchers) {
    S().listLauncher = std::move(launchers);
}

void VorexFramework::ResetForTests() {
    // Drops the launcher list too, so a test must call SetLaunchers again before Start.
    S() = State{};
}

} // namespace Vorex::Framework
