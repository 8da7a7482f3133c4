/*
 * Builds a test overlay out of panels under one root and takes test cases through picking,
 * ordering, running and reviewing. The manager's caseSelect is the shared state: the main and
 * finished panels update it from their toggles, and the confirm panel rewrites it in on-screen
 * order before starting the run. The running and mini panels follow the run through the manager's
 * start, end and failure events, so their InitCase needs caseSelect filled beforehand. The running
 * panel keeps each case's state by the layout its item sits in; when the run ends or is stopped,
 * it stores a history record and hands the same items to the finished panel.
 */
#include "devops/test/OTestPanels.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <regex>

#include "devops/core/DevopsUI.h"
#include "devops/test/OTestFiles.h"
#include "devops/test/OTestManager.h"
#include "platform/engine/Object.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

namespace Devops::Test {
namespace {

using ItemList = std::vector<std::shared_ptr<ItemCase>>;

OTestManager* Manager() {
    return OTestManager::Instance();
}

// The toggles decide the selection: toggled cases are appended when missing, untoggled ones removed.
void TakeSelection(const ItemList& items) {
    auto* manager = Manager();
    if (!manager)
        return;
    auto& select = manager->caseSelect;
    for (const auto& item : items) {
        const bool on = item->btnSelect->IsOn();
        // Cases are compared by pointer, so two entries with equal contents still count as
        // different cases. New ones go to the end and the others keep their places; selected cases
        // that have no item in the list are left alone.
        const auto found = std::find(select.begin(), select.end(), item->classType);
        if (on && found == select.end())
            select.push_back(item->classType);
        else if (!on && found != select.end())
            select.erase(found);
    }
}

// Answers the items in child order, skipping children that carry no ItemCase. The confirm panel
// relies on that order, and the answer is a separate list, so callers may move or destroy items
// while walking it.
std::vector<std::shared_ptr<ItemCase>> ItemsUnder(const std::shared_ptr<Platform::Transform>& layout) {
    std::vector<std::shared_ptr<ItemCase>> items;
    for (int i = 0; i < layout->ChildCount(); ++i)
        if (auto item = layout->GetChild(i)->GetSceneObject()->GetComponent<ItemCase>())
            items.push_back(item);
    return items;
}

void MoveUnder(const std::shared_ptr<ItemCase>& item, const std::shared_ptr<Platform::Transform>& layout) {
    item->GetSceneObject()->GetTransform()->SetParent(layout);
}

std::shared_ptr<Platform::Transform> Layout(const std::string& name,
                                            const std::shared_ptr<Platform::Transform>& parent) {
    return MakeUiObject(name, parent)->GetTransform();
}

std::string LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The formatted time, with its terminator, has to fit in these 64 bytes: strftime gives no
    // usable text when it does not.
    char text[64];
    std::strftime(text, sizeof text, OTestPlaneTesting::kTimePattern, &local);
    return text;
}

void ShowEntrance() {
    if (auto* entrance = Core::EntrancePanel::Instance())
        entrance->SetEnable(true);
}

// A button with its tab mark (the first child, shown while the tab is selected) and its caption.
std::shared_ptr<Platform::Button> MakeButton(const std::string& name,
                                             const std::shared_ptr<Platform::Transform>& parent) {
    auto object = MakeUiObject(name, parent);
    MakeUiObject("selected", object->GetTransform());
    MakeUiObject("Text", object->GetTransform())->AddComponent<Platform::Text>();
    return object->AddComponent<Platform::Button>();
}

void MarkTab(const std::shared_ptr<Platform::Button>& button, bool selected) {
    if (!button)
        return;
    // The mark is found by position, not by name, so it must stay the first child that MakeButton
    // creates; an object added before it would be switched on and off instead.
    const auto transform = button->GetSceneObject()->GetTransform();
    if (transform->ChildCount() > 0)
        transform->GetChild(0)->GetSceneObject()->SetActive(selected);
}

void Caption(const std::shared_ptr<Platform::Button>& button, Platform::Color color) {
    if (button)
        if (auto text = button->GetSceneObject()->GetComponentInChildren<Platform::Text>(true))
            text->SetColor(color);
}

void OnClick(const std::shared_ptr<Platform::Button>& button, std::function<void()> action) {
    if (button)
        button->onClick.AddListener(std::move(action));
}

void ShowTransform(const std::shared_ptr<Platform::Transform>& transform, bool show) {
    if (transform)
        transform->GetSceneObject()->SetActive(show);
}

std::shared_ptr<Platform::Transform> ParentOf(const std::shared_ptr<Platform::Transform>& transform) {
    return transform ? transform->GetParent() : nullptr;
}

// A panel's back button: the panel and the window under it hide, the overlay's entrance shows.
void CloseToEntrance(Platform::Component& panel) {
    panel.GetSceneObject()->SetActive(false);
    if (auto parent = ParentOf(panel.GetSceneObject()->GetTransform()))
        parent->GetSceneObject()->SetActive(false);
    ShowEntrance();
}

} // namespace

void ClearLayout(const std::shared_ptr<Platform::Transform>& layout) {
    if (!layout)
        return;
    // The count is read afresh on each turn, so the loop ends only because DestroyImmediate
    // detaches the child at once; a deferred destroy would leave the count unchanged and spin
    // here. Taking the last child first means no remaining child shifts its index.
    while (layout->ChildCount() > 0)
        Platform::Object::DestroyImmediate(layout->GetChild(layout->ChildCount() - 1)->GetSceneObject());
}

// ---- layout routine ----
void OTestPanel::UpdateLayout(std::shared_ptr<Platform::Transform> rect) {
    // A hidden panel is 0 wide for as long as it stays hidden: nothing to lay out until it shows.
    if (!rect || !GetSceneObject()->ActiveInHierarchy())
        return;
    Platform::StartRoutine(*this, LayoutRoutine(std::move(rect)));
}

