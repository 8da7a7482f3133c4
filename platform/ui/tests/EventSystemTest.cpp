/*
 * Builds small canvas trees in a live engine and checks which objects pointer input reaches. Some
 * tests ask the event system directly for the hits at a point, front to back; others queue
 * scripted input, step the engine and compare the order of handler calls noted in a shared log.
 * Further tests cover selectable states, size arithmetic and notices of rectangles, the Screen
 * settings and the choice of the main camera. Scripted input takes effect only in a step, while
 * direct changes to the tree show in the next raycast without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

using namespace Platform;

namespace {

// Notes every pointer event it receives as "<object>.<event>".
class Probe : public Behaviour,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler,
              public IScrollHandler {
public:
    // The vector is borrowed, not owned, so it must outlive the last event sent to this probe.
    explicit Probe(std::vector<std::string>* log) : m_log(log) {}
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    // The click count becomes part of the note, so a double click reads "click2" and can be told
    // from two single ones.
    void OnPointerClick(PointerEventData& e) override { Note("click" + std::to_string(e.clickCount)); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnBeginDrag(PointerEventData&) override { Note("beginDrag"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("endDrag"); }
    // The cast drops any fraction: a delta of 3.0 is noted as "scroll3".
    void OnScroll(PointerEventData& e) override { Note("scroll" + std::to_string(static_cast<int>(e.scrollDelta.y))); }

private:
    // The object's name is read at the time of the event, which lets several probes share one log
    // and still be told apart.
    void Note(const std::string& what) { m_log->push_back(GetSceneObject()->GetName() + "." + what); }
    std::vector<std::string>* m_log;
};

class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvasObject = Rect("Canvas", nullptr, {0, 0}, {1920, 1080});
        canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<GraphicRaycaster>();
        system = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    // A rectangle centred at screen `at` under `parent`, with an image when `graphic`.
    std::shared_ptr<SceneObject> Rect(const std::string& name, const std::shared_ptr<SceneObject>& parent, Vector2 at,
                                      Vector2 size, bool graphic = false) {
        // Creating with RectTransform gives the object that kind of transform in place of the
        // plain one; the cast below would yield null without it.
        auto o = SceneObject::Create<RectTransform>(name);
        if (parent)
            o->GetTransform()->SetParent(parent->GetTransform(), false);
        auto rect = std::dynamic_pointer_cast<RectTransform>(o->GetTransform());
        rect->SetSize(size);
        // Anchored positions are relative to the parent, so the parent's world position is taken
        // off: FrontChild, wanted at (500, 500) under Front at (500, 500), gets (0, 0). This works
        // only while no parent is scaled or rotated.
        Vector3 parentWorld = parent ? parent->GetTransform()->GetPosition() : Vector3{};
        rect->SetAnchoredPosition({at.x - parentWorld.x, at.y - parentWorld.y});
        if (graphic)
            o->AddComponent<Image>();
        return o;
    }

    // Raycasts straight through the event system without stepping a frame, so it sees the tree as
    // it is at the moment of the call. The names keep the order of the results.
    std::vector<std::string> Hits(Vector2 at) {
        PointerEventData data;
        data.position = at;
        std::vector<RaycastResult> results;
        system->RaycastAll(data, results);
        std::vector<std::string> names;
        for (auto& r : results)
            names.push_back(r.gameObject->GetName());
        return names;
    }

    // Declared first, so it exists before SetUp creates objects and is destroyed after the
    // references below are released.
    Engine engine;
    std::shared_ptr<SceneObject> canvasObject;
    std::shared_ptr<EventSystem> system;
    std::vector<std::string> log;
};

TEST_F(EventSystemTest, RaycastAllOrdersHitsFrontToBack) {
    auto back = Rect("Back", canvasObject, {500, 500}, {400, 400}, true);
    auto front = Rect("Front", canvasObject, {500, 500}, {100, 100}, true);
    Rect("FrontChild", front, {500, 500}, {50, 50}, true);
    auto off = Rect("NotATarget", canvasObject, {500, 500}, {400, 400}, true);
    off->GetComponent<Image>()->SetRaycastTarget(false);
    auto hidden = Rect("Hidden", canvasObject, {500, 500}, {400, 400}, true);
    hidden->SetActive(false);
    auto overlayObject = Rect("Overlay", nullptr, {0, 0}, {1920, 1080});
    overlayObject->AddComponent<Canvas>()->SetSortingOrder(3);
    overlayObject->AddComponent<GraphicRaycaster>();
    Rect("Popup", overlayObject, {520, 520}, {100, 100}, true);

    // The canvas with sorting order 3 comes before the other one. Within a canvas a child comes
    // before its parent, and a later sibling before an earlier one. Popup spans 470..570, so it
    // contains the point.
    EXPECT_EQ(Hits({500, 500}), (std::vector<std::string>{"Popup", "FrontChild", "Front", "Back"}));
    // Only Back, spanning 300..700, reaches x 660; Popup ends at 570. NotATarget and Hidden cover
    // the same square as Back yet are left out, one as no raycast target, the other as inactive.
    EXPECT_EQ(Hits({660, 500}), (std::vector<std::string>{"Back"}));
    EXPECT_TRUE(Hits({1000, 1000}).empty());
}

TEST_F(EventSystemTest, ACanvasGroupThatLetsRaycastsThroughHidesItsBranch) {
    auto panel = Rect("Panel", canvasObject, {500, 500}, {400, 400}, true);
    Rect("Button", panel, {500, 500}, {100, 100}, true);
    auto group = panel->AddComponent<CanvasGroup>();
    EXPECT_EQ(Hits({500, 500}), (std::vector<std::string>{"Button", "Panel"}));
    group->SetBlocksRaycasts(false);
    // The group takes out its own object as well as the children, so Panel is missing too.
    EXPECT_TRUE(Hits({500, 500}).empty());
    auto inner = panel->GetTransform()->GetChild(0)->GetSceneObject()->AddComponent<CanvasGroup>();
    inner->SetIgnoreParentGroups(true);
    // The inner group no longer follows the outer one, so Button can be hit again while Panel
    // stays out.
    EXPECT_EQ(Hits({500, 500}), (std::vector<std::string>{"Button"})) << "a group that ignores its parents";
    group->SetAlpha(2);
    // Alpha is clamped, so 2 is stored as 1.
    EXPECT_EQ(group->Alpha(), 1);
    auto rect = std::dynamic_pointer_cast<RectTransform>(panel->GetTransform());
    // Panel is 400 wide and centred at 500, so its left edge is at 300. The edge itself counts as
    // inside; 299 does not.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect.get(), {300, 300}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect.get(), {299, 300}));
    // Local points are measured from the pivot at (500, 500): 510 - 500 = 10 and 490 - 500 = -10.
    EXPECT_EQ(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect.get(), {510, 490}), (Vector2{10, -10}));
    rect->SetLocalScale({0, 1, 1});
    EXPECT_EQ(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect.get(), {510, 490}), std::nullopt)
        << "a zero-scaled rectangle has no local point";
}

TEST_F(EventSystemTest, ScriptedInputReachesTheNearestHandlerAtOrAboveTheHit) {
    auto button = Rect("Button", canvasObject, {300, 300}, {200, 100}, true);
    button->AddComponent<Probe>(&log);
    Rect("Label", button, {300, 300}, {100, 50}, true); // hit first; has no handler
    Input::Tap({300, 300});
    engine.Step(0.1f);
    // Press and release are both handled in the one step. Enter comes first because the pointer
    // arrives over the button with the press.
    EXPECT_EQ(log, (std::vector<std::string>{"Button.enter", "Button.down", "Button.up", "Button.click1"}));

    log.clear();
    Input::Tap({300, 300});
    engine.Step(0.1f);
    Input::PointerMove({900, 900});
    engine.Step(0.1f);
    // No second enter, since the pointer never left. The taps are one step of 0.1 s apart, which
    // is short enough for the count to reach 2.
    EXPECT_EQ(log, (std::vector<std::string>{"Button.down", "Button.up", "Button.click2", "Button.exit"}))
        << "a second click within 0.3 s counts up";
}

TEST_F(EventSystemTest, ADragPastTheThresholdEndsWithoutAClick) {
    auto handle = Rect("Handle", canvasObject, {300, 300}, {200, 200}, true);
    handle->AddComponent<Probe>(&log);
    Input::PointerDown({300, 300});
    engine.Step(0.1f);
    Input::PointerMove({305, 300}); // inside the threshold
    engine.Step(0.1f);
    Input::PointerMove({330, 300});
    Input::PointerUp({330, 300});
    engine.Step(0.1f);
    // The first move, 5 units from the press, raises nothing; the second, 30 units from it, starts
    // the drag. The move is handled before the release queued in the same frame, and having
    // dragged suppresses the click. No exit follows, as the handle spans 200..400.
    EXPECT_EQ(log, (std::vector<std::string>{"Handle.enter", "Handle.down", "Handle.beginDrag", "Handle.drag",
                                             "Handle.up", "Handle.endDrag"}));
}

TEST_F(EventSystemTest, TheWheelScrollsWhatIsUnderThePointer) {
    auto list = Rect("List", canvasObject, {300, 300}, {200, 200}, true);
    list->AddComponent<Probe>(&log);
    Input::PointerMove({300, 300});
    Input::Scroll({0, 3});
    engine.Step(0.1f);
    // The move has to come first, as the wheel goes to whatever lies under the pointer. The delta
    // keeps its sign here, unlike in the immediate-mode GUI, where a wheel turn of 2 arrives as
    // -2.
    EXPECT_EQ(log, (std::vector<std::string>{"List.enter", "List.scroll3"}));
    EXPECT_EQ(Input::GetAxis(Input::kScrollWheelAxis), 3);
    engine.Step(0.1f);
    EXPECT_EQ(Input::GetAxis(Input::kScrollWheelAxis), 0) << "one frame only";
}

TEST_F(EventSystemTest, SelectableStateFollowsPointerSelectionAndInteractable) {
    auto o = Rect("Toggle", canvasObject, {300, 300}, {200, 200}, true);
    auto selectable = o->AddComponent<Selectable>();
    using State = Selectable::SelectionState;
    Input::PointerDown({300, 300});
    engine.Step(0.1f);
    EXPECT_EQ(selectable->CurrentSelectionState(), State::Pressed);
    // The press alone already selects the object; the release then only changes the state from
    // Pressed to Selected.
    EXPECT_EQ(system->CurrentSelectedGameObject(), o);
    Input::PointerUp({300, 300});
    engine.Step(0.1f);
    EXPECT_EQ(selectable->CurrentSelectionState(), State::Selected);
    // Takes effect at once, without a step, and Disabled wins over Selected.
    selectable->SetInteractable(false);
    EXPECT_EQ(selectable->CurrentSelectionState(), State::Disabled);
    EXPECT_EQ(system->CurrentSelectedGameObject(), nullptr) << "a control that turns off loses the selection";
}

// Counts the rectangle-size notices of its object.
class SizeWatcher : public Behaviour {
public:
    int changes = 0;
    void OnRectTransformDimensionsChange() override { ++changes; }
};

TEST(RectTransformSizeTest, SizeDeltaAgainstTheParentAndSizeNotices) {
    Engine engine;
    auto parent = SceneObject::Create<RectTransform>("Parent");
    auto parentRect = std::dynamic_pointer_cast<RectTransform>(parent->GetTransform());
    parentRect->SetSize(800, 600);
    auto child = SceneObject::Create<RectTransform>("Child");
    auto rect = std::dynamic_pointer_cast<RectTransform>(child->GetTransform());
    rect->SetParent(parentRect, false);
    auto watcher = child->AddComponent<SizeWatcher>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 0.5f});
    rect->SetSizeDelta({-100, 10});
    // The anchors span the parent's full width and half its height, 800 x 300. The size delta is
    // added to that: 800 - 100 = 700 and 300 + 10 = 310.
    EXPECT_EQ(rect->GetSize(), (Vector2{700, 310}));
    EXPECT_EQ(rect->GetSizeDelta(), (Vector2{-100, 10}));
    // One notice for three setter calls: moving the anchors raises none here, only the change of
    // size does.
    EXPECT_EQ(watcher->changes, 1);
    rect->SetSize(700, 310);
    EXPECT_EQ(watcher->changes, 1) << "no change, no notice";
    // 800 - 900 would give a width of -100, and negative sizes are refused.
    EXPECT_THROW(rect->SetSizeDelta({-900, 0}), std::invalid_argument);
    rect->SetAnchoredPosition3D({1, 2, 3});
    // The anchored position becomes the local position unchanged, even with these uneven anchors.
    EXPECT_EQ(rect->GetLocalPosition(), (Vector3{1, 2, 3}));
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(ScreenTest, SafeAreaAndOrientationAreSettableAndChecked) {
    Engine engine;
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1920, 1080})) << "the whole screen until set";
    Screen::SetSize(2400, 1080);
    // While no safe area is set, it follows the screen size.
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 2400, 1080}));
    Screen::SetSafeArea({80, 0, 2240, 1080});
    EXPECT_EQ(Screen::SafeArea().x, 80);
    EXPECT_THROW(Screen::SetSafeArea({0, 0, -1, 10}), std::invalid_argument);
    EXPECT_THROW(Screen::SetSize(0, 10), std::invalid_argument);
    Screen::SetOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    // A value outside the enumeration, reachable only by a cast, is refused rather than stored.
    EXPECT_THROW(Screen::SetOrientation(static_cast<ScreenOrientation>(6)), std::invalid_argument);
    Screen::ResetSafeArea();
    // After the reset the area follows the screen size again: 2400 wide, not the 2240 set above.
    EXPECT_EQ(Screen::SafeArea().width, 2400);
}

TEST(CameraTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    Engine engine;
    SceneObject::Create("Untagged")->AddComponent<Camera>();
    // An enabled camera without the tag does not count, so the result is null rather than some
    // fallback camera.
    EXPECT_EQ(Camera::Main(), nullptr);
    auto tagged = SceneObject::Create("First");
    tagged->SetTag(Camera::kMainCameraTag);
    auto first = tagged->AddComponent<Camera>();
    auto secondObject = SceneObject::Create("Second");
    secondObject->SetTag(Camera::kMainCameraTag);
    auto second = secondObject->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    first->SetEnabled(false);
    // Disabling the first camera passes the role to the next tagged one at once, with no frame in
    // between.
    EXPECT_EQ(Camera::Main(), second);
}

} // namespace
