// The rows of the step table (service/HotfixStepTable.h), here where the step types are known.
#include "framework/hotfix/service/HotfixStepTable.h"

#include "framework/hotfix/steps/HotFixCheck.h"
#include "framework/hotfix/steps/HotFixDownload.h"
#include "framework/hotfix/steps/HotFixPatchBase.h"
#include "framework/hotfix/steps/HotFixRequestPatchData.h"
#include "framework/hotfix/steps/HotFixUnzipBase.h"
#include "framework/hotfix/steps/HotFixUpdateResVersion.h"

namespace Vorex::Framework::Hotfix {

namespace {

// Each instance becomes a plain function pointer for a row, so the step type must be constructible
// from the service alone. Steps have to be made as shared pointers because some call
// shared_from_this.
template <class Step> std::shared_ptr<HotfixStepBase> Make(HotfixService& service) {
    return std::make_shared<Step>(service);
}

// The steps whose type serves more than one row are told theirs.
template <class Step, HotfixStep step> std::shared_ptr<HotfixStepBase> MakeAs(HotfixService& service) {
    // The step is a template argument, not a parameter, which keeps the signature equal to Make's
    // so that both fit the same row field.
    return std::make_shared<Step>(service, step);
}

// Each step appears once; a second row for the same step would never be found by RowOf. None and
// Finish have no row.
constexpr HotfixStepRow kRows[] = {
    {HotfixStep::CheckAndFinishLastPatch, Make<HotFixFinishLastPatch>},
    {HotfixStep::UpdateUnfinishPatchResVersion,
     MakeAs<HotFixUpdateResVersion, HotfixStep::UpdateUnfinishPatchResVersion>},
    {HotfixStep::CheckAndFinishLastUnzip, Make<HotFixCheckAndFinishLastHotfix>},
    {HotfixStep::FinishLastPatch, MakeAs<HotFixPatch, HotfixStep::FinishLastPatch>},
    {HotfixStep::UpdateUnfinishUnzipResVersion,
     MakeAs<HotFixUpdateResVersion, HotfixStep::UpdateUnfinishUnzipResVersion>},
    {HotfixStep::RequestPatchData, Make<HotFixRequestPatchData>},
    {HotfixStep::Check, Make<HotFixCheck>},
    {HotfixStep::Download, Make<HotFixDownload>},
    {HotfixStep::Unzip, Make<HotfixUnzip>},
    {HotfixStep::Patch, MakeAs<HotFixPatch, HotfixStep::Patch>},
    {HotfixStep::UpdateResVersion, MakeAs<HotFixUpdateResVersion, HotfixStep::UpdateResVersion>},
    {HotfixStep::Report, Make<HotFixReport>},
};

} // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const HotfixStepRow> HotfixStepTable::Rows() {
    return kRows;
}

// A step without a row yields the row count, 12, which is one past the end: callers must compare
// the result with the size before indexing. Check, for example, is at row 6.
std::size_t HotfixStepTable::RowOf(HotfixStep step) {
    std::size_t row = 0;
    while (row < std::size(kRows) && kRows[row].step != step)
        ++row;
    return row;
}

} // namespace Vorex::Framework::Hotfix
