/*
 * Builds the small parts of the test window in code and gives them their behaviour: case rows,
 * class groups, history rows, the progress ring, paged and nested scrolling and the icon
 * animations. Each Make function creates the object and its children and returns the component,
 * which init, ItemCases or InitCase then fills. A row's toggle reports to the window held by
 * OTestUIManager, while groups and history rows look up the selection and the known cases in
 * OTestManager. SetCaseStatus sets a row's look and starts its animation on OTestAnimatorManager.
 * ClashScrollRect passes drags to the outer scroll view and its PageView, which then glides to the
 * nearest page.
 */
#include "devops/test/OTestWidgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "devops/test/OTestManager.h"
#include "devops/test/OTestPanels.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VertexHelper.h"

namespace Devops::Test {

using Platform::RectTransform;
using Platform::SceneObject;

// The object is created with a RectTransform, which the static cast in ItemCase::Make relies on. A
// null parent is allowed and leaves the object without one.
std::shared_ptr<SceneObject> MakeUiObject(const std::string& name, const std::shared_ptr<Platform::Transform>& parent) {
    auto object = SceneObject::Create<RectTransform>(name);
    if (parent)
        object->GetTransform()->SetParent(parent);
    return object;
}

// Switches the whole object, children included, and not just the component. A null component, or
// one without an object, is skipped, so callers need no check of their own.
void ShowObject(const std::shared_ptr<Platform::Component>& component, bool show) {
    if (component)
        if (auto object = component->GetSceneObject())
            object->SetActive(show);
}

// ---- ItemCase ----
std::shared_ptr<ItemCase> ItemCase::Make(const std::shared_ptr<Platform::Transform>& parent) {
    auto object = MakeUiObject("ItemCase", parent);
    auto item = object->AddComponent<ItemCase>();
    item->rectTransform = std::static_pointer_cast<RectTransform>(object->GetTransform());
    item->txtCaseName = MakeUiObject("txtCaseName", object->GetTransform())->AddComponent<Platform::Text>();
    item->txtError = MakeUiObject("txtError", object->GetTransform())->AddComponent<Platform::Text>();
    item->btnDelete = MakeUiObject("btnDelete", object->GetTransform())->AddComponent<Platform::Button>();
    item->btnSelect = MakeUiObject("btnSelect", object->GetTransform())->AddComponent<Platform::Toggle>();
    item->imgStatus = MakeUiObject("imgStatus", object->GetTransform())->AddComponent<Platform::Image>();
    item->imgTesting = MakeUiObject("imgTesting", object->GetTransform())->AddComponent<Platform::Image>();
    return item;
}

void ItemCase::Start() {
    btnDelete->onClick.AddListener([] {});
    // The window is looked up at each change and not stored, so a row may exist before the window
    // does. Without a window or a case the change is dropped. The row keeps no selection of its
    // own beyond the toggle; AddItem and RemoveItem do that work.
    btnSelect->onValueChanged.AddListener([this](bool on) {
        auto* manager = OTestUIManager::Instance();
        if (!manager || !manager->testUI || !classType)
            return;
        if (on)
            manager->testUI->AddItem(*classType);
        else
            manager->testUI->RemoveItem(*classType);
    });
    // Set last, so it is true only once the listeners are attached.
    objStart = true;
}

// Shares the record and does not copy it; ItemClassCase finds selected cases by this same pointer.
// With a null record or one without a type the caption keeps its earlier text.
void ItemCase::init(std::shared_ptr<CaseItemData> item) {
    classType = std::move(item);
    if (classType && classType->type)
        txtCaseName->SetText(classType->type->Name());
}

void ItemCase::SetCaseStatus(CaseStatus status, bool animation) {
    // Both animations loop without end, so they are stopped before a new status is shown.
    // Otherwise setting `wait` twice would leave two routines on one icon, turning it at double
    // speed.
    Platform::StopRoutine(m_turning);
    Platform::StopRoutine(m_filling);
    m_turning = m_filling = {};
    caseStatus = status;
    // The common starting state; each case below changes only what differs from it.
    ShowObject(imgStatus, true);
    ShowObject(imgTesting, false);
    ShowObject(txtError, false);
    auto* animator = OTestAnimatorManager::Instance();
    // The status can come from a stored number (ItemHistory::LoadCaseList). A number that matches
    // no case keeps the state set above, with the status image showing its earlier sprite.
    switch (status) {
    case CaseStatus::None:
        ShowObject(imgStatus, false);
        break;
    case CaseStatus::wait:
        imgStatus->SetSprite(sprWait);
        // Without the animation flag or an animator the waiting icon is still shown, only it does
        // not turn.
        if (animation && animator)
            m_turning = animator->StartImageAnimation(imgStatus->GetSceneObject()->GetTransform());
        break;
    case CaseStatus::successed:
        imgStatus->SetSprite(sprSuccessed);
        break;
    case CaseStatus::faild:
        imgStatus->SetSprite(sprFaild);
        // Only makes the text visible; what it says has to be set separately.
        ShowObject(txtError, true);
        break;
    case CaseStatus::testing:
        ShowObject(imgStatus, false);
        ShowObject(imgTesting, true);
        if (animation && animator)
            m_filling = animator->StarImageTestingAnimation(imgTesting);
        break;
    }
}

// ---- ItemClassCase ----
std::shared_ptr<ItemClassCase> ItemClassCase::Make(const std::shared_ptr<Platform::Transform>& parent) {
    auto object = MakeUiObject("ItemClassCase", parent);
    auto group = object->AddComponent<ItemClassCase>();
    group->btnSelectAll = MakeUiObject("btnSelectAll", object->GetTransform())->AddComponent<Platform::Toggle>();
    group->className = MakeUiObject("btnClass", object->GetTransform())->AddComponent<Platform::Text>();
    group->layout = MakeUiObject("layout", object->GetTransform())->GetTransform();
    // Bound here and not in a Start method, so select-all works as soon as the group is returned.
    group->BindSelectAll();
    return group;
}

// Call it only when the toggle does not already have this listener; a second binding would run
// SelectAll twice for each change.
void ItemClassCase::BindSelectAll() {
    m_selectAllListener = btnSelectAll->onValueChanged.AddListener([this](bool b) { SelectAll(b); });
}

// A null type gives an empty caption.
void ItemClassCase::SetClassName(const Platform::Reflection::Type* type) {
    className->SetText(type ? type->Name() : std::string());
}

// Adds one row per case to those already there, so calling it twice with the same cases lists them
// twice. The result is the group's own list by reference: it is valid only while the group lives
// and grows with later calls.
std::vector<std::shared_ptr<ItemCase>>&
ItemClassCase::ItemCases(const std::vector<std::shared_ptr<CaseItemData>>& cases, std::function<void(bool)> onChange) {
    auto* manager = OTestManager::Instance();
    for (const auto& c : cases) {
        auto item = ItemCase::Make(layout);
        item->init(c);
        ShowObject(item->btnDelete, false);
        // Attached before the selection is restored below, so a row that is switched on there
        // already reports to onChange.
        item->btnSelect->onValueChanged.AddListener(onChange);
        itemCases.push_back(item);
        item->SetCaseStatus(CaseStatus::None, false);
        // Compares pointers: the case must be the very record held in caseSelect, and another
        // record of the same type does not count.
        if (manager &&
            std::find(manager->caseSelect.begin(), manager->caseSelect.end(), c) != manager->caseSelect.end())
            item->btnSelect->SetIsOn(true);
    }
    return itemCases;
}

// Refreshes the existing rows from the manager's selection. It only switches toggles on; a row
// whose case is not selected keeps its state.
void ItemClassCase::SetSelect() {
    auto* manager = OTestManager::Instance();
    for (auto& item : itemCases) {
        item->SetCaseStatus(CaseStatus::None, false);
        if (manager && std::find(manager->caseSelect.begin(), manager->caseSelect.end(), item->classType) !=
                           manager->caseSelect.end())
            item->btnSelect->SetIsOn(true);
    }
}

// Works through the toggles, so each row that changes raises its own event and the selection is
// updated there, not here.
void ItemClassCase::SelectAll(bool b) {
    for (auto& item : itemCases)
        item->btnSelect->SetIsOn(b);
}

void ItemClassCase::CheckSelectAll() {
    // With no rows at all any_of is false, so an empty group counts as fully selected and the
    // toggle goes on.
    const bool anyOff =
        std::any_of(itemCases.begin(), itemCases.end(), [](const auto& i) { return !i->btnSelect->IsOn(); });
    if (anyOff) {
        // Turned off quietly: raising it would turn every item off.
        btnSelectAll->onValueChanged.RemoveAllListeners();
        btnSelectAll->SetIsOn(false);
        // Only the group's own listener is put back after the removal, so other code must not hang
        // a listener of its own on this toggle.
        BindSelectAll();
    } else {
        // May raise the event, which does no harm here: SelectAll(true) then meets rows that are
        // all on already.
        btnSelectAll->SetIsOn(true);
    }
}

// ---- ItemDrag ----
void ItemDrag::OnDrag(Platform::PointerEventData& eventData) {
    if (!itemCase)
        return;
    auto transform = itemCase->GetSceneObject()->GetTransform();
    const auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(transform);
    const auto world = Platform::RectTransformUtility::ScreenPointToWorldPointInRectangle(
        rect.get(), eventData.position, eventData.enterEventCamera.get());
    // No point is found when the pointer's ray does not meet the row's plane; the row then stays
    // where it is.
    if (!world)
        return;
    const auto position = transform->GetPosition();
    // Only the height follows the pointer; x is kept, so a row cannot be dragged out of its
    // column.
    transform->SetPosition({position.x, world->y, 0});
}

void ItemDrag::OnEndDrag(Platform::PointerEventData&) {
    // Only reports which row was dropped; working out the new order is left to the callback.
    if (MouseUp && itemCase)
        MouseUp(*itemCase);
}

// ---- CircleProgress ----
void CircleProgress::SetSemiSegments(std::int32_t value) {
    // The number of points on each rounded end; below 1 OnPopulateMesh leaves the ends flat. Like
    // the other setters it only marks the mesh, which is rebuilt later.
    m_semi = value;
    SetVerticesDirty();
}
void CircleProgress::SetSurround(bool value) {
    m_surround = value;
    SetVerticesDirty();
}
// Whole degrees, measured from the positive x axis towards positive y.
void CircleProgress::SetStartAngle(std::int32_t value) {
    m_startAngle = value;
    SetVerticesDirty();
}
// A fraction of the circle, so a quarter is 0.25 and not 25. Clamping comes before the comparison:
// with a maximum of 1, setting 1.2 and then 1.5 gives 1 both times, and the second call causes no
// rebuild.
void CircleProgress::SetPercentage(float value) {
    value = std::clamp(value, m_min, m_max);
    if (value == m_percentage)
        return;
    m_percentage = value;
    SetVerticesDirty();
}
// The minimum must not exceed the maximum, as std::clamp is undefined then. To go from 0..0.5 to
// 0.6..0.9, set the maximum first; when moving the range down, set the minimum first.
void CircleProgress::SetMinPercentage(float value) {
    m_min = value;
    m_percentage = std::clamp(m_percentage, m_min, m_max);
    SetVerticesDirty();
}
void CircleProgress::SetMaxPercentage(float value) {
    m_max = value;
    m_percentage = std::clamp(m_percentage, m_min, m_max);
    SetVerticesDirty();
}

void CircleProgress::OnPopulateMesh(Platform::VertexHelper& vh) {
    m_percentage = std::clamp(m_percentage, m_min, m_max);
    vh.Clear();
    innerVertices.clear();
    outerVertices.clear();
    m_pairs = 0;
    constexpr float kPi = std::numbers::pi_v<float>;
    float start = static_cast<float>(m_startAngle) * kPi / 180;
    const float sweep = m_percentage * 2 * kPi;
    // Centres the arc on the start angle: with a start of 90 degrees and 0.25, the sweep of 90
    // degrees begins at 45.
    if (m_surround)
        start -= sweep / 2;
    const float step = 2 * kPi / static_cast<float>(segements);
    // ceil(p x segments): the ratio of the angles, taken on the percentage so that 0.26 x 20 gives 6, not 5.
    const int n = static_cast<int>(std::ceil(m_percentage * static_cast<float>(segements) - 1e-4f));
    // At 0 percent the mesh stays empty, and the rounded ends are left out as well.
    if (n <= 0)
        return;
    auto rectT = std::dynamic_pointer_cast<RectTransform>(GetSceneObject()->GetTransform());
    const auto rect = rectT ? rectT->GetRect() : Platform::Rect{};
    const auto pivot = rectT ? rectT->GetPivot() : Platform::Vector2{0.5f, 0.5f};
    // Vertices are placed relative to the pivot, so a centred pivot of 0.5 in a rectangle 100 wide
    // gives a radius of 50.
    const float outer = rect.width * pivot.x;
    const float inner = outer - thickness;
    const auto sprite = ActiveSprite();
    const Platform::Vector4 uv = sprite ? sprite->OuterUV() : Platform::Vector4{0, 0, 0, 0};
    const float uvW = uv.z - uv.x, uvH = uv.w - uv.y;
    const float cu = (uv.x + uv.z) / 2, cv = (uv.y + uv.w) / 2;
    const auto colour = GetColor();
    // Adds one vertex and returns its index, which the rounded ends need for their triangles.
    auto vertex = [&](float x, float y) {
        Platform::UIVertex v;
        v.position = {x, y, 0};
        v.color = {static_cast<unsigned char>(colour.r * 255), static_cast<unsigned char>(colour.g * 255),
                   static_cast<unsigned char>(colour.b * 255), static_cast<unsigned char>(colour.a * 255)};
        // The sprite's middle lies on the ring's centre and the offset is scaled by the rectangle:
        // with uv 0..1 and width 100, x = 50 gives 0.5 + 50/100 = 1. The checks avoid a division
        // by zero in a rectangle without size.
        v.uv0 = {cu + x * (rect.width > 0 ? uvW / rect.width : 0), cv + y * (rect.height > 0 ? uvH / rect.height : 0),
                 0, 0};
        vh.AddVert(v);
        return vh.CurrentVertCount() - 1;
    };
    for (int k = 0; k < n; ++k) {
        const float a = start + static_cast<float>(k) * step;
        const float c = std::cos(a), s = std::sin(a);
        // Inner before outer: pair k has the indices 2k and 2k + 1, and both the triangles and the
        // rounded ends count on it.
        vertex(inner * c, inner * s);
        innerVertices.push_back({inner * c, inner * s, 0});
        vertex(outer * c, outer * s);
        outerVertices.push_back({outer * c, outer * s, 0});
        if (k > 0) {
            // Two triangles join this pair to the one before: for k = 1 they are (0, 1, 3) and (0,
            // 3, 2).
            const int i = 2 * k;
            vh.AddTriangle(i - 2, i - 1, i + 1);
            vh.AddTriangle(i - 2, i + 1, i);
        }
    }
    m_pairs = n;
    // A full ring has no ends to round. The exact comparison holds because clamping to a maximum
    // of 1 yields exactly 1.
    if (m_percentage == 1.0f || m_semi < 1)
        return;
    // Rounded ends: half circles of radius thickness/2 around the mid-line at both ends of the arc.
    const float mid = outer - thickness / 2, r = thickness / 2;
    // The half circle is split by m_semi points into m_semi + 1 steps, in whole degrees: 5 points
    // give 180 / 6 = 30, so they lie at 30, 60, 90, 120 and 150.
    const float capStep = static_cast<float>(180 / (m_semi + 1)) * kPi / 180;
    // Draws a fan around a centre on the mid-line. It starts at the pair's existing outer vertex
    // and closes at its inner one, so the end joins the arc without vertices of its own there.
    // `away` is -1 at the start and 1 at the end, which turns the bulge outwards on both sides.
    auto cap = [&](float angle, int pair, float away) {
        const float rx = std::cos(angle), ry = std::sin(angle);
        const float tx = -ry * away, ty = rx * away; // the tangent pointing away from the arc
        const int centre = vertex(mid * rx, mid * ry);
        int previous = 2 * pair + 1; // from the outer vertex round to the inner one
        for (int j = 1; j <= m_semi; ++j) {
            const float phi = static_cast<float>(j) * capStep;
            const float c = std::cos(phi), s = std::sin(phi);
            const int index = vertex(mid * rx + r * (c * rx + s * tx), mid * ry + r * (c * ry + s * ty));
            vh.AddTriangle(centre, previous, index);
            previous = index;
        }
        vh.AddTriangle(centre, previous, 2 * pair);
    };
    cap(start, 0, -1);
    cap(start + sweep, n - 1, 1);
}

// ---- PageView ----
float PageView::Position() const {
    // The callbacks take precedence over the scroll view here and in SetPosition. Set them as a
    // pair, or the position would be read from one place and written to another.
    if (getPosition)
        return getPosition();
    return rect ? rect->horizontalNormalizedPosition() : 0;
}

void PageView::SetPosition(float value) {
    if (setPosition)
        setPosition(value);
    else if (rect)
        rect->SetHorizontalNormalizedPosition(value);
}

void PageView::OnBeginDrag(Platform::PointerEventData&) {
    // Holds Update back, so the glide does not pull against the pointer.
    isDrag = true;
    startDragHorizontal = Position();
}

void PageView::OnEndDrag(Platform::PointerEventData&) {
    const float current = Position();
    // Carries the drag on in its direction, so a short pull can already turn the page: from 0.2 to
    // 0.4 with a sensitivity of 0.5 gives 0.4 + 0.2 x 0.5 = 0.5.
    const float p = std::clamp(current + (current - startDragHorizontal) * sensitivity, 0.0f, 1.0f);
    if (!posList.empty()) {
        std::int32_t index = 0;
        float best = std::abs(posList[0] - p);
        // Looks for the nearest page; on a tie the earlier one stays, as only a smaller distance
        // replaces it. With pages at 0, 0.5 and 1, a value of 0.75 picks index 1.
        for (std::size_t i = 1; i < posList.size(); ++i)
            if (std::abs(posList[i] - p) < best) {
                best = std::abs(posList[i] - p);
                index = static_cast<std::int32_t>(i);
            }
        // The callback runs only when the page really changes, while the target below is set
        // either way, so a short drag glides back.
        if (index != currentPageIndex) {
            currentPageIndex = index;
            if (OnPageChanged)
                OnPageChanged(index);
        }
        // There may be fewer toggles than pages; a page without one is simply not marked.
        if (static_cast<std::size_t>(index) < toggleList.size())
            toggleList[static_cast<std::size_t>(index)]->SetIsOn(true);
        targethorizontal = posList[static_cast<std::size_t>(index)];
    }
    isDrag = false;
    // Restarts the glide from its slow beginning.
    startTime = 0;
    stopMove = false;
}

void PageView::Update() {
    if (isDrag || stopMove)
        return;
    // The share of the remaining way grows with time, so the view speeds up and arrives once
    // startTime x smooting reaches 1; with smooting at 4 that is after a quarter of a second.
    startTime += Platform::Time::DeltaTime();
    const float t = startTime * smooting;
    const float current = Position();
    SetPosition(current + (targethorizontal - current) * std::clamp(t, 0.0f, 1.0f));
    // The last step has covered the full distance; from here on the position is left alone until
    // the next drag ends.
    if (t >= 1)
        stopMove = true;
}

// ---- ClashScrollRect ----
void ClashScrollRect::Awake() {
    thisScrollRect = GetSceneObject()->GetComponent<Platform::ScrollRect>();
    // An assigned outer view is kept. Otherwise the search starts at the parent, because this
    // object's own scroll view would be found first, and it stops at the nearest one.
    if (!anotherScrollRect)
        for (auto t = GetSceneObject()->GetTransform()->GetParent(); t; t = t->GetParent())
            if (auto view = t->GetSceneObject()->GetComponent<Platform::ScrollRect>()) {
                anotherScrollRect = view;
                break;
            }
    if (anotherScrollRect)
        pageView = anotherScrollRect->GetSceneObject()->GetComponent<PageView>();
}

// The direction is not known yet, so the outer view and the page view are both told of the start;
// OnDrag decides later which view scrolls.
void ClashScrollRect::OnBeginDrag(Platform::PointerEventData& eventData) {
    if (anotherScrollRect)
        anotherScrollRect->OnBeginDrag(eventData);
    if (pageView)
        pageView->OnBeginDrag(eventData);
}

void ClashScrollRect::OnDrag(Platform::PointerEventData& eventData) {
    if (anotherScrollRect)
        anotherScrollRect->OnDrag(eventData);
    const auto d = eventData.delta;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // The angle from straight up: a move of (10, 5) gives about 63 degrees and is sideways, (5,
    // 10) gives about 27 and is not. No movement counts as 0, thus vertical. The clamp keeps
    // rounding from pushing the value outside what acos accepts.
    const float angle =
        length > 1e-5f ? std::acos(std::clamp(d.y / length, -1.0f, 1.0f)) * 180 / std::numbers::pi_v<float> : 0;
    const bool sideways = angle > 45 && angle < 135;
    // Sideways drags belong to the horizontal view, vertical ones to the vertical view.
    const bool thisScrolls = sideways ? !thisIsUpAndDown : thisIsUpAndDown;
    // The two views get opposite states, so one drag never scrolls both; the choice is made again
    // with each drag event.
    if (thisScrollRect)
        thisScrollRect->SetEnabled(thisScrolls);
    if (anotherScrollRect)
        anotherScrollRect->SetEnabled(!thisScrolls);
}

void ClashScrollRect::OnEndDrag(Platform::PointerEventData& eventData) {
    if (anotherScrollRect)
        anotherScrollRect->OnEndDrag(eventData);
    // OnDrag leaves one of the views switched off, so both are enabled again for the next drag.
    if (thisScrollRect)
        thisScrollRect->SetEnabled(true);
    if (anotherScrollRect)
        anotherScrollRect->SetEnabled(true);
    if (pageView)
        pageView->OnEndDrag(eventData);
}

// ---- animations ----
Platform::RoutineHandle OTestAnimatorManager::StartImageAnimation(std::shared_ptr<Platform::Transform> transform) {
    // The routine never ends by itself; keep the handle, as SetCaseStatus does, to stop it.
    return Platform::StartRoutine(*this, ImageAnimation(std::move(transform)));
}

Platform::RoutineHandle OTestAnimatorManager::StarImageTestingAnimation(std::shared_ptr<Platform::Image> image) {
    return Platform::StartRoutine(*this, ImageTestingAnimation(std::move(image)));
}

// The pointer is taken by value so that the coroutine holds its own share; a reference could
// outlive what it refers to between two frames.
Platform::Routine OTestAnimatorManager::ImageAnimation(std::shared_ptr<Platform::Transform> transform) {
    for (;;) {
        co_yield nullptr; // turns by the frame's own time, from the frame after it started
        auto angles = transform->GetLocalEulerAngles();
        // 60 degrees a second whatever the frame rate: a frame of 0.02 seconds turns the icon by
        // 1.2 degrees, a full turn takes 6 seconds.
        angles.z += 60 * Platform::Time::DeltaTime();
        transform->SetLocalEulerAngles(angles);
    }
}

Platform::Routine OTestAnimatorManager::ImageTestingAnimation(std::shared_ptr<Platform::Image> image) {
    image->SetFillAmount(0);
    int tenths = 0; // counted whole, so ten steps of 0.1 come back to 0 exactly
    for (;;) {
        // Waits in real time, so the filling goes on even when the game's time is slowed or
        // halted.
        co_yield Platform::WaitForSecondsRealtime(0.1);
        tenths = tenths + 1 >= 10 ? 0 : tenths + 1;
        image->SetFillAmount(static_cast<float>(tenths) / 10);
    }
}

// ---- OTestUIManager ----
void OTestUIManager::Init() {
    InitCanvas();
    if (testUI)
        testUI->Init();
}

void OTestUIManager::InitCanvas() {
    if (uiCanvas)
        uiCanvas->SetSortingOrder(OTestConfig::TestLayer);
}

// Puts the main panel back in front before the window is hidden, so the next opening does not
// start on the search or the confirm panel. The running and finished panels are left as they are.
void OTestUIManager::HidePlane() {
    if (!testUI)
        return;
    ShowObject(testUI->planeMain, true);
    ShowObject(testUI->planeSearch, false);
    ShowObject(testUI->planeAffirm, false);
    if (testUI->uiMain)
        testUI->uiMain->SetActive(false);
}

// Does nothing without an animator; EndTest switches the object off again.
void OTestUIManager::StartTest() {
    if (animator)
        animator->SetActive(true);
}

void OTestUIManager::EndTest() {
    if (animator)
        animator->SetActive(false);
}

// ---- ItemHistory ----
std::shared_ptr<ItemHistory> ItemHistory::Make(const std::shared_ptr<Platform::Transform>& parent) {
    auto object = MakeUiObject("ItemHistory", parent);
    auto item = object->AddComponent<ItemHistory>();
    item->txtTime = MakeUiObject("txtTime", object->GetTransform())->AddComponent<Platform::Text>();
    item->txtDes = MakeUiObject("txtDes", object->GetTransform())->AddComponent<Platform::Text>();
    item->btnClick = MakeUiObject("btnClick", object->GetTransform())->AddComponent<Platform::Button>();
    return item;
}

void ItemHistory::Start() {
    // A click has an effect only once planeFinished has been set; Make does not do that.
    btnClick->onClick.AddListener([this] { OnBtnClickClick(); });
}

void ItemHistory::InitCase(CaseHistoryItemData data) {
    itemData = std::move(data);
    txtTime->SetText(itemData.time);
    // Read from itemData, since `data` has been moved from. With 3 passed, 1 waiting and 2 failed
    // cases the text gives a total of 6.
    const auto ok = itemData.caseSuccessed.size(), wait = itemData.caseWait.size(), failed = itemData.caseFailed.size();
    txtDes->SetText("共计测试脚本" + std::to_string(ok + wait + failed) + " 成功" + std::to_string(ok) + " 未执行" +
                    std::to_string(wait) + " 失败" + std::to_string(failed));
}

void ItemHistory::OnBtnClickClick() {
    if (!planeFinished)
        return;
    // The finished panel is emptied before this row drops its own lists and builds new rows, so a
    // second click does not add to the first one's result.
    planeFinished->DestoryAll();
    itemCases.clear();
    itemCasesSuccess.clear();
    itemCasesWait.clear();
    itemCaseFailed.clear();
    const auto content = GetSceneObject()->GetTransform();
    // Each call fills its own list and also appends to itemCases, which therefore holds passed,
    // waiting and failed rows in that order.
    LoadCaseList(itemData.caseSuccessed, itemCasesSuccess, content);
    LoadCaseList(itemData.caseWait, itemCasesWait, content);
    LoadCaseList(itemData.caseFailed, itemCaseFailed, content);
    planeFinished->GetSceneObject()->SetActive(true);
    planeFinished->ShowCases(itemCases, itemCasesSuccess, itemCasesWait, itemCaseFailed);
}

void ItemHistory::LoadCaseList(const std::vector<CaseHItemData>& list,
                               std::vector<std::shared_ptr<ItemCase>>& partCases,
                               const std::shared_ptr<Platform::Transform>& content) {
    auto* manager = OTestManager::Instance();
    if (!manager)
        return;
    // Matches stored names against the known cases. An entry whose type is no longer known gives
    // no row, and one shared by several records gives a row for each, so the rows can differ in
    // number from the counts in the caption.
    for (const auto& entry : list)
        for (const auto& record : manager->caseNames)
            if (record->type && record->type->Name() == entry.type) {
                auto item = ItemCase::Make(content);
                item->init(record);
                ShowObject(item->btnSelect, false);
                ShowObject(item->btnDelete, false);
                partCases.push_back(item);
                item->SetCaseStatus(static_cast<CaseStatus>(entry.status), true);
                itemCases.push_back(item);
            }
}

// ---- SetPropertyUtilityExt ----
bool SetPropertyUtilityExt::SetColor(Platform::Color& current, Platform::Color value) {
    // Returns true only for a real change, so a caller can skip its redraw when the colour stays
    // the same.
    if (current == value)
        return false;
    current = value;
    return true;
}

} // namespace Devops::Test