// The transform is taken by value so that the suspended routine owns its own reference; a
// reference parameter could dangle after the first co_yield.
Platform::Routine OTestPanel::LayoutRoutine(std::shared_ptr<Platform::Transform> rect) {
    auto rectT = std::dynamic_pointer_cast<Platform::RectTransform>(rect);
    co_yield nullptr;
    Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(rectT);
    co_yield nullptr;
    // A width of 0 means the layout has not settled, so it is rebuilt once per step until it gets
    // a width. Hiding the panel also ends the loop, since the width would then stay 0 for good.
    // layoutRetries counts these extra rebuilds and not the first one.
    while (rectT && rectT->GetRect().width == 0 && GetSceneObject()->ActiveInHierarchy()) {
        Platform::Log::Info("OTest layout width " + std::to_string(rectT->GetRect().width));
        ++layoutRetries;
        Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(rectT);
        co_yield nullptr;
    }
}

// ---- main panel ----
void OTestPlaneMain::Init() {
    // Needs the manager's caseNames to be filled already. Groups are appended without clearing
    // earlier ones, so this is meant to run once per panel.
    auto* manager = Manager();
    if (!manager)
        return;
    // Types are kept in the order in which they first appear, which a map keyed by pointer would
    // not do. Cases of types A, B, A give two groups: A with the first and third case, then B with
    // the second.
    std::vector<const Platform::Reflection::Type*> order;
    for (const auto& item : manager->caseNames)
        if (std::find(order.begin(), order.end(), item->type) == order.end())
            order.push_back(item->type);
    for (const auto* type : order) {
        std::vector<std::shared_ptr<CaseItemData>> group;
        for (const auto& item : manager->caseNames)
            if (item->type == type)
                group.push_back(item);
        auto classCase = ItemClassCase::Make(Content);
        classCase->SetClassName(type);
        for (auto& item : classCase->ItemCases(group, [this](bool) { TextSelectChange(); }))
            itemCases.push_back(item);
        itemClassCases.push_back(classCase);
    }
    m_selectAllListener = btnSelectAll->onValueChanged.AddListener([this](bool v) { SelectAll(v); });
    UpdateLayout(Content);
}

// Toggles the items first and the group boxes after them, then recounts, so the number shown
// matches the final toggles whatever the listeners did on the way.
void OTestPlaneMain::SelectAll(bool v) {
    for (auto& item : itemCases)
        item->btnSelect->SetIsOn(v);
    for (auto& group : itemClassCases)
        group->btnSelectAll->SetIsOn(v);
    TextSelectChange();
}

void OTestPlaneMain::TextSelectChange() {
    const auto n =
        std::count_if(itemCases.begin(), itemCases.end(), [](const auto& i) { return i->btnSelect->IsOn(); });
    txtSelectNum->SetText("已选" + std::to_string(n) + "条");
}

// Derives the select-all box from the item toggles. One item switched off clears the box, all
// items on sets it, and an empty list leaves it as it was.
void OTestPlaneMain::CheckSelectAll() {
    for (auto& group : itemClassCases)
        group->CheckSelectAll();
    const bool anyOff =
        std::any_of(itemCases.begin(), itemCases.end(), [](const auto& i) { return !i->btnSelect->IsOn(); });
    if (anyOff) {
        // The listener has to be off while the box is cleared: otherwise SelectAll(false) would
        // run and switch off the items that are still selected. With 5 items and 1 off, the other
        // 4 must stay on. RemoveAllListeners also drops listeners added elsewhere, and only this
        // one is put back.
        btnSelectAll->onValueChanged.RemoveAllListeners();
        btnSelectAll->SetIsOn(false);
        m_selectAllListener = btnSelectAll->onValueChanged.AddListener([this](bool v) { SelectAll(v); });
    } else if (!itemCases.empty()) {
        // Here the listener may stay: it runs SelectAll(true) on items that are already on.
        btnSelectAll->SetIsOn(true);
    }
}

void OTestPlaneMain::SetSelecct() {
    // The groups go first because the check that follows reads the item toggles.
    for (auto& group : itemClassCases)
        group->SetSelect();
    CheckSelectAll();
}

void OTestPlaneMain::Continue() {
    // Must come before InitTestCase, which builds the confirm list from the manager's caseSelect.
    TakeSelection(itemCases);
    if (oTestUI && oTestUI->planeAffirm) {
        oTestUI->planeAffirm->GetSceneObject()->SetActive(true);
        oTestUI->planeAffirm->InitTestCase();
    }
}

void OTestPlaneMain::OpenHistory() {
    // The stored history is read again each time the tab opens, so runs ended since the last visit
    // appear. The time text serves as the key: a record whose time is already listed is skipped,
    // and new ones are added below the older ones.
    const auto stored = OTestFiles::LoadHistory();
    for (const auto& record : stored.caseHistories) {
        const bool shown = std::any_of(caseHistories.begin(), caseHistories.end(),
                                       [&](const auto& h) { return h.time == record.time; });
        if (shown)
            continue;
        caseHistories.push_back(record);
        auto item = ItemHistory::Make(historyContent);
        item->planeFinished = oTestUI ? oTestUI->planeFinished : nullptr;
        item->InitCase(record);
        historyItems.push_back(item);
    }
}

