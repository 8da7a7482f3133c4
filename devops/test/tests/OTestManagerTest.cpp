// The runner's discovery and runs: direct subclasses of "BP_Base" by filter, cases run one after another with
// their steps and counts, a throwing case as an error step that still ends properly, the per-case time limit,
// stop and a start during a run.
#include <gtest/gtest.h>

#include "devops/core/DevopsUI.h"
#include "devops/test/tests/RunnerFixture.h"

namespace Devops::Testing {
namespace {

using Devops::Test::OTestManager;

// The names are compared as an ordered list, so the order of discovery is part of what each case
// expects.
struct FilterCase {
    const char* name;
    std::string filter;
    std::vector<std::string> found;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from RunnerFixture.
class Discovery : public RunnerFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Discovery, TakesDirectSubclassesWhoseNamesHoldTheFilter) {
    auto& manager = Runner(GetParam().filter);
    std::vector<std::string> names;
    for (const auto& item : manager.caseNames)
        names.push_back(item->type->Name());
    EXPECT_EQ(names, GetParam().found) << "grandchildren and unrelated classes are never cases";
    EXPECT_TRUE(Logged(Devops::Test::OTestTexts::kLogInit));
}

// "ss" occurs only in PassCase, and "pass" finds nothing because letter case counts. "Grand" finds
// nothing either: a class two levels below the base is not a case, even when its name fits the
// filter.
INSTANTIATE_TEST_SUITE_P(
    Filters, Discovery,
    ::testing::Values(FilterCase{"Empty", "", {"PassCase", "FailStepCase", "ThrowCase", "NeverCase"}},
                      FilterCase{"Substring", "ss", {"PassCase"}}, FilterCase{"CaseSensitive", "pass", {}},
                      FilterCase{"Grandchild", "Grand", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerFixture, NamesResolveFullNameFirstAndUnknownListedCasesAreSkipped) {
    auto& manager = Runner();
    EXPECT_EQ(manager.typen("NoSuchClass"), nullptr);
    EXPECT_EQ(manager.typen("Game.Test.PassCase"), manager.typen("PassCase")) << "full name first, then simple name";
    Devops::Test::CaseNetList list;
    // A listed name that resolves to no class is dropped without an exception, so a list of
    // unknown names leaves an empty selection.
    list.caseList.push_back({"Missing", "", "", "", "", "", ""});
    manager.LoadCaseList(list);
    EXPECT_TRUE(manager.caseSelect.empty());
}

TEST_F(RunnerFixture, ARunRecordsStepsCountsAndEndsAFailingCaseProperly) {
    auto& manager = Runner();
    Devops::Test::CaseNetList list;
    // The third value is the parameter handed to the case, which is why the call list below shows
    // "PassCase.Start:p0". A case selected without one reports "none".
    list.caseList = {{"PassCase", "", "p0", "", "", "", ""},
                     {"FailStepCase", "", "", "", "", "", ""},
                     {"ThrowCase", "", "", "", "", "", ""}};
    manager.LoadCaseList(list);
    int started = 0, ended = 0;
    // The first case starts inside this call, before the handlers below are added. They therefore
    // see two of the three starts but all three ends.
    ASSERT_TRUE(manager.StartCases(false));
    manager.caseStart.Add([&](const Devops::Test::CaseItemData&, bool) { ++started; });
    manager.caseEnd.Add([&](const Devops::Test::CaseItemData&, bool) { ++ended; });
    std::vector<std::string> failures;
    manager.caseFailed.Add([&](const std::string& text) { failures.push_back(text); });
    ASSERT_TRUE(RunToEnd(manager));

    EXPECT_EQ(Calls(), (std::vector<std::string>{"PassCase.Start:p0", "PassCase.OnDestroy", "FailStepCase.Start",
                                                 "FailStepCase.OnDestroy", "ThrowCase.Start", "ThrowCase.OnDestroy"}))
        << "the throwing case still gets its OnDestroy";
    EXPECT_TRUE(Logged(Devops::Test::OTestTexts::kLogOnDestroyFailed)) << "a throwing OnDestroy is logged";
    EXPECT_EQ(started, 2) << "subscribed after the first case started";
    EXPECT_EQ(ended, 3) << "caseEnd is raised for the failed case too";
    // Only the case that threw raises caseFailed. FailStepCase ends as "failed" through its steps
    // and does not raise it.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("std::runtime_error: case blew up"), std::string::npos) << failures[0];
    EXPECT_EQ(manager.InTestCaseItem, nullptr);

    const auto result = LastResult()["result"];
    EXPECT_EQ(result["totalCaseCount"], 3);
    // Failed and error are separate counts, and here they add up with the passed ones to the
    // total: 1 + 1 + 1 = 3.
    EXPECT_EQ(result["passedCaseCount"], 1);
    EXPECT_EQ(result["failedCaseCount"], 1);
    EXPECT_EQ(result["errorCaseCount"], 1);
    ASSERT_EQ(result["datas"].size(), 3u);
    EXPECT_EQ(result["datas"][1]["caseName"], "FailStepCase");
    EXPECT_EQ(result["datas"][1]["caseResult"], "failed") << "passed, failed, passed ends failed";
    EXPECT_EQ(result["datas"][1]["steps"][1]["result"], "failed");
    EXPECT_TRUE(result["datas"][1]["steps"][1]["snapshot"].is_null());
    const auto& error = result["datas"][2];
    EXPECT_EQ(error["caseResult"], "error");
    // The error step carries the full type name, while the record's caseName above holds the
    // simple name.
    EXPECT_EQ(error["steps"][0]["name"], "Game.Test.ThrowCase");
    EXPECT_FALSE(error["steps"][0]["snapshot"].is_null()) << "an error step carries a screenshot";
    EXPECT_TRUE(manager.TestFinished);
    ASSERT_NE(Devops::Test::OTestDataManager::Instance(), nullptr);
    // The live results are gone once the run is over, so the checks above read the result that was
    // sent out instead.
    EXPECT_TRUE(Devops::Test::OTestDataManager::Instance()->CaseResults.empty()) << "cleared when the run ends";
}

TEST_F(RunnerFixture, ACaseSelectedTwiceGetsAnErrorStepOnItsRecordAndTheRunGoesOn) {
    auto& manager = Runner();
    Select(manager, {"PassCase", "PassCase", "FailStepCase"});
    ASSERT_TRUE(manager.StartCases(false));
    ASSERT_TRUE(RunToEnd(manager));
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "PassCase.Start:none"), 1) << "the second never starts";
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "FailStepCase.Start"), 1);
    const auto result = LastResult()["result"];
    // A record belongs to a case name, not to a place in the selection: three selected cases give
    // two records, while totalCaseCount still says 3. The error step turns the first record into
    // "error" although that case itself had run.
    ASSERT_EQ(result["datas"].size(), 2u);
    EXPECT_EQ(result["datas"][0]["caseResult"], "error");
    EXPECT_EQ(result["totalCaseCount"], 3);
}

