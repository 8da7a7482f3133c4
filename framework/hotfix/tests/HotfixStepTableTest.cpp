// The step table read as data: the rows in run order, each making the step it names, and the two resume points
// at the rows a run checks and goes back to.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/service/HotfixStepTable.h"
#include "framework/hotfix/steps/HotFixCheck.h"
#include "framework/hotfix/steps/HotFixDownload.h"
#include "framework/hotfix/steps/HotFixPatchBase.h"
#include "framework/hotfix/steps/HotFixRequestPatchData.h"
#include "framework/hotfix/steps/HotFixUnzipBase.h"
#include "framework/hotfix/steps/HotFixUpdateResVersion.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "platform/engine/Engine.h"

namespace {

using namespace Vorex::Framework::Hotfix;

class HotfixStepTableTest : public Vorex::Testing::HotfixFixture {
protected:
    void SetUp() override {
        HotfixFixture::SetUp();
        m_engine = StartEngine();
        m_service = std::make_unique<HotfixService>();
    }
    void TearDown() override {
        m_service.reset();
        m_engine.reset();
        HotfixFixture::TearDown();
    }

    std::unique_ptr<Platform::Engine> m_engine;
    std::unique_ptr<HotfixService> m_service;
};

TEST_F(HotfixStepTableTest, RowsAreInRunOrderAndEachMakesItsStep) {
    const struct {
        HotfixStep step;
        std::type_index type;
    } expected[] = {
        {HotfixStep::CheckAndFinishLastPatch, typeid(HotFixFinishLastPatch)},
        {HotfixStep::UpdateUnfinishPatchResVersion, typeid(HotFixUpdateResVersion)},
        {HotfixStep::CheckAndFinishLastUnzip, typeid(HotFixCheckAndFinishLastHotfix)},
        {HotfixStep::FinishLastPatch, typeid(HotFixPatch)},
        {HotfixStep::UpdateUnfinishUnzipResVersion, typeid(HotFixUpdateResVersion)},
        {HotfixStep::RequestPatchData, typeid(HotFixRequestPatchData)},
        {HotfixStep::Check, typeid(HotFixCheck)},
        {HotfixStep::Download, typeid(HotFixDownload)},
        {HotfixStep::Unzip, typeid(HotfixUnzip)},
        {HotfixStep::Patch, typeid(HotFixPatch)},
        {HotfixStep::UpdateResVersion, typeid(HotFixUpdateResVersion)},
        {HotfixStep::Report, typeid(HotFixReport)},
    };
    const auto rows = HotfixStepTable::Rows();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(HotfixStepName(expected[i].step));
        EXPECT_EQ(rows[i].step, expected[i].step);
        EXPECT_EQ(HotfixStepTable::RowOf(expected[i].step), i);
        const std::shared_ptr<HotfixStepBase> made = rows[i].make(*m_service);
        ASSERT_NE(made, nullptr);
        const HotfixStepBase& step = *made;
        EXPECT_EQ(step.GetStep(), expected[i].step);
        EXPECT_EQ(std::type_index(typeid(step)), expected[i].type);
    }
    // No row for the end: the run finishes after the last row.
    EXPECT_EQ(HotfixStepTable::RowOf(HotfixStep::Finish), rows.size());
}

TEST_F(HotfixStepTableTest, ResumePointsCheckBeforeTheirRowAndGoBackToAnUnpack) {
    const struct {
        HotfixResumePoint point;
        std::size_t checkRow;
        std::size_t resumeRow;
    } cases[] = {
        // Before the control data is requested: back to finishing the earlier run's unpack.
        {HotfixStepTable::UnfinishedLastHotfix, 5, 2},
        // Before the report: back to this run's unpack.
        {HotfixStepTable::UnfinishedPatch, 11, 8},
    };
    ASSERT_EQ(std::size(HotfixStepTable::ResumePoints), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const HotfixResumePoint& point = cases[i].point;
        SCOPED_TRACE(HotfixStepName(point.checkAt));
        EXPECT_EQ(HotfixStepTable::ResumePoints[i].checkAt, point.checkAt);
        EXPECT_EQ(HotfixStepTable::ResumePoints[i].resumeAt, point.resumeAt);
        EXPECT_EQ(HotfixStepTable::RowOf(point.checkAt), cases[i].checkRow);
        EXPECT_EQ(HotfixStepTable::RowOf(point.resumeAt), cases[i].resumeRow);
        // A jump goes back, never forward, and lands on an unpack that is followed by a patch.
        EXPECT_LT(cases[i].resumeRow, cases[i].checkRow);
        const std::shared_ptr<HotfixStepBase> resumed = HotfixStepTable::Rows()[cases[i].resumeRow].make(*m_service);
        EXPECT_NE(dynamic_cast<HotFixUnzipBase*>(resumed.get()), nullptr);
    }
}

} // namespace