void OTestPlaneMain::Start() {
    OnClick(btnSearch, [this] { OpenSearch(); });
    OnClick(BtnContinue, [this] { Continue(); });
    OnClick(BtnCases, [this] { CaseTab(); });
    OnClick(BtnHistory, [this] { HistoryTab(); });
    // The button can only be clicked while the overlay is open, so OnBtnUIShowClick takes its
    // closing branch here.
    OnClick(BtnBack, [this] {
        if (oTestUI)
            oTestUI->OnBtnUIShowClick();
        ShowEntrance();
    });
}

void OTestPlaneMain::CaseTab() {
    ShowTransform(pageCase, true);
    ShowTransform(pageHistory, false);
    Caption(BtnCases, {1, 1, 1, 1});
    Caption(BtnHistory, {1, 1, 1, 0.5f});
}

void OTestPlaneMain::HistoryTab() {
    ShowTransform(pageCase, false);
    ShowTransform(pageHistory, true);
    Caption(BtnCases, {1, 1, 1, 0.5f});
    Caption(BtnHistory, {1, 1, 1, 1});
    OpenHistory();
}

void OTestPlaneMain::OpenSearch() {
    if (!oTestUI || !oTestUI->planeSearch)
        return;
    // The list is copied but its pointers lead to the same items, which is how Back can change the
    // main panel's toggles.
    oTestUI->planeSearch->itemCases = itemCases;
    oTestUI->planeSearch->GetSceneObject()->SetActive(true);
}

// ---- search panel ----
void OTestPlaneSearch::Start() {
    OnClick(btnSearch, [this] { Search(txtInput ? txtInput->GetText() : std::string()); });
    OnClick(btnBack, [this] { Back(); });
    if (txtInput) {
        txtInput->onEndEdit.AddListener([this](const std::string& text) { Search(text); });
        // Runs a search at every change of the text, so the pattern is often half typed when
        // Search sees it.
        txtInput->onValueChanged.AddListener([this](const std::string& text) { Search(text); });
    }
}

void OTestPlaneSearch::Search(const std::string& text) {
    // The old results go before anything can return early, so an empty text or a bad pattern
    // leaves an empty list and not the previous hits.
    searchCases.clear();
    ClearLayout(Content);
    if (text.empty())
        return;
    std::regex pattern;
    // The text is a regular expression, and an unfinished one such as "Login(" makes the
    // constructor throw. It is logged and the search stops, so typing on is still possible.
    try {
        pattern = std::regex(text);
    } catch (const std::regex_error& e) {
        Platform::Log::Error("OTest search: " + std::string(e.what()));
        return;
    }
    for (const auto& item : itemCases) {
        // Matches anywhere in the name and minds upper and lower case: "Log" finds "TestLogin",
        // while "^Log" and "log" do not.
        if (!std::regex_search(item->txtCaseName->GetText(), pattern))
            continue;
        // Results are fresh items made from the same case data, because an item can sit under only
        // one parent and the originals have to stay in the main panel.
        auto copy = ItemCase::Make(Content);
        copy->init(item->classType);
        // Takes over the toggle state silently, so showing a result does not count as a user's
        // choice.
        copy->btnSelect->SetIsOnWithoutNotify(item->btnSelect->IsOn());
        searchCases.push_back(copy);
    }
    UpdateLayout(Content);
}

void OTestPlaneSearch::Back() {
    // Writes the toggles of the last search's copies back to the originals. The two are paired by
    // the name shown, so originals with the same name all take the state, and of several copies
    // with one name the last decides. Cases that were not found keep their toggles.
    for (const auto& copy : searchCases)
        for (const auto& item : itemCases)
            if (item->txtCaseName->GetText() == copy->txtCaseName->GetText())
                item->btnSelect->SetIsOn(copy->btnSelect->IsOn());
    if (oTestUI && oTestUI->planeMain)
        oTestUI->planeMain->TextSelectChange();
    GetSceneObject()->SetActive(false);
}

// ---- confirm panel ----
void OTestPlaneAffirm::Start() {
    OnClick(BtnBack, [this] {
        Clear();
        GetSceneObject()->SetActive(false);
    });
    OnClick(BtnContinue, [this] { Continue(); });
    OnClick(BtnClear, [this] { Clear(); });
}

// Empties only what is shown. The manager's caseSelect stays as it is until Continue rebuilds it
// from the list on screen.
void OTestPlaneAffirm::Clear() {
    ClearLayout(Content);
    itemCases.clear();
}

void OTestPlaneAffirm::InitTestCase() {
    Clear();
    auto* manager = Manager();
    if (!manager)
        return;
    for (const auto& c : manager->caseSelect) {
        auto item = ItemCase::Make(Content);
        item->init(c);
        // The list holds selected cases that have not run yet, so neither a select box nor a
        // status has anything to tell.
        ShowObject(item->btnSelect, false);
        ShowObject(item->imgStatus, false);
        item->CanDrag = true;
        auto drag = item->GetSceneObject()->AddComponent<ItemDrag>();
        drag->itemCase = item;
        drag->MouseUp = [this](ItemCase& dragged) { MouseUp(dragged); };
        // The handler holds its own shared pointer to the case data, not a reference to the loop
        // variable, which is gone by the time of a click.
        item->btnDelete->onClick.AddListener([this, c] { ItemDelete(c); });
        itemCases.push_back(item);
    }
    txtSelectNum->SetText("共计" + std::to_string(manager->caseSelect.size()) + "条");
}

