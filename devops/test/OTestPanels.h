// devops/test/OTestPanels.h
//
// The test runner's window: OTestUI and its panels, made in code (OTestUI::Build) with every part the panels use.
//   main      case groups by class with select-all (turned off quietly when one case is off: no loop back into
//             the cases), the selected count "已选n条", continue (selection taken from the toggles), the history tab
//             (runs added once by their time stamp).
//   search    copies of the main panel's items whose names match the text as a regular expression (an invalid
//             expression finds nothing); back hands the copies' toggles to the main items.
//   confirm   the selection in run order, reordered by dropping an item on the nearest other one, deleted by class;
//             continue starts the run from the on-screen order.
//   running   waiting, running, passed and failed lists with the counts "已完成n项" / "测试中 共计n项" and the ring;
//             the end of a run is handled once: the history record is stored first (at most 50 runs kept) and the
//             finished panel shows the lists.
//   mini      the same counts while the window is closed during a run.
//   finished  the run's cases by result, to pick cases again.
// Tabs: the main panel's case and history tabs show their page and light their caption (white, the other half
// transparent); the running and finished panels' tab buttons mark themselves by showing their first child. Each
// panel wires its buttons (and the search panel its input's end of edit and value change) when it starts.
// The layout routine rebuilds a rectangle at the end of the frame and again while its width is 0, but never while
// its panel is inactive (a hidden panel stays 0 wide: it would retry every frame).
// Threads: main thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "devops/test/OTestWidgets.h"

namespace Platform {
class Button;
class InputField;
} // namespace Platform

namespace Devops::Test {

class OTestUI;

class OTestPanel : public Platform::Behaviour {
public:
    OTestUI* oTestUI = nullptr;
    std::shared_ptr<Platform::Transform> Content;
    // Lays `rect` out at the end of the frame and again while it is 0 wide and this panel is active.
    void UpdateLayout(std::shared_ptr<Platform::Transform> rect);
    int layoutRetries = 0;

private:
    Platform::Routine LayoutRoutine(std::shared_ptr<Platform::Transform> rect);
};

class OTestPlaneMain : public OTestPanel {
public:
    std::shared_ptr<Platform::Transform> historyContent, pageCase, pageHistory;
    std::shared_ptr<Platform::Button> BtnCases, BtnHistory, btnSearch, BtnContinue, BtnBack;
    std::shared_ptr<Platform::Toggle> btnSelectAll;
    std::shared_ptr<Platform::Text> txtSelectNum;
    std::vector<CaseHistoryItemData> caseHistories;
    std::vector<std::shared_ptr<ItemCase>> itemCases;
    std::vector<std::shared_ptr<ItemClassCase>> itemClassCases;
    std::vector<std::shared_ptr<ItemHistory>> historyItems;

