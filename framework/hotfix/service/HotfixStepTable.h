// framework/hotfix/service/HotfixStepTable.h
//
// HotfixStepTable — the update's steps as data: one row per step, in the order a run takes them, each naming its
// step and the factory that makes it; and the two resume points, where a run that still finds an unfinished patch
// in the progress record goes back to an earlier row instead of going on. The service runs the rows in order.
//
// The rows are defined beside the steps they make (steps/HotfixStepTable.cpp): the service reads the table through
// this header alone and never names a step type, so the steps stand on the service and not the other way round.
// Every step occurs in one row only.
// Threads: none; the table is constant.
#pragma once
#include <cstddef>
#include <memory>
#include <span>

#include "framework/hotfix/HotfixFwd.h"
#include "framework/hotfix/error/HotfixEnums.h"

namespace Vorex::Framework::Hotfix {

struct HotfixStepRow {
    HotfixStep step;
    // A new step of this row for `service`.
    std::shared_ptr<HotfixStepBase> (*make)(HotfixService& service);
};

// Before the row of `checkAt` starts, an unfinished patch in the progress record sends the run back to the row of
// `resumeAt`; the run goes on from there.
struct HotfixResumePoint {
    HotfixStep checkAt;
    HotfixStep resumeAt;
};

class HotfixStepTable {
public:
    // The rows in run order.
    static std::span<const HotfixStepRow> Rows();
    // The row of `step`; Rows().size() when no row has it.
    static std::size_t RowOf(HotfixStep step);

    // Once an earlier run's unfinished work is finished and its version stored, and before the control data is
    // requested: what is still unfinished is unpacked and patched again.
    static constexpr HotfixResumePoint UnfinishedLastHotfix{HotfixStep::RequestPatchData,
                                                            HotfixStep::CheckAndFinishLastUnzip};
    // Once this run's patch is applied and its version stored, and before the report: what is still unfinished is
    // unpacked and patched again.
    static constexpr HotfixResumePoint UnfinishedPatch{HotfixStep::Report, HotfixStep::Unzip};
    static constexpr HotfixResumePoint ResumePoints[] = {UnfinishedLastHotfix, UnfinishedPatch};
};

} // namespace Vorex::Framework::Hotfix