// Ends a drag: the item takes the place of its nearest neighbour. With A, B and C at heights 0,
// -50 and -100, dropping C at -10 gives distances 10 to A and 40 to B, so C gets A's index 0 and
// comes first.
void OTestPlaneAffirm::MouseUp(ItemCase& dragged) {
    const auto here = dragged.GetSceneObject()->GetTransform();
    const auto p = here->GetPosition();
    // Starts above any distance expected on screen, so the first neighbour is accepted. On a tie
    // the earlier child wins, and an item with no neighbours keeps index 0.
    double best = 1e11;
    int index = 0;
    for (int i = 0; i < Content->ChildCount(); ++i) {
        const auto other = Content->GetChild(i);
        if (other == here)
            continue;
        const auto q = other->GetPosition();
        const double d = std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y) +
                                   double(p.z - q.z) * (p.z - q.z));
        if (d < best) {
            best = d;
            index = other->GetSiblingIndex();
        }
    }
    here->SetSiblingIndex(index);
    // The dropped item still stands where it was released; the rebuild puts the list back in line
    // with the new order.
    UpdateLayout(Content);
}

void OTestPlaneAffirm::ItemDelete(const std::shared_ptr<CaseItemData>& item) {
    auto* manager = Manager();
    for (const auto& shown : ItemsUnder(Content))
        if (shown->classType && shown->classType->type == item->type) {
            Platform::Object::DestroyImmediate(shown->GetSceneObject());
            if (manager)
                if (auto found = std::find(manager->caseSelect.begin(), manager->caseSelect.end(), item);
                    found != manager->caseSelect.end())
                    manager->caseSelect.erase(found);
        }
    // Runs after the objects are destroyed, so that items without an object or a parent also leave
    // this panel's own list.
    std::erase_if(itemCases, [](const auto& i) {
        return !i->GetSceneObject() || !i->GetSceneObject()->GetTransform()->GetParent();
    });
    txtSelectNum->SetText("共计" + std::to_string(manager ? manager->caseSelect.size() : 0) + "条");
}

void OTestPlaneAffirm::Continue() {
    auto* manager = Manager();
    if (!manager)
        return;
    // The selection is rebuilt from the children on screen, so the order made by dragging becomes
    // the order handed to the run. It has to be complete before StartCases.
    manager->caseSelect.clear();
    for (const auto& item : ItemsUnder(Content))
        manager->caseSelect.push_back(item->classType);
    manager->StartCases(false);
    Clear();
    ShowEntrance();
}

// ---- finished panel ----
void OTestPlaneFinished::DestoryAll() {
    ClearLayout(layoutFailed);
    ClearLayout(layoutSuccess);
    ClearLayout(layoutWait);
    itemCases.clear();
    itemCaseFailed.clear();
    itemCasesSuccess.clear();
    itemCasesWait.clear();
}

// The list of all items must hold the same items as the other three together: the three decide
// which tab an item goes to, while the select boxes are shown and wired through the full list.
void OTestPlaneFinished::ShowCases(ItemList all, ItemList success, ItemList wait, ItemList failed) {
    itemCases = std::move(all);
    itemCasesSuccess = std::move(success);
    itemCasesWait = std::move(wait);
    itemCaseFailed = std::move(failed);
    InitCases("", true);
}

void OTestPlaneFinished::Start() {
    OnClick(btnBack, [this] { Back(); });
    OnClick(btnFailed, [this] { OpenTab(0); });
    OnClick(btnSuccess, [this] { OpenTab(1); });
    OnClick(btnWait, [this] { OpenTab(2); });
    OnClick(btnAffirm, [this] { ShowTransform(layoutAffrim, true); });
    OnClick(btnCancel, [this] { ShowTransform(layoutAffrim, false); });
    OnClick(btnContinue, [this] { Continue(); });
    if (btnSelectAll)
        btnSelectAll->onValueChanged.AddListener([this](bool v) { SelectAll(v); });
}

std::vector<std::shared_ptr<ItemCase>>& OTestPlaneFinished::ShownList() {
    // Pages are numbered 0 failed, 1 success and 2 waiting; any value other than 0 and 2 gives the
    // success list.
    return m_page == 0 ? itemCaseFailed : m_page == 2 ? itemCasesWait : itemCasesSuccess;
}

void OTestPlaneFinished::OpenTab(int page) {
    // Set first, because CheckSelectAll at the end looks up the shown list by this number.
    m_page = page;
    const std::pair<std::shared_ptr<Platform::Button>, std::shared_ptr<Platform::Transform>> tabs[] = {
        {btnFailed, pageFailed}, {btnSuccess, pageSuccess}, {btnWait, pageWait}};
    for (int i = 0; i < 3; ++i) {
        MarkTab(tabs[i].first, i == page);
        ShowTransform(tabs[i].second, i == page);
    }
    CheckSelectAll();
}

void OTestPlaneFinished::OnPageChange(int page) {
    if (page >= 0 && page <= 2)
        OpenTab(page);
}

void OTestPlaneFinished::CheckSelectAll() {
    if (!btnSelectAll)
        return;
    const auto& list = ShownList();
    // The check for an empty list is needed because all_of answers true for no items, which would
    // tick the box on an empty tab.
    const bool allOn =
        !list.empty() && std::all_of(list.begin(), list.end(), [](const auto& i) { return i->btnSelect->IsOn(); });
    // Setting the box may notify, as SelectAll(true) then meets items that are already on.
    // Clearing it must be silent: if one of three items is switched off, a notification would run
    // SelectAll(false) and switch off the other two.
    if (allOn)
        btnSelectAll->SetIsOn(true);
    else
        btnSelectAll->SetIsOnWithoutNotify(false);
}

void OTestPlaneFinished::SelectAll(bool v) {
    // A copy: each toggle re-checks the select-all state while the loop runs.
    const auto list = ShownList();
    for (const auto& item : list)
        item->btnSelect->SetIsOn(v);
}

