// The performance panels made from their templates: the interval field's floor and refusal, the simple panel made
// when the full one opens, refreshes one frame after a connection event, and the drag handle's corner anchoring.
#include <gtest/gtest.h>

#include "devops/core/DevopsUI.h"
#include "devops/core/RectTransformEx.h"
#include "devops/core/tests/DevopsTestService.h"
#include "devops/performance/DevopsProfilerClient.h"
#include "devops/performance/PerformancePanels.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

namespace Devops::Testing {
namespace {

using namespace Profiler;
using Platform::RectTransform;
using Platform::SceneObject;

// Makes a named object under `parent` and returns the component, ready to be assigned to a panel's
// field.
template <class T> std::shared_ptr<T> Child(const std::shared_ptr<SceneObject>& parent, const std::string& name) {
    auto object = SceneObject::Create<RectTransform>(name);
    object->GetTransform()->SetParent(parent->GetTransform());
    return object->AddComponent<T>();
}

// Supplies what the panels need to come into being: an overlay with a parent for them, and a
// template registered under each panel's name.
class Panels : public DevopsFixture {
protected:
    void SetUp() override {
        DevopsFixture::SetUp();
        PackageConfig();
        Platform::Screen::SetSize(1000, 800);
        auto root = SceneObject::Create<RectTransform>("Overlay");
        root->AddComponent<Platform::Canvas>();
        overlay = root->AddComponent<Core::DevopsUI>();
        overlay->PanelParent = root->GetTransform();
        // The builder fills in the panel's references by hand. A control the panel gains later
        // must be added here too, or its field stays unset in these tests.
        PanelTemplates::Register(PerformancePanel::kTemplateName, SceneObject::BuildTemplate([] {
                                     auto object = SceneObject::Create<RectTransform>("PerformancePanel");
                                     auto panel = object->AddComponent<PerformancePanel>();
                                     panel->CloseBtn = Child<Platform::Button>(object, "Close");
                                     panel->FrameInterval = Child<Platform::InputField>(object, "Interval");
                                     panel->Remark = Child<Platform::InputField>(object, "Remark");
                                     panel->AddUI = Child<Platform::Toggle>(object, "AddUI");
                                     panel->BtnProfiler = Child<Platform::Button>(object, "BtnProfiler");
                                     panel->TextProfiler = Child<Platform::Text>(object, "TextProfiler");
                                     panel->SnapScreen = Child<Platform::Button>(object, "Snap");
                                     // These two are whole objects rather than components, so
                                     // tests read their visibility directly from ActiveSelf.
                                     panel->ProfilerBeginImage = SceneObject::Create<RectTransform>("Begin");
                                     panel->ProfilerBeginImage->GetTransform()->SetParent(object->GetTransform());
                                     panel->ProfilerEndImage = SceneObject::Create<RectTransform>("End");
                                     panel->ProfilerEndImage->GetTransform()->SetParent(object->GetTransform());
                                     return object;
                                 }));
        PanelTemplates::Register(SimplePerformancePanel::kTemplateName, SceneObject::BuildTemplate([] {
                                     auto object = SceneObject::Create<RectTransform>("SimplePerformancePanel");
                                     auto panel = object->AddComponent<SimplePerformancePanel>();
                                     panel->ProfilerBegin = Child<Platform::Button>(object, "Begin");
                                     panel->ProfilerEnd = Child<Platform::Button>(object, "End");
                                     panel->SnapScreen = Child<Platform::Button>(object, "Snap");
                                     panel->ObjectReferences = Child<Platform::Button>(object, "Refs");
                                     return object;
                                 }));
    }
    std::shared_ptr<Core::DevopsUI> overlay;
};

TEST_F(Panels, OpeningTheFullPanelMakesTheSimpleOneAndTheIntervalFieldKeepsItsFloor) {
    PerformancePanel::RegisterToCore();
    // Checked before indexing, because [] on a map would add an empty entry for a missing key.
    ASSERT_EQ(1u, Core::DevopsUI::RegisterFunctions().count(1));
    EXPECT_EQ("性能测试", Core::DevopsUI::RegisterFunctions()[1].text);
    // Shows that the simple panel does not exist yet, so finding it later proves that opening the
    // full panel made it. The name is the template object's name with "(Clone)" added.
    EXPECT_EQ(nullptr, SceneObject::Find("SimplePerformancePanel(Clone)"));
    Core::DevopsUI::RegisterFunctions()[1].function(); // the overlay's slot 1
    auto* panel = PerformancePanel::Instance();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(overlay->PanelParent, panel->GetTransform()->GetParent()) << "made under the panel parent";
    ASSERT_NE(nullptr, SceneObject::Find("SimplePerformancePanel(Clone)")) << "made when the full panel opened";
    EXPECT_TRUE(panel->AddUI->IsOn());
    // The interval text is read after a frame has run, since the panel refreshes in its frame
    // update.
    engine->Step(0.02f);
    EXPECT_EQ("300", panel->FrameInterval->GetText());

    // What is typed, what the field shows afterwards, and the interval the client then holds.
    struct Case {
        const char* typed;
        const char* shown;
        int interval;
    };
    // The order matters, as each case starts from the interval the last one left. 12 is raised to
    // 30; "abc" is refused and 30 stays; 45 is taken; "4x" is refused as a whole, not read as 4,
    // so 45 comes back.
    for (const auto& c : {Case{"12", "30", 30}, Case{"abc", "30", 30}, Case{"45", "45", 45}, Case{"4x", "45", 45}}) {
        panel->FrameInterval->SetText(c.typed);
        // Activating and deactivating the field plays a user's complete edit; the result is
        // checked once the edit has ended.
        panel->FrameInterval->ActivateInputField();
        panel->FrameInterval->DeactivateInputField();
        EXPECT_EQ(c.shown, panel->FrameInterval->GetText()) << c.typed;
        EXPECT_EQ(c.interval, DevopsProfilerClient::Instance().GetInterval()) << c.typed;
    }
    panel->Remark->SetText("note");
    panel->Remark->ActivateInputField();
    panel->Remark->DeactivateInputField();
    // Editing the remark must not start profiling: the button still offers to begin.
    EXPECT_EQ("开始", panel->TextProfiler->GetText());
}

TEST_F(Panels, AConnectionEventOnlyMarksThePanelsAndTheyRefreshInTheNextFrame) {
    // Instance() makes the panels here, without going through the overlay's registered function.
    auto* panel = PerformancePanel::Instance();
    auto* simple = SimplePerformancePanel::Instance();
    ASSERT_TRUE(panel && simple);
    // The first frame brings both panels to the unconnected state: begin shown, end hidden.
    engine->Step(0.02f);
    EXPECT_EQ("开始", panel->TextProfiler->GetText());
    EXPECT_TRUE(simple->ProfilerBegin->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(simple->ProfilerEnd->GetSceneObject()->ActiveSelf());

    // A connection attempt (the service answers no report id, so IsConnect stays true until stopped).
    service.reportStatus = 500;
    auto task = DevopsProfilerClient::Instance().ConnectServer(false, "", "", "", std::nullopt);
    ASSERT_TRUE(Finish(task));
    ASSERT_TRUE(DevopsProfilerClient::Instance().IsConnect());
    // Raised by hand to separate the handler's effect from the refresh: the flags are set at once,
    // while the label still has its old text until the step below.
    DevopsProfilerClient::Instance().EventServerConnected.Invoke(true);
    EXPECT_TRUE(panel->bNeedRefreshUI && simple->dirty);
    EXPECT_EQ("开始", panel->TextProfiler->GetText()) << "not refreshed inside the event";
    engine->Step(0.02f);
    EXPECT_EQ("结束", panel->TextProfiler->GetText());
    EXPECT_TRUE(panel->ProfilerEndImage->ActiveSelf());
    EXPECT_FALSE(panel->ProfilerBeginImage->ActiveSelf());
    EXPECT_FALSE(simple->ProfilerBegin->GetSceneObject()->ActiveSelf());
    // Taking object references is offered while the client counts as connected.
    EXPECT_TRUE(simple->ObjectReferences->GetSceneObject()->ActiveSelf());

    panel->OnProfilerSnapScreen(true);
    EXPECT_FALSE(panel->SnapScreen->Interactable());
    // The same button starts and stops, depending on the client's state. No frame is stepped
    // before the next checks, so the click refreshes the panel directly instead of waiting for the
    // flag.
    panel->BtnProfiler->onClick.Invoke(); // stops the client
    EXPECT_FALSE(DevopsProfilerClient::Instance().IsConnect());
    EXPECT_EQ("开始", panel->TextProfiler->GetText());
    EXPECT_TRUE(panel->SnapScreen->Interactable()) << "every refresh makes it usable again";

    // Closing hides the panel without destroying it, so the pointer is still usable afterwards.
    panel->CloseBtn->onClick.Invoke();
    EXPECT_FALSE(panel->GetSceneObject()->ActiveSelf());
}

TEST_F(Panels, DraggingAPanelPastTheMiddleMovesItsAnchorToTheRightEdge) {
    auto canvasObject = SceneObject::Create<RectTransform>("Canvas");
    canvasObject->AddComponent<Platform::Canvas>();
    // The cast holds because the object was created with a RectTransform as its transform.
    auto canvasRect = std::static_pointer_cast<RectTransform>(canvasObject->GetTransform());
    // A width of 1000 puts the middle at 500, and the pivot in the lower left corner makes
    // positions count from there.
    canvasRect->SetSize(1000, 800);
    canvasRect->SetPivot({0, 0});
    auto panelObject = SceneObject::Create<RectTransform>("Panel");
    panelObject->GetTransform()->SetParent(canvasObject->GetTransform());
    auto panelRect = std::static_pointer_cast<RectTransform>(panelObject->GetTransform());
    panelRect->SetSize(200, 100);
    panelRect->SetAnchorMin({0, 0});
    panelRect->SetAnchorMax({0, 0});
    auto handleObject = SceneObject::Create<RectTransform>("Handle");
    handleObject->GetTransform()->SetParent(panelObject->GetTransform());
    std::static_pointer_cast<RectTransform>(handleObject->GetTransform())->SetAnchoredPosition({10, 40});
    auto handle = handleObject->AddComponent<MoveUI>();
    handle->MovePanel = panelRect;
    // The handle picks up its own position as the drag offset in this frame; without the step the
    // drags below would be computed from an offset not yet set.
    engine->Step(0.02f);
    EXPECT_EQ((Platform::Vector3{10, 40, 0}), handle->offset);

    Platform::PointerEventData pointer;
    struct Case {
        float x;
        float anchorX;
    };
    // The offset's 10 is taken off the pointer first: 700 gives 690, past 500, so the anchor goes
    // right; 300 gives 290 and brings it back left; 510 gives exactly 500, which does not count as
    // past.
    for (const auto& c : {Case{700, 1}, Case{300, 0}, Case{510, 0}}) { // 510 - 10: exactly the middle stays at 0
        pointer.position = {c.x, 200};
        handle->OnDrag(pointer);
        EXPECT_EQ(c.anchorX, panelRect->GetAnchorMin().x) << c.x;
        // Vertically 200 - 40 = 160 lies in the lower half of 800, so the anchor stays at the
        // bottom.
        EXPECT_EQ(0, panelRect->GetAnchorMin().y);
        // Moving one anchor without the other would stretch the panel, so an unchanged size shows
        // that both moved together.
        EXPECT_EQ((Platform::Vector2{200, 100}), panelRect->GetSize());
    }
}

} // namespace
} // namespace Devops::Testing
