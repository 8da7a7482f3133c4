/*
 * Provides a pipeline step that does no work: Run logs which step was reached and reports success,
 * and a local helper turns the step's value into a readable name for that line.
 */
#include "framework/hotfix/steps/HotfixStandInStep.h"

#include <array>
#include <string>

#include "platform/log/Log.h"

namespace Vorex::Framework::Hotfix {

namespace {

// The enum value is the index, so the names must stay in the order of HotfixStep. The size is
// written out as well: with fewer than 14 names the rest would be null pointers, which std::string
// cannot be built from.
std::string StepName(HotfixStep step) {
    static constexpr std::array<const char*, 14> kNames = {"None",
                                                           "CheckAndFinishLastPatch",
                                                           "UpdateUnfinishPatchResVersion",
                                                           "CheckAndFinishLastUnzip",
                                                           "FinishLastPatch",
                                                           "UpdateUnfinishUnzipResVersion",
                                                           "RequestPatchData",
                                                           "Check",
                                                           "Download",
                                                           "Unzip",
                                                           "Patch",
                                                           "UpdateResVersion",
                                                           "Report",
                                                           "Finish"};
    const auto index = static_cast<std::size_t>(step);
    // A value beyond the table is shown as its number: 9 gives "Unzip", 20 gives "20".
    return index < kNames.size() ? kNames[index] : std::to_string(index);
}

} // namespace

void HotfixStandInStep::Run() {
    Platform::Log::Info(kStandIn + StepName(step));
    Succeed();
}

} // namespace Vorex::Framework::Hotfix