// Leaves without taking over the toggles of this panel; the main panel shows the manager's
// selection as it was. Continue is the way that takes them over.
void OTestPlaneFinished::Back() {
    ClearLayout(layoutFailed);
    ClearLayout(layoutSuccess);
    ClearLayout(layoutWait);
    GetSceneObject()->SetActive(false);
    if (oTestUI && oTestUI->planeMain) {
        oTestUI->planeMain->GetSceneObject()->SetActive(true);
        oTestUI->planeMain->SetSelecct();
    }
}

// Neither argument is used. The moves take the items out of the layouts they came from, which
// empties the running panel.
void OTestPlaneFinished::InitCases(const std::string&, bool) {
    for (auto& item : itemCasesSuccess)
        MoveUnder(item, layoutSuccess);
    for (auto& item : itemCasesWait) {
        MoveUnder(item, layoutWait);
        // The waiting list can include a case that was interrupted while running, so the status is
        // set back to waiting here.
        item->SetCaseStatus(CaseStatus::wait, false);
    }
    for (auto& item : itemCaseFailed) {
        MoveUnder(item, layoutFailed);
        item->SetCaseStatus(CaseStatus::faild, false);
    }
    for (auto& item : itemCases) {
        // The running panel hid the select boxes when it made its items; here they are needed
        // again to choose cases for another run.
        ShowObject(item->btnSelect, true);
        item->btnSelect->onValueChanged.AddListener([this](bool) { CheckSelectAll(); });
    }
    // Comes last because it derives the select-all box from lists and toggles that must be in
    // place by now.
    OpenTab(1);
}

void OTestPlaneFinished::Continue() {
    ShowTransform(layoutAffrim, false);
    GetSceneObject()->SetActive(false);
    // Reads the toggles, so it must run before the layouts are cleared below, and before
    // SetSelecct brings the main panel up to date.
    TakeSelection(itemCases);
    if (oTestUI && oTestUI->planeMain) {
        oTestUI->planeMain->GetSceneObject()->SetActive(true);
        oTestUI->planeMain->SetSelecct();
        // The history tab may have been left open, so the case tab is brought to the front.
        oTestUI->planeMain->CaseTab();
    }
    ClearLayout(layoutFailed);
    ClearLayout(layoutSuccess);
    ClearLayout(layoutWait);
}

// ---- running panel ----
void OTestPlaneTesting::Start() {
    OnClick(BtnBack, [this] { CloseToEntrance(*this); });
    OnClick(BtnTesting, [this] { TestingTab(); });
    OnClick(BtnFinished, [this] { FinishedTab(); });
    OnClick(BtnStop, [this] { Stop(); });
    Platform::StartRoutine(*this, StartLayout());
}

Platform::Routine OTestPlaneTesting::StartLayout() {
    co_yield nullptr;
    // After one step of waiting, the inner list is rebuilt before the page around it, so that the
    // page is laid out with the list's new size.
    Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(
        std::dynamic_pointer_cast<Platform::RectTransform>(layoutWait));
    Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(
        std::dynamic_pointer_cast<Platform::RectTransform>(ParentOf(layoutWait)));
}

// Switches the pages that hold the lists, not the lists themselves; that is why Build gives each
// list a page of its own. The waiting and failed pages are not touched.
void OTestPlaneTesting::ShowTab(bool running) {
    ShowTransform(ParentOf(layoutTesting), running);
    ShowTransform(ParentOf(layoutSuccessed), !running);
    MarkTab(BtnTesting, running);
    MarkTab(BtnFinished, !running);
    UpdateLayout(ParentOf(ParentOf(layoutWait)));
    UpdateLayout(ParentOf(ParentOf(layoutSuccessed)));
}

void OTestPlaneTesting::TestingTab() {
    ShowTab(true);
}

void OTestPlaneTesting::FinishedTab() {
    ShowTab(false);
}

// Page 0 is the running tab; any other number opens the finished tab.
void OTestPlaneTesting::OnPageChange(int page) {
    if (page == 0)
        TestingTab();
    else
        FinishedTab();
}

// Prepares the panel for a run: one waiting item per selected case, in selection order. The
// handlers capture this, so the panel has to outlive its entries in the manager's events.
void OTestPlaneTesting::InitCase() {
    auto* manager = Manager();
    if (!manager)
        return;
    manager->caseFailed.Add([this](const std::string& message) { CaseFailed(message); });
    manager->caseStart.Add([this](const CaseItemData& item, bool flag) { CaseStart(item, flag); });
    manager->caseEnd.Add([this](const CaseItemData& item, bool flag) { CaseEnd(item, flag); });
    // True means that the end of this run has not been handled yet. AfterChange and Stop set it to
    // false before they call CaseFinished, so one run is ended and stored once.
    caseFinished = true;
    testingCase.reset();
    itemCases.clear();
    itemCasesSuccess.clear();
    itemCasesWait.clear();
    itemCaseFailed.clear();
    for (const auto& layout : {layoutWait, layoutSuccessed, layoutTesting, layoutFailed})
        ClearLayout(layout);
    for (const auto& c : manager->caseSelect) {
        auto item = ItemCase::Make(layoutWait);
        item->init(c);
        ShowObject(item->btnSelect, false);
        ShowObject(item->btnDelete, false);
        itemCases.push_back(item);
        item->SetCaseStatus(CaseStatus::wait, true);
    }
    TestFinished();
}

// The layouts are the counters. With 10 cases, 3 passed and 1 failed, the finished text says 3,
// the total says 10 and the progress is (3 + 1) / 10 = 0.4. An empty run gives 0 in place of a
// division by zero.
void OTestPlaneTesting::TestFinished() {
    const int passed = layoutSuccessed->ChildCount(), failed = layoutFailed->ChildCount();
    txtFinish->SetText("已完成" + std::to_string(passed) + "项");
    txtTesting->SetText("测试中 共计" + std::to_string(itemCases.size()) + "项");
    progress->SetPercentage(
        itemCases.empty() ? 0.0f : static_cast<float>(passed + failed) / static_cast<float>(itemCases.size()));
}

