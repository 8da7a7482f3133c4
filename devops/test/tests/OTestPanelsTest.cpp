// The runner's widgets and panels: the progress ring's mesh, the animations, select-all without loops, the pager
// and nested scroll routing, confirm-panel reordering, the running panel's counts and its one end per run with
// the history stored first, history entries added once, the layout routine resting while hidden, the search from
// the input's events, the panels' tabs, the finished panel's select-all per page, and a dragged item placed
// through the camera's projection.
#include <gtest/gtest.h>

#include "devops/test/OTestFiles.h"
#include "devops/test/OTestPanels.h"
#include "devops/test/tests/RunnerFixture.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VertexHelper.h"

namespace Devops::Testing {
namespace {

using namespace Devops::Test;

struct RingCase {
    const char* name;
    float percentage;
    int pairs;
    int vertices;
};
void PrintTo(const RingCase& c, std::ostream* os) {
    *os << c.name;
}

class Ring : public DevopsFixture, public ::testing::WithParamInterface<RingCase> {};

TEST_P(Ring, HasCeilOfPercentageTimesSegmentsPairsAndCapsUnlessFull) {
    auto object = MakeUiObject("Ring", nullptr);
    std::static_pointer_cast<Platform::RectTransform>(object->GetTransform())->SetSize(100, 100);
    auto ring = object->AddComponent<CircleProgress>();
    ring->SetPercentage(GetParam().percentage);
    Platform::VertexHelper vh;
    ring->OnPopulateMesh(vh);
    EXPECT_EQ(ring->LastPairs(), GetParam().pairs);
    EXPECT_EQ(vh.CurrentVertCount(), GetParam().vertices);
    EXPECT_EQ(static_cast<int>(ring->innerVertices.size()), GetParam().pairs);
    if (GetParam().pairs > 0) {
        const auto v = ring->outerVertices[0];
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 50.0f, 1e-3f) << "outer radius: width x pivot";
    }
}

// Caps: SemiSegments (9) vertices and a centre at each end.
INSTANTIATE_TEST_SUITE_P(Percentages, Ring,
                         ::testing::Values(RingCase{"Empty", 0, 0, 0}, RingCase{"Full", 1, 20, 40},
                                           RingCase{"TwentySixPercent", 0.26f, 6, 12 + 2 * 10},
                                           RingCase{"OneStep", 0.05f, 1, 2 + 2 * 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevopsFixture, RingBoundsClampThePercentageAndEqualColoursChangeNothing) {
    auto ring = MakeUiObject("Ring", nullptr)->AddComponent<CircleProgress>();
    ring->SetPercentage(0.8f);
    ring->SetMaxPercentage(0.5f);
    EXPECT_EQ(ring->Percentage(), 0.5f);
    ring->SetPercentage(2);
    EXPECT_EQ(ring->Percentage(), 0.5f);
    Platform::Color colour{1, 0, 0, 1};
    EXPECT_FALSE(SetPropertyUtilityExt::SetColor(colour, {1, 0, 0, 1}));
    EXPECT_TRUE(SetPropertyUtilityExt::SetColor(colour, {1, 0, 0, 0.5f}));
    EXPECT_EQ(colour.a, 0.5f);
}

class Widgets : public RunnerFixture {
protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        Runner();
    }
};

TEST_F(Widgets, AnimationsTurnAtSixtyDegreesFillToNineTenthsAndNeverStack) {
    auto item = ItemCase::Make(nullptr);
    item->SetCaseStatus(CaseStatus::wait, true);
    item->SetCaseStatus(CaseStatus::wait, true);
    const auto status = item->imgStatus->GetSceneObject()->GetTransform();
    for (int i = 0; i < 10; ++i)
        engine->Step(0.1f);
    EXPECT_NEAR(status->GetLocalEulerAngles().z, 60.0f, 7.0f) << "one turning animation, not two";

    item->SetCaseStatus(CaseStatus::testing, true);
    float largest = 0;
    bool wrapped = false;
    for (int i = 0; i < 40; ++i) {
        engine->Step(0.05f);
        const float fill = item->imgTesting->FillAmount();
        wrapped = wrapped || (largest > 0.85f && fill == 0);
        largest = std::max(largest, fill);
    }
    EXPECT_NEAR(largest, 0.9f, 1e-5f);
    EXPECT_TRUE(wrapped);
    item->SetCaseStatus(CaseStatus::successed, true);
    EXPECT_FALSE(item->IsAnimating());
}

TEST_F(Widgets, TurningOneCaseOffAfterSelectAllLeavesTheOthersOn) {
    auto group = ItemClassCase::Make(nullptr);
    auto& manager = *OTestManager::Instance();
    int changes = 0;
    group->ItemCases(manager.caseNames, [&](bool) { ++changes; });
    group->btnSelectAll->SetIsOn(true);
    for (const auto& item : group->itemCases)
        EXPECT_TRUE(item->btnSelect->IsOn());
    group->itemCases[1]->btnSelect->SetIsOn(false);
    group->CheckSelectAll();
    EXPECT_FALSE(group->btnSelectAll->IsOn());
    EXPECT_TRUE(group->itemCases[0]->btnSelect->IsOn() && group->itemCases[2]->btnSelect->IsOn())
        << "the quiet turn-off does not reach the items";
    EXPECT_EQ(changes, 5);
}

TEST_F(Widgets, ADraggedItemFollowsThePointerThroughTheEnterCamerasProjection) {
    auto parent = MakeUiObject("Content", nullptr);
    auto item = ItemCase::Make(parent->GetTransform());
    auto drag = item->GetSceneObject()->AddComponent<ItemDrag>();
    drag->itemCase = item;
    int dropped = 0;
    drag->MouseUp = [&](ItemCase& i) { dropped += &i == item.get(); };
    item->GetSceneObject()->GetTransform()->SetPosition({40, 0, 0});

    Platform::PointerEventData data;
    data.position = {300, 200};
    drag->OnDrag(data);
    EXPECT_EQ(item->GetSceneObject()->GetTransform()->GetPosition(), (Platform::Vector3{40, 200, 0}))
        << "a screen-space canvas: the pointer's y";

    auto camera = Platform::SceneObject::Create("UICamera")->AddComponent<Platform::Camera>();
    camera->GetTransform()->SetPosition({0, 5, -10});
    data.enterEventCamera = camera;
    drag->OnDrag(data);
    const auto expected = camera->ScreenToWorldPoint({300, 200, 10}); // the item's plane is 10 ahead
    const auto placed = item->GetSceneObject()->GetTransform()->GetPosition();
    EXPECT_NEAR(placed.y, expected.y, 1e-3f);
    EXPECT_NE(placed.y, 200.0f);
    EXPECT_EQ(placed.x, 40.0f);
    EXPECT_EQ(placed.z, 0.0f);
    drag->OnEndDrag(data);
    EXPECT_EQ(dropped, 1);
}

TEST_F(Widgets, APagerSnapsToTheNearestPageAfterItsDrag) {
    auto pager = MakeUiObject("Pager", nullptr)->AddComponent<PageView>();
    float position = 0.4f;
    pager->getPosition = [&] { return position; };
    pager->setPosition = [&](float v) { position = v; };
    pager->posList = {0, 0.5f, 1};
    pager->sensitivity = 1;
    std::vector<int> pages;
    pager->OnPageChanged = [&](int page) { pages.push_back(page); };
    Platform::PointerEventData data;
    pager->OnBeginDrag(data);
    position = 0.45f;
    pager->OnEndDrag(data);
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_EQ(pager->targethorizontal, 0.5f);
    ASSERT_TRUE(StepUntil([&] { return pager->stopMove; }, 0.05f));
    EXPECT_NEAR(position, 0.5f, 1e-5f);
}

TEST_F(Widgets, ASidewaysDragOnANestedListMovesThePager) {
    auto outer = MakeUiObject("Outer", nullptr);
    auto outerView = outer->AddComponent<Platform::ScrollRect>();
    auto pager = outer->AddComponent<PageView>();
    auto inner = MakeUiObject("Inner", outer->GetTransform());
    auto innerView = inner->AddComponent<Platform::ScrollRect>();
    auto clash = inner->AddComponent<ClashScrollRect>();
    ASSERT_EQ(clash->anotherScrollRect, outerView);
    ASSERT_EQ(clash->pageView, pager);
    Platform::PointerEventData data;
    clash->OnBeginDrag(data);
    EXPECT_TRUE(pager->isDrag);
    data.delta = {10, 1};
    clash->OnDrag(data);
    EXPECT_FALSE(innerView->IsEnabled()) << "a sideways drag is the pager's";
    EXPECT_TRUE(outerView->IsEnabled());
    data.delta = {1, 10};
    clash->OnDrag(data);
    EXPECT_TRUE(innerView->IsEnabled());
    EXPECT_FALSE(outerView->IsEnabled());
    clash->OnEndDrag(data);
    EXPECT_TRUE(innerView->IsEnabled() && outerView->IsEnabled());
    EXPECT_FALSE(pager->isDrag);
}

class RunnerPanels : public RunnerFixture {
protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        manager = &Runner();
        ui = OTestUIManager::Instance()->testUI.get();
        ASSERT_NE(ui, nullptr);
        engine->Step(0.02f); // the items start
    }
    OTestManager* manager = nullptr;
    OTestUI* ui = nullptr;
};

TEST_F(RunnerPanels, MainPanelSelectAllHasNoLoopAndOneCaseOffTurnsItOff) {
    ui->OnBtnUIShowClick(); // the window opens: its items start
    engine->Step(0.02f);
    auto& main = *ui->planeMain;
    ASSERT_EQ(main.itemCases.size(), 4u);
    EXPECT_EQ(main.itemClassCases.size(), 4u) << "one group per class";
    main.btnSelectAll->SetIsOn(true);
    EXPECT_EQ(main.txtSelectNum->GetText(), "已选4条");
    main.itemCases[2]->btnSelect->SetIsOn(false);
    EXPECT_FALSE(main.btnSelectAll->IsOn());
    EXPECT_EQ(main.txtSelectNum->GetText(), "已选3条");
    for (int i : {0, 1, 3})
        EXPECT_TRUE(main.itemCases[i]->btnSelect->IsOn());
    main.Continue();
    ASSERT_EQ(manager->caseSelect.size(), 3u);
    EXPECT_EQ(ui->planeAffirm->txtSelectNum->GetText(), "共计3条");
}

TEST_F(RunnerPanels, TheConfirmPanelReordersByDropAndStartsInScreenOrder) {
    Select(*manager, {"PassCase", "FailStepCase", "NeverCase"});
    ui->planeAffirm->GetSceneObject()->SetActive(true);
    ui->planeAffirm->InitTestCase();
    auto& affirm = *ui->planeAffirm;
    const auto content = affirm.Content;
    for (int i = 0; i < content->ChildCount(); ++i)
        content->GetChild(i)->SetPosition({0, -100.0f * static_cast<float>(i), 0});
    auto last = affirm.itemCases[2];
    last->GetSceneObject()->GetTransform()->SetPosition({0, -10, 0}); // dropped next to the first
    affirm.MouseUp(*last);
    EXPECT_EQ(last->GetSceneObject()->GetTransform()->GetSiblingIndex(), 0);
    affirm.ItemDelete(manager->caseSelect[1]); // FailStepCase
    EXPECT_EQ(affirm.txtSelectNum->GetText(), "共计2条");
    manager->outTimer = 100;
    affirm.Continue();
    ASSERT_EQ(manager->caseSelect.size(), 2u);
    EXPECT_EQ(manager->caseSelect[0]->type->Name(), "NeverCase");
    EXPECT_EQ(manager->caseSelect[1]->type->Name(), "PassCase");
    EXPECT_TRUE(manager->Testing);
    manager->Stop();
}

TEST_F(RunnerPanels, ARunWithAFailingCaseEndsOnceWithItsHistoryStoredFirst) {
    Select(*manager, {"PassCase", "ThrowCase", "FailStepCase"});
    ASSERT_TRUE(manager->StartCases(false));
    auto& running = *ui->GetPlaneTesting();
    EXPECT_EQ(running.txtTesting->GetText(), "测试中 共计3项");
    ASSERT_TRUE(RunToEnd(*manager));
    EXPECT_EQ(running.runsEnded, 1) << "the end of the run is handled once";
    EXPECT_EQ(running.txtFinish->GetText(), "已完成2项");
    EXPECT_FLOAT_EQ(running.progress->Percentage(), 1.0f);
    EXPECT_EQ(ui->planeFinished->itemCasesSuccess.size(), 2u);
    ASSERT_EQ(ui->planeFinished->itemCaseFailed.size(), 1u);
    EXPECT_NE(ui->planeFinished->itemCaseFailed[0]->txtError->GetText().find("case blew up"), std::string::npos);
    const auto history = OTestFiles::LoadHistory();
    ASSERT_EQ(history.caseHistories.size(), 1u);
    EXPECT_EQ(history.caseHistories[0].caseSuccessed.size(), 2u);
    ASSERT_EQ(history.caseHistories[0].caseFailed.size(), 1u);
    EXPECT_EQ(history.caseHistories[0].caseFailed[0].type, "ThrowCase");

    auto& main = *ui->planeMain;
    main.OpenHistory();
    main.OpenHistory();
    EXPECT_EQ(main.historyItems.size(), 1u) << "a run already shown is not added twice";
    EXPECT_EQ(main.historyItems[0]->txtDes->GetText(), "共计测试脚本3 成功2 未执行0 失败1");
}

TEST_F(RunnerPanels, StoppingDuringTheSecondCaseStoresTheRestAsWaiting) {
    manager->outTimer = 100;
    Select(*manager, {"PassCase", "NeverCase", "FailStepCase"});
    ASSERT_TRUE(manager->StartCases(false));
    auto& running = *ui->GetPlaneTesting();
    ASSERT_TRUE(StepUntil(
        [&] { return running.testingCase && running.testingCase->classType->type->Name() == "NeverCase"; }, 0.25f));
    running.Stop();
    EXPECT_FALSE(manager->Testing);
    EXPECT_EQ(running.runsEnded, 1);
    const auto history = OTestFiles::LoadHistory();
    ASSERT_EQ(history.caseHistories.size(), 1u);
    EXPECT_EQ(history.caseHistories[0].caseSuccessed.size(), 1u);
    ASSERT_EQ(history.caseHistories[0].caseWait.size(), 2u);
    EXPECT_EQ(history.caseHistories[0].caseWait[0].type, "NeverCase") << "the case under way first";
}

TEST_F(RunnerPanels, TheLayoutRoutineRestsWhileItsPanelIsHidden) {
    auto& search = *ui->planeSearch; // hidden, and 0 wide
    std::static_pointer_cast<Platform::RectTransform>(search.Content)->SetSize(0, 0);
    search.UpdateLayout(search.Content);
    for (int i = 0; i < 5; ++i)
        engine->Step(0.02f);
    EXPECT_EQ(search.layoutRetries, 0);
    ui->uiMain->SetActive(true);
    search.GetSceneObject()->SetActive(true);
    search.UpdateLayout(search.Content);
    for (int i = 0; i < 3; ++i)
        engine->Step(0.02f);
    EXPECT_GT(search.layoutRetries, 0) << "shown and still 0 wide: it retries";
    search.GetSceneObject()->SetActive(false);
    const int retries = search.layoutRetries;
    for (int i = 0; i < 5; ++i)
        engine->Step(0.02f);
    EXPECT_EQ(search.layoutRetries, retries) << "hidden again: it stops";
}

TEST_F(RunnerPanels, SearchMatchesByExpressionFromTheInputsEventsAndAnInvalidOneFindsNothing) {
    ui->OnBtnUIShowClick();
    engine->Step(0.02f); // the main panel starts and wires its buttons
    ui->planeMain->btnSearch->onClick.Invoke();
    engine->Step(0.02f); // the search panel starts
    auto& search = *ui->planeSearch;
    ASSERT_TRUE(search.GetSceneObject()->ActiveInHierarchy());
    ASSERT_EQ(search.itemCases.size(), ui->planeMain->itemCases.size()) << "the main panel hands its items over";
    search.txtInput->SetText("^(Pass|Never)Case$"); // a value change searches
    EXPECT_EQ(search.searchCases.size(), 2u);
    EXPECT_EQ(search.Content->ChildCount(), 2);
    search.txtInput->SetText("([");
    EXPECT_TRUE(search.searchCases.empty());
    EXPECT_EQ(search.Content->ChildCount(), 0);
    search.txtInput->SetText("");
    EXPECT_TRUE(search.searchCases.empty()) << "an empty text clears the results";

    search.txtInput->ActivateInputField();
    Platform::Input::TypeText("Pass");
    engine->Step(0.02f); // typed while focused
    EXPECT_EQ(search.searchCases.size(), 1u);
    search.searchCases.clear();
    search.txtInput->DeactivateInputField(); // the end of the edit searches again
    ASSERT_EQ(search.searchCases.size(), 1u);
    search.btnSearch->onClick.Invoke();
    ASSERT_EQ(search.searchCases.size(), 1u);

    search.searchCases[0]->btnSelect->SetIsOn(true);
    search.btnBack->onClick.Invoke();
    EXPECT_FALSE(search.GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(ui->planeMain->itemCases[0]->btnSelect->IsOn());
    EXPECT_EQ(ui->planeMain->txtSelectNum->GetText(), "已选1条");
}

TEST_F(RunnerPanels, TabsShowTheirPagesAndMarkTheirButtons) {
    ui->OnBtnUIShowClick();
    engine->Step(0.02f);
    auto& main = *ui->planeMain;
    auto caption = [](const std::shared_ptr<Platform::Button>& b) {
        return b->GetSceneObject()->GetComponentInChildren<Platform::Text>(true)->GetColor().a;
    };
    Select(*manager, {"PassCase"});
    manager->Stop(); // nothing runs; a stored run for the history tab
    OTestFiles::SaveHistory({{{"PassCase", 2}}, {}, {}, "2027年01月01日 10:00:00"});
    main.BtnHistory->onClick.Invoke();
    EXPECT_FALSE(main.pageCase->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(main.pageHistory->GetSceneObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(caption(main.BtnHistory), 1.0f);
    EXPECT_FLOAT_EQ(caption(main.BtnCases), 0.5f);
    EXPECT_EQ(main.historyItems.size(), 1u);
    main.BtnHistory->onClick.Invoke();
    EXPECT_EQ(main.historyItems.size(), 1u);
    main.BtnCases->onClick.Invoke();
    EXPECT_TRUE(main.pageCase->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(main.pageHistory->GetSceneObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(caption(main.BtnCases), 1.0f);

    auto marked = [](const std::shared_ptr<Platform::Button>& b) {
        return b->GetSceneObject()->GetTransform()->GetChild(0)->GetSceneObject()->ActiveSelf();
    };
    auto running = ui->GetPlaneTesting();
    running->GetSceneObject()->SetActive(true);
    engine->Step(0.02f); // the running panel starts
    running->BtnFinished->onClick.Invoke();
    EXPECT_TRUE(marked(running->BtnFinished));
    EXPECT_FALSE(marked(running->BtnTesting));
    EXPECT_FALSE(running->layoutTesting->GetParent()->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(running->layoutSuccessed->GetParent()->GetSceneObject()->ActiveSelf());
    running->OnPageChange(0);
    EXPECT_TRUE(marked(running->BtnTesting));
    EXPECT_TRUE(running->layoutTesting->GetParent()->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(running->layoutSuccessed->GetParent()->GetSceneObject()->ActiveSelf());
    running->OnPageChange(7);
    EXPECT_TRUE(marked(running->BtnFinished)) << "any other value: the finished tab";
    running->BtnBack->onClick.Invoke();
    EXPECT_FALSE(running->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(ui->uiMain->ActiveSelf());
}

TEST_F(RunnerPanels, TheFinishedPanelOpensOnPassedAndSelectsAllOfTheShownPageOnly) {
    Select(*manager, {"PassCase", "ThrowCase", "FailStepCase"});
    ASSERT_TRUE(manager->StartCases(false));
    ASSERT_TRUE(RunToEnd(*manager));
    ui->OnBtnUIShowClick(); // the tester opens the window again
    engine->Step(0.02f);    // the finished panel starts and wires its buttons
    auto& finished = *ui->planeFinished;
    ASSERT_TRUE(finished.GetSceneObject()->ActiveSelf());
    EXPECT_EQ(finished.ShownPage(), 1);
    EXPECT_TRUE(finished.pageSuccess->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(finished.pageFailed->GetSceneObject()->ActiveSelf());
    ASSERT_EQ(finished.itemCaseFailed.size(), 1u);
    ASSERT_EQ(finished.itemCasesSuccess.size(), 2u);

    finished.btnFailed->onClick.Invoke();
    EXPECT_EQ(finished.ShownPage(), 0);
    EXPECT_TRUE(finished.pageFailed->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(finished.btnSelectAll->IsOn());
    finished.btnSelectAll->SetIsOn(true);
    EXPECT_TRUE(finished.itemCaseFailed[0]->btnSelect->IsOn());
    for (const auto& item : finished.itemCasesSuccess)
        EXPECT_FALSE(item->btnSelect->IsOn()) << "only the shown page";

    finished.OpenTab(1);
    EXPECT_FALSE(finished.btnSelectAll->IsOn());
    finished.btnSelectAll->SetIsOn(true);
    finished.itemCasesSuccess[0]->btnSelect->SetIsOn(false); // turns select-all off quietly
    EXPECT_FALSE(finished.btnSelectAll->IsOn());
    EXPECT_TRUE(finished.itemCasesSuccess[1]->btnSelect->IsOn());
    finished.itemCasesSuccess[0]->btnSelect->SetIsOn(true);
    EXPECT_TRUE(finished.btnSelectAll->IsOn()) << "all on again";
    finished.OnPageChange(5);
    EXPECT_EQ(finished.ShownPage(), 1);

    finished.btnAffirm->onClick.Invoke();
    EXPECT_TRUE(finished.layoutAffrim->GetSceneObject()->ActiveSelf());
    finished.btnContinue->onClick.Invoke();
    EXPECT_FALSE(finished.layoutAffrim->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(finished.GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(ui->planeMain->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(manager->caseSelect.size(), 3u) << "the toggled cases are the selection";
    EXPECT_EQ(finished.layoutSuccess->ChildCount(), 0);
}

TEST_F(RunnerPanels, ReopeningDuringARunShowsTheMiniPanelScaledInPortrait) {
    Platform::Screen::SetSize(600, 1000);
    ui->Start();
    manager->outTimer = 100;
    Select(*manager, {"NeverCase"});
    ASSERT_TRUE(manager->StartCases(false));
    ui->OnBtnUIShowClick();
    EXPECT_TRUE(ui->planeTestingMini->GetSceneObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->planeTestingMini->GetSceneObject()->GetTransform()->GetLocalScale().x, 0.7f);
    EXPECT_EQ(ui->planeTestingMini->txtTesting->GetText(), "测试中 共计1项");
    manager->Stop();
}

} // namespace
} // namespace Devops::Testing