    void Init();
    void SelectAll(bool v);
    void TextSelectChange();
    void CheckSelectAll();
    void SetSelecct();
    void Continue();
    void OpenHistory();
    void CaseTab();
    // The history tab: its page shown, then the stored runs not yet listed added (OpenHistory).
    void HistoryTab();
    // Shows the search panel with this panel's items.
    void OpenSearch();
    void Start() override;

private:
    int m_selectAllListener = 0;
};

class OTestPlaneSearch : public OTestPanel {
public:
    std::shared_ptr<Platform::InputField> txtInput;
    std::shared_ptr<Platform::Button> btnSearch, btnBack;
    // The main panel's items (handed over when the panel opens) and the copies shown.
    std::vector<std::shared_ptr<ItemCase>> itemCases, searchCases;
    void Search(const std::string& text);
    void Back();
    void Start() override;
};

class OTestPlaneAffirm : public OTestPanel {
public:
    std::shared_ptr<Platform::Text> txtSelectNum;
    std::shared_ptr<Platform::Button> BtnContinue, BtnBack, BtnClear;
    std::vector<std::shared_ptr<ItemCase>> itemCases;
    void InitTestCase();
    void MouseUp(ItemCase& dragged);
    void ItemDelete(const std::shared_ptr<CaseItemData>& item);
    void Continue();
    void Clear();
    void Start() override;
};

class OTestPlaneFinished : public OTestFinishedPanelBase {
public:
    OTestUI* oTestUI = nullptr;
    std::shared_ptr<Platform::Transform> layoutFailed, layoutSuccess, layoutWait;
    std::shared_ptr<Platform::Transform> pageFailed, pageSuccess, pageWait, layoutAffrim;
    std::shared_ptr<Platform::Button> btnBack, btnFailed, btnSuccess, btnWait, btnAffirm, btnCancel, btnContinue;
    std::shared_ptr<Platform::Toggle> btnSelectAll;
    std::vector<std::shared_ptr<ItemCase>> itemCases, itemCaseFailed, itemCasesSuccess, itemCasesWait;
    void DestoryAll() override;
    void ShowCases(std::vector<std::shared_ptr<ItemCase>> all, std::vector<std::shared_ptr<ItemCase>> success,
                   std::vector<std::shared_ptr<ItemCase>> wait, std::vector<std::shared_ptr<ItemCase>> failed) override;
    void InitCases(const std::string& text, bool flag);
    void Continue();
    void Back();
    // 0 failed, 1 passed, 2 waiting: marks that tab, shows its page, hides the others, re-checks select-all.
    void OpenTab(int page);
    // 0, 1 and 2 open their tab; other values change nothing.
    void OnPageChange(int page);
    int ShownPage() const { return m_page; }
    // The shown page's select-all: on when its list is not empty and all on, else off without raising it.
    void CheckSelectAll();
    void SelectAll(bool v);
    void Start() override;

private:
    std::vector<std::shared_ptr<ItemCase>>& ShownList();
    int m_page = 1;
};

class OTestPlaneTesting : public OTestPanel {
public:
    static constexpr const char* kTimePattern = "%Y年%m月%d日 %H:%M:%S";
    std::shared_ptr<CircleProgress> progress;
    std::shared_ptr<Platform::Text> txtFinish, txtTesting;
    std::shared_ptr<Platform::Transform> layoutWait, layoutSuccessed, layoutTesting, layoutFailed;
    std::vector<std::shared_ptr<ItemCase>> itemCases, itemCasesSuccess, itemCasesWait, itemCaseFailed;
    std::shared_ptr<ItemCase> testingCase;
    std::shared_ptr<Platform::Button> BtnBack, BtnTesting, BtnFinished, BtnStop;
    bool caseFinished = false;
    int runsEnded = 0;

    void InitCase();
    void TestFinished();
    void CaseStart(const CaseItemData& item, bool flag);
    void CaseEnd(const CaseItemData& item, bool flag);
    void CaseFailed(const std::string& message);
    void Stop();
    void CaseFinished();
    // The running tab shows the running page and hides the passed one; the finished tab the reverse.
    void TestingTab();
    void FinishedTab();
    // 0 marks the running tab, any other value the finished tab.
    void OnPageChange(int page);
    void Start() override;

private:
    void AfterChange();
    void ShowTab(bool running);
    Platform::Routine StartLayout();
};

class OTestPlaneMini : public OTestPanel {
public:
    std::shared_ptr<CircleProgress> progress;
    std::shared_ptr<Platform::Button> BtnBack, BtnShow, BtnStop;
    std::shared_ptr<Platform::Text> txtFinish, txtTesting;
    std::vector<std::shared_ptr<CaseItemData>> itemCases, itemCasesSuccess, itemCasesWait, itemCaseFailed;
    std::shared_ptr<CaseItemData> itemWait;
    void InitCase();
    void Counts();
    void Start() override;
};

class OTestUI : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::SceneObject> uiMain;
    std::shared_ptr<OTestPlaneMain> planeMain;
    std::shared_ptr<OTestPlaneAffirm> planeAffirm;
    std::shared_ptr<OTestPlaneSearch> planeSearch;
    std::shared_ptr<OTestPlaneTesting> planeTesting;
    std::shared_ptr<OTestPlaneTesting> planeTestingHorizontal;
    std::shared_ptr<OTestPlaneMini> planeTestingMini;
    std::shared_ptr<OTestPlaneFinished> planeFinished;
    bool isHorizontal = false;
    float matchWidthOrHeight = 0;

    // Makes the window (hidden) with its panels under `parent`, wired to the runner's manager.
    static std::shared_ptr<OTestUI> Build(const std::shared_ptr<Platform::Transform>& parent);
    void Start() override;
    void Init();
    void OnBtnUIShowClick();
    std::shared_ptr<OTestPlaneTesting> GetPlaneTesting() const;
    std::shared_ptr<ItemCase> CloneItem(const std::shared_ptr<Platform::Transform>& parent);
    void AddItem(const CaseItemData&);
    void RemoveItem(const CaseItemData&);
    std::vector<std::shared_ptr<CaseItemData>>& caseNames();
};

// Destroys every child of `layout` now.
void ClearLayout(const std::shared_ptr<Platform::Transform>& layout);

} // namespace Devops::Test