void OTestPlaneTesting::CaseStart(const CaseItemData& item, bool) {
    for (const auto& shown : itemCases)
        if (shown->classType.get() == &item) {
            shown->SetCaseStatus(CaseStatus::testing, true);
            MoveUnder(shown, layoutTesting);
            testingCase = shown;
            break;
        }
    if (GetSceneObject()->ActiveInHierarchy()) {
        UpdateLayout(layoutSuccessed);
        UpdateLayout(layoutWait);
    }
    TestFinished();
}

// Common end of CaseEnd and CaseFailed. The run is over when passed and failed items add up to the
// total: with 5 cases, 3 passed and 2 failed give 5, while a case still waiting or running keeps
// the sum below it.
void OTestPlaneTesting::AfterChange() {
    if (GetSceneObject()->ActiveInHierarchy()) {
        UpdateLayout(layoutSuccessed);
        UpdateLayout(layoutWait);
    }
    TestFinished();
    if (layoutSuccessed->ChildCount() + layoutFailed->ChildCount() == static_cast<int>(itemCases.size()) &&
        caseFinished) {
        // Cleared before the call, so that an end event arriving after the last failure cannot
        // finish the run again.
        caseFinished = false;
        CaseFinished();
    }
}

void OTestPlaneTesting::CaseEnd(const CaseItemData&, bool) {
    // A failed case already went to the failed list; its end changes nothing.
    if (testingCase && testingCase->GetSceneObject()->GetTransform()->GetParent() == layoutTesting) {
        MoveUnder(testingCase, layoutSuccessed);
        testingCase->SetCaseStatus(CaseStatus::successed, true);
    }
    AfterChange();
}

void OTestPlaneTesting::CaseFailed(const std::string& message) {
    if (testingCase) {
        // Moving the item out of the running layout is what marks the case as failed: CaseEnd
        // passes only an item that is still there.
        MoveUnder(testingCase, layoutFailed);
        testingCase->SetCaseStatus(CaseStatus::faild, true);
        testingCase->txtError->SetText(message);
        // Lets go of the case, so a second failure message before the next start changes no item.
        testingCase.reset();
    }
    AfterChange();
}

void OTestPlaneTesting::Stop() {
    if (auto* manager = Manager())
        manager->Stop();
    // If stopping the manager has already led to the end of the run, the flag is false and no
    // second record is stored.
    if (caseFinished) {
        caseFinished = false;
        CaseFinished();
    }
}

// Ends the run in a fixed order: the record and the lists are read from the layouts first, since
// handing the items to the finished panel empties those layouts.
void OTestPlaneTesting::CaseFinished() {
    ++runsEnded;
    CaseHistoryItemData record;
    auto add = [](std::vector<CaseHItemData>& into, const std::shared_ptr<Platform::Transform>& layout) {
        for (const auto& item : ItemsUnder(layout))
            into.push_back({item->classType && item->classType->type ? item->classType->type->Name() : "",
                            static_cast<std::int32_t>(item->caseStatus)});
    };
    add(record.caseSuccessed, layoutSuccessed);
    // A case interrupted while running is recorded as waiting, ahead of the cases that never
    // started. With 5 cases stopped during the third after two passes, the record has 2 successes
    // and 3 waiting.
    add(record.caseWait, layoutTesting);
    add(record.caseWait, layoutWait);
    add(record.caseFailed, layoutFailed);
    record.time = LocalTime();
    OTestFiles::SaveHistory(record);
    itemCasesSuccess = ItemsUnder(layoutSuccessed);
    itemCasesWait = ItemsUnder(layoutTesting);
    for (auto& item : ItemsUnder(layoutWait))
        itemCasesWait.push_back(item);
    itemCaseFailed = ItemsUnder(layoutFailed);
    GetSceneObject()->SetActive(false);
    if (oTestUI && oTestUI->planeFinished) {
        oTestUI->planeFinished->GetSceneObject()->SetActive(true);
        auto all = itemCasesSuccess;
        all.insert(all.end(), itemCasesWait.begin(), itemCasesWait.end());
        all.insert(all.end(), itemCaseFailed.begin(), itemCaseFailed.end());
        // The finished panel takes the items over; the running panel's layouts are emptied by the move.
        oTestUI->planeFinished->DestoryAll();
        // The earlier run's items must be destroyed before this call; clearing afterwards would
        // destroy the items just moved in.
        oTestUI->planeFinished->ShowCases(all, itemCasesSuccess, itemCasesWait, itemCaseFailed);
    }
    if (oTestUI && oTestUI->planeTestingMini)
        oTestUI->planeTestingMini->GetSceneObject()->SetActive(false);
}

// ---- mini panel ----
void OTestPlaneMini::InitCase() {
    auto* manager = Manager();
    if (!manager)
        return;
    // Resetting itemWait keeps the end event of a failed case from counting it as a success as
    // well.
    manager->caseFailed.Add([this](const std::string&) {
        if (itemWait)
            itemCaseFailed.push_back(itemWait);
        itemWait.reset();
        Counts();
    });
    manager->caseStart.Add([this](const CaseItemData& item, bool) {
        for (auto it = itemCasesWait.begin(); it != itemCasesWait.end(); ++it)
            if (it->get() == &item) {
                // The pointer is copied before its slot is erased, and the loop stops at once
                // because erasing invalidates the iterator.
                itemWait = *it;
                itemCasesWait.erase(it);
                break;
            }
        Counts();
    });
    manager->caseEnd.Add([this](const CaseItemData&, bool) {
        if (itemWait)
            itemCasesSuccess.push_back(itemWait);
        itemWait.reset();
        Counts();
    });
    itemCases = manager->caseSelect;
    itemCasesWait = manager->caseSelect;
    itemCasesSuccess.clear();
    itemCaseFailed.clear();
    Counts();
}