TEST_F(RunnerFixture, ACaseAtItsTimeLimitEndsTheRunWithATimeOutStep) {
    auto& manager = Runner();
    // NeverCase does not finish by itself, so this limit is the only thing that can end the run.
    manager.outTimer = 3;
    Select(manager, {"NeverCase", "PassCase"});
    ASSERT_TRUE(manager.StartCases(false));
    ASSERT_TRUE(RunToEnd(manager));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"NeverCase.Start", "NeverCase.OnDestroy"})) << "no later case runs";
    const auto result = LastResult();
    const auto& record = result["result"]["datas"][0];
    ASSERT_EQ(record["steps"].size(), 1u);
    const auto& step = record["steps"][0];
    EXPECT_EQ(step["name"], "Time Out");
    // The log is the case name followed directly by "Case Run Time Out", hence the doubled word in
    // "NeverCaseCase".
    EXPECT_EQ(step["log"], "NeverCaseCase Run Time Out");
    EXPECT_EQ(step["result"], "failed");
    EXPECT_EQ(step["endTime"], 0);
    EXPECT_TRUE(step["snapshot"].is_null());
    // A time-out counts as a failure, not as an error, and unlike an error step it carries no
    // screenshot.
    EXPECT_EQ(record["caseResult"], "failed");
}