void OTestPlaneMini::Start() {
    OnClick(BtnBack, [this] { CloseToEntrance(*this); });
    OnClick(BtnShow, [this] {
        if (oTestUI)
            ShowObject(oTestUI->GetPlaneTesting(), true);
        GetSceneObject()->SetActive(false);
    });
    OnClick(BtnStop, [this] {
        GetSceneObject()->SetActive(false);
        // The mini panel has no ending of its own: the running panel's Stop stores the history and
        // opens the finished panel, even while it is hidden.
        if (oTestUI && oTestUI->GetPlaneTesting())
            oTestUI->GetPlaneTesting()->Stop();
    });
}

// The finished text counts successes only, while the progress also counts failures: 4 cases with 1
// success and 1 failure show 1 finished and a progress of 0.5.
void OTestPlaneMini::Counts() {
    txtFinish->SetText("已完成" + std::to_string(itemCasesSuccess.size()) + "项");
    txtTesting->SetText("测试中 共计" + std::to_string(itemCases.size()) + "项");
    progress->SetPercentage(itemCases.empty() ? 0.0f
                                              : static_cast<float>(itemCasesSuccess.size() + itemCaseFailed.size()) /
                                                    static_cast<float>(itemCases.size()));
}

// ---- OTestUI ----
std::shared_ptr<OTestUI> OTestUI::Build(const std::shared_ptr<Platform::Transform>& parent) {
    auto root = MakeUiObject("OTestUI", parent);
    auto ui = root->AddComponent<OTestUI>();
    ui->uiMain = MakeUiObject("uiMain", root->GetTransform());
    const auto main = ui->uiMain->GetTransform();
    auto text = [](const std::shared_ptr<Platform::Transform>& p, const char* name) {
        return MakeUiObject(name, p)->AddComponent<Platform::Text>();
    };
    auto ring = [](const std::shared_ptr<Platform::Transform>& p) {
        return MakeUiObject("progress", p)->AddComponent<CircleProgress>();
    };

    ui->planeMain = MakeUiObject("planeMain", main)->AddComponent<OTestPlaneMain>();
    {
        auto& panel = *ui->planeMain;
        const auto t = panel.GetSceneObject()->GetTransform();
        panel.pageCase = Layout("pageCase", t);
        panel.Content = Layout("Content", panel.pageCase);
        panel.pageHistory = Layout("pageHistory", t);
        panel.historyContent = Layout("historyContent", panel.pageHistory);
        ShowTransform(panel.pageHistory, false);
        panel.btnSelectAll = MakeUiObject("btnSelectAll", t)->AddComponent<Platform::Toggle>();
        panel.txtSelectNum = text(t, "txtSelectNum");
        panel.BtnCases = MakeButton("BtnCases", t);
        panel.BtnHistory = MakeButton("BtnHistory", t);
        panel.btnSearch = MakeButton("btnSearch", t);
        panel.BtnContinue = MakeButton("BtnContinue", t);
        panel.BtnBack = MakeButton("BtnBack", t);
    }

    ui->planeSearch = MakeUiObject("planeSearch", main)->AddComponent<OTestPlaneSearch>();
    {
        auto& panel = *ui->planeSearch;
        const auto t = panel.GetSceneObject()->GetTransform();
        panel.Content = Layout("Content", t);
        panel.txtInput = MakeUiObject("txtInput", t)->AddComponent<Platform::InputField>();
        panel.btnSearch = MakeButton("btnSearch", t);
        panel.btnBack = MakeButton("btnBack", t);
    }

    ui->planeAffirm = MakeUiObject("planeAffirm", main)->AddComponent<OTestPlaneAffirm>();
    {
        auto& panel = *ui->planeAffirm;
        const auto t = panel.GetSceneObject()->GetTransform();
        panel.Content = Layout("Content", t);
        panel.txtSelectNum = text(t, "txtSelectNum");
        panel.BtnContinue = MakeButton("BtnContinue", t);
        panel.BtnBack = MakeButton("BtnBack", t);
        panel.BtnClear = MakeButton("BtnClear", t);
    }

    // The upright and the horizontal running panel have the same contents and differ only in name
    // here; GetPlaneTesting picks the one in use.
    for (auto* slot : {&ui->planeTesting, &ui->planeTestingHorizontal}) {
        auto panel = MakeUiObject(slot == &ui->planeTesting ? "planeTesting" : "planeTestingHorizontal", main)
                         ->AddComponent<OTestPlaneTesting>();
        const auto t = panel->GetSceneObject()->GetTransform();
        panel->progress = ring(t);
        panel->txtFinish = text(t, "txtFinish");
        panel->txtTesting = text(t, "txtTesting");
        // Each list sits in its own page object because ShowTab shows and hides the parent of a
        // list, which without the page would be the whole panel.
        panel->layoutWait = Layout("layoutWait", Layout("pageWait", t));
        panel->layoutTesting = Layout("layoutTesting", Layout("pageTesting", t));
        panel->layoutSuccessed = Layout("layoutSuccessed", Layout("pageSuccessed", t));
        panel->layoutFailed = Layout("layoutFailed", Layout("pageFailed", t));
        panel->BtnBack = MakeButton("BtnBack", t);
        panel->BtnTesting = MakeButton("BtnTesting", t);
        panel->BtnFinished = MakeButton("BtnFinished", t);
        panel->BtnStop = MakeButton("BtnStop", t);
        *slot = panel;
    }
    ui->planeTestingMini = MakeUiObject("planeTestingMini", main)->AddComponent<OTestPlaneMini>();
    {
        auto& panel = *ui->planeTestingMini;
        const auto t = panel.GetSceneObject()->GetTransform();
        panel.progress = ring(t);
        panel.txtFinish = text(t, "txtFinish");
        panel.txtTesting = text(t, "txtTesting");
        panel.BtnBack = MakeButton("BtnBack", t);
        panel.BtnShow = MakeButton("BtnShow", t);
        panel.BtnStop = MakeButton("BtnStop", t);
    }

    ui->planeFinished = MakeUiObject("planeFinished", main)->AddComponent<OTestPlaneFinished>();
    {
        auto& panel = *ui->planeFinished;
        const auto t = panel.GetSceneObject()->GetTransform();
        panel.pageFailed = Layout("pageFailed", t);
        panel.layoutFailed = Layout("layoutFailed", panel.pageFailed);
        panel.pageSuccess = Layout("pageSuccess", t);
        panel.layoutSuccess = Layout("layoutSuccess", panel.pageSuccess);
        panel.pageWait = Layout("pageWait", t);
        panel.layoutWait = Layout("layoutWait", panel.pageWait);
        panel.layoutAffrim = Layout("layoutAffrim", t);
        ShowTransform(panel.layoutAffrim, false);
        panel.btnSelectAll = MakeUiObject("btnSelectAll", t)->AddComponent<Platform::Toggle>();
        panel.btnBack = MakeButton("btnBack", t);
        panel.btnFailed = MakeButton("btnFailed", t);
        panel.btnSuccess = MakeButton("btnSuccess", t);
        panel.btnWait = MakeButton("btnWait", t);
        panel.btnAffirm = MakeButton("btnAffirm", t);
        panel.btnCancel = MakeButton("btnCancel", t);
        // Placed inside the confirmation box, which starts hidden, so it can be reached only after
        // btnAffirm has shown the box.
        panel.btnContinue = MakeButton("btnContinue", panel.layoutAffrim);
    }

    // The panels get a plain pointer that does not own the overlay, so it is valid only as long as
    // the OTestUI object lives.
    for (OTestPanel* panel : std::initializer_list<OTestPanel*>{
             ui->planeMain.get(), ui->planeSearch.get(), ui->planeAffirm.get(), ui->planeTesting.get(),
             ui->planeTestingHorizontal.get(), ui->planeTestingMini.get()})
        panel->oTestUI = ui.get();
    ui->planeFinished->oTestUI = ui.get();
    // The main panel is left out on purpose of this list: it is what appears when uiMain is shown.
    for (const auto& hidden : std::initializer_list<std::shared_ptr<Platform::Component>>{
             ui->planeSearch, ui->planeAffirm, ui->planeTesting, ui->planeTestingHorizontal, ui->planeTestingMini,
             ui->planeFinished})
        ShowObject(hidden, false);
    // With the root hidden, the first OnBtnUIShowClick takes the opening branch.
    ui->uiMain->SetActive(false);
    return ui;
}

void OTestUI::Start() {
    // Read once here, so a later rotation does not change the choice of running panel. 1920 x 1080
    // counts as horizontal; a square screen counts as upright.
    isHorizontal = Platform::Screen::Width() > Platform::Screen::Height();
    matchWidthOrHeight = isHorizontal ? 1.0f : 0.0f;
}

void OTestUI::Init() {
    planeMain->Init();
}

std::shared_ptr<OTestPlaneTesting> OTestUI::GetPlaneTesting() const {
    return isHorizontal ? planeTestingHorizontal : planeTesting;
}

// Opens or closes the overlay, depending on whether uiMain is active. Opening during a run shows
// the mini panel; otherwise a selection that is not empty goes straight to the confirm list.
void OTestUI::OnBtnUIShowClick() {
    if (uiMain->ActiveSelf()) {
        ShowObject(GetPlaneTesting(), false);
        uiMain->SetActive(false);
        return;
    }
    auto* manager = Manager();
    if (manager && manager->Testing) {
        // The main panel stays hidden after this until Back or Continue of the finished panel
        // shows it again.
        ShowObject(planeMain, false);
        ShowObject(planeTestingMini, true);
        const float scale = isHorizontal ? 1.0f : 0.7f;
        planeTestingMini->GetSceneObject()->GetTransform()->SetLocalScale({scale, scale, 1});
    } else if (manager && !manager->caseSelect.empty()) {
        ShowObject(planeAffirm, true);
        planeAffirm->InitTestCase();
    }
    // Done at every opening, because the selection may have changed while the overlay was closed.
    planeMain->SetSelecct();
    uiMain->SetActive(true);
}

std::shared_ptr<ItemCase> OTestUI::CloneItem(const std::shared_ptr<Platform::Transform>& parent) {
    auto item = ItemCase::Make(parent);
    ShowObject(item->imgStatus, false);
    return item;
}

void OTestUI::AddItem(const CaseItemData&) {
    // The case passed in is not used: the group and select-all boxes are worked out again from the
    // item toggles, so adding and removing need the same step.
    planeMain->CheckSelectAll();
}

void OTestUI::RemoveItem(const CaseItemData&) {
    planeMain->CheckSelectAll();
}

std::vector<std::shared_ptr<CaseItemData>>& OTestUI::caseNames() {
    // Static, so that the reference returned without a manager stays valid. Callers share this one
    // list, and anything put into it would show up in later answers.
    static std::vector<std::shared_ptr<CaseItemData>> none;
    auto* manager = Manager();
    return manager ? manager->caseNames : none;
}

} // namespace Devops::Test