TEST_F(RunnerFixture, ZeroLimitStopsAtOnceAndAnEmptySelectionStillFinishes) {
    auto& manager = Runner();
    manager.outTimer = 0;
    Select(manager, {"NeverCase"});
    ASSERT_TRUE(manager.StartCases(false));
    // No frame is stepped between the start and this check, so the limit of 0 ends the run inside
    // StartCases, which still returns true.
    EXPECT_FALSE(manager.Testing) << "the watcher ends the run as it starts";
    EXPECT_EQ(LastResult()["result"]["datas"][0]["steps"][0]["name"], "Time Out");

    // The limit is raised so that the second run can end only because nothing is selected, not
    // because time ran out.
    manager.outTimer = 100;
    manager.caseSelect.clear();
    ASSERT_TRUE(manager.StartCases(false));
    EXPECT_TRUE(Logged(std::string(Devops::Test::OTestTexts::kLogStartTest) + "0"));
    ASSERT_TRUE(RunToEnd(manager));
    EXPECT_TRUE(manager.TestFinished);
    EXPECT_EQ(LastResult()["result"]["datas"].size(), 0u);
}

TEST_F(RunnerFixture, StopEndsTheWatcherTooAndAStartDuringARunIsRefused) {
    auto& manager = Runner();
    // A short limit is chosen so that a watcher left over from this run would fire well within the
    // frames stepped further down.
    manager.outTimer = 3;
    Select(manager, {"NeverCase"});
    ASSERT_TRUE(manager.StartCases(false));
    EXPECT_FALSE(manager.StartCases(false)) << "a second driver would share the current case";
    manager.Stop();
    EXPECT_FALSE(manager.Testing);
    // Stop destroys the current case before it returns; no frame is stepped in between.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"NeverCase.Start", "NeverCase.OnDestroy"}));

    // A later run outlives the first run's limit: no watcher of the stopped run ends it.
    manager.outTimer = 100;
    // The selection survives Stop, so NeverCase starts again without another Select.
    ASSERT_TRUE(manager.StartCases(false));
    // 40 steps of 0.25 make 10 seconds of engine time: past the first run's limit of 3 and far
    // below the new limit of 100.
    for (int i = 0; i < 40; ++i)
        engine->Step(0.25f);
    EXPECT_TRUE(manager.Testing);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "NeverCase.Start"), 2);
    manager.Stop();
}

TEST_F(RunnerFixture, TheDevopsButtonLoadsTheRunnerOnceAndTogglesTwice) {
    Devops::Test::OTestManager::RegisterToCore();
    // Checked before the entry is used, since looking up a missing key with [] could add an empty
    // one and hide a failed registration.
    ASSERT_EQ(Core::DevopsUI::RegisterFunctions().count(0), 1u);
    EXPECT_EQ(Core::DevopsUI::RegisterFunctions()[0].text, "功能测试");
    EXPECT_EQ(Devops::Test::OTestManager::OTestobj(), nullptr) << "no overlay yet: loaded on the first press";
    Core::DevopsUI::RegisterFunctions()[0].function();
    auto object = Devops::Test::OTestManager::OTestobj();
    ASSERT_NE(object, nullptr);
    int toggles = 0;
    // Set after the first press, which only loads the runner, so the two presses below are the
    // ones counted.
    Devops::Test::OTestManager::Instance()->onToggleWindow = [&] { ++toggles; };
    Core::DevopsUI::RegisterFunctions()[0].function();
    Core::DevopsUI::RegisterFunctions()[0].function();
    // The later presses reuse the loaded object; a second load would give a different one here.
    EXPECT_EQ(Devops::Test::OTestManager::OTestobj(), object);
    EXPECT_EQ(toggles, 2);
}

} // namespace
} // namespace Devops::Testing
