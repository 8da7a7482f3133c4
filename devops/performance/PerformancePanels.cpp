/*
 * Creates the two profiling panels on first request, ties their widgets to the profiling client,
 * and moves a dragged panel along with the pointer. A click calls the client and refreshes the
 * panel at once; since connecting goes on after the click, the later connection event sets a flag
 * that the next Update turns into another refresh. The static pointers are filled by Awake and
 * emptied by OnDestroy, so Instance relies on Awake having run by the time the template copy is
 * made. Client events are followed only between OnEnable and OnDisable.
 */
#include "devops/performance/PerformancePanels.h"

#include <charconv>
#include <cmath>

#include "devops/core/DevopsUI.h"
#include "devops/core/RectTransformEx.h"
#include "devops/performance/DevopsProfilerClient.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/process/ProcessReset.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

namespace Devops::Profiler {
namespace {

// Neither pointer owns its panel; they only let Instance find the one that is alive.
PerformancePanel* s_panel = nullptr;
SimplePerformancePanel* s_simple = nullptr;

// A local static is built on first use, so templates can be registered even during static
// initialisation, whatever the order of the source files.
std::map<std::string, std::shared_ptr<Platform::SceneObject>>& Templates() {
    static std::map<std::string, std::shared_ptr<Platform::SceneObject>> templates;
    return templates;
}

// The callback forgets the panels without destroying them and drops the templates, so these must
// be registered again before Instance can create a panel.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Devops, "PerformancePanels", [] {
        s_panel = nullptr;
        s_simple = nullptr;
        Templates().clear();
    });

// The panel of `name` copied under the overlay's panel parent; its creation sets the instance.
void CreateFromTemplate(const char* name) {
    auto panelTemplate = PanelTemplates::Find(name);
    // Without a registered template nothing is created and Instance returns null, which is why its
    // callers test the result.
    if (!panelTemplate)
        return;
    auto* overlay = Core::DevopsUI::Instance();
    Platform::Object::Instantiate(panelTemplate, overlay ? overlay->PanelParent : nullptr);
}

// This helper and the two below accept null, so the refresh methods can pass widgets that a
// template left unset.
void Show(const std::shared_ptr<Platform::SceneObject>& object, bool show) {
    if (object)
        object->SetActive(show);
}

void ShowButton(const std::shared_ptr<Platform::Button>& button, bool show) {
    if (button)
        Show(button->GetSceneObject(), show);
}

void Usable(const std::shared_ptr<Platform::Button>& button, bool usable) {
    if (button)
        button->SetInteractable(usable);
}

} // namespace

void PanelTemplates::Register(const std::string& name, std::shared_ptr<Platform::SceneObject> panelTemplate) {
    // A second registration under the same name replaces the first; panels already created are not
    // touched.
    Templates()[name] = std::move(panelTemplate);
}

std::shared_ptr<Platform::SceneObject> PanelTemplates::Find(const std::string& name) {
    // Looks up with find because operator[] would add an empty entry for an unknown name.
    const auto it = Templates().find(name);
    return it == Templates().end() ? nullptr : it->second;
}

void ClientEvents::Subscribe(std::function<void(bool)> onConnectState, std::function<void(bool)> onSnapScreen) {
    auto& client = DevopsProfilerClient::Instance();
    // Only the latest pair of ids is kept, so a second Subscribe must not come before Unsubscribe:
    // the earlier callbacks could no longer be removed and would go on using their captured panel.
    m_connectedId = client.EventServerConnected.Add(std::move(onConnectState));
    m_snapId = client.EventSnapScreening.Add(std::move(onSnapScreen));
}

void ClientEvents::Unsubscribe() {
    if (!DevopsProfilerClient::HasInstance())
        return;
    auto& client = DevopsProfilerClient::Instance();
    client.EventServerConnected.Remove(m_connectedId);
    client.EventSnapScreening.Remove(m_snapId);
}

// ---- PerformancePanel ----

PerformancePanel* PerformancePanel::Instance() {
    if (!s_panel)
        CreateFromTemplate(kTemplateName);
    return s_panel;
}

void PerformancePanel::StaticDisplaySwitch() {
    if (auto* panel = Instance())
        panel->SetEnable(true);
}

void PerformancePanel::RegisterToCore() {
    Core::DevopsUI::RegisterFunction(&PerformancePanel::StaticDisplaySwitch, 1, kRegisterText);
}

void PerformancePanel::Awake() {
    s_panel = this;
}

void PerformancePanel::OnDestroy() {
    // A newer panel may have taken the pointer in its Awake; the comparison keeps the end of an
    // older one from clearing it.
    if (s_panel == this)
        s_panel = nullptr;
}

// Points the fields at this copy's widgets instead of the template's. A new reference field needs
// its line here too, or the copy would act on the template's widget.
void PerformancePanel::RemapReferences(const Platform::ObjectRemap& remap) {
    CloseBtn = remap.Map(CloseBtn);
    FrameInterval = remap.Map(FrameInterval);
    ObjectSnapScreen = remap.Map(ObjectSnapScreen);
    Remark = remap.Map(Remark);
    AddUI = remap.Map(AddUI);
    BtnProfiler = remap.Map(BtnProfiler);
    TextProfiler = remap.Map(TextProfiler);
    SnapScreen = remap.Map(SnapScreen);
    ProfilerBeginImage = remap.Map(ProfilerBeginImage);
    ProfilerEndImage = remap.Map(ProfilerEndImage);
}

void PerformancePanel::SetEnable(bool enable) {
    Show(GetSceneObject(), enable);
    // Closing leads back to the entrance panel if there is one. The simple panel's SetEnable has
    // no such step.
    if (!enable)
        if (auto* entrance = Core::EntrancePanel::Instance())
            entrance->SetEnable(true);
}

// The listeners are never removed, so this must run once per panel; with a doubled listener, one
// click on BtnProfiler would run OnBtnProfiler twice.
void PerformancePanel::Start() {
    if (CloseBtn)
        CloseBtn->onClick.AddListener([this] { SetEnable(false); });
    auto& client = DevopsProfilerClient::Instance();
    if (FrameInterval) {
        FrameInterval->SetText(std::to_string(client.GetInterval()));
        FrameInterval->onEndEdit.AddListener([this](const std::string& text) { OnFrameIntervalEndEdit(text); });
    }
    if (Remark)
        Remark->onEndEdit.AddListener([this](const std::string& text) { OnRemarkEndEdit(text); });
    if (BtnProfiler)
        BtnProfiler->onClick.AddListener([this] { OnBtnProfiler(); });
    if (SnapScreen)
        SnapScreen->onClick.AddListener([] { DevopsProfilerClient::Instance().ProfilerScreenShot(false); });
}

void PerformancePanel::OnFrameIntervalEndEdit(const std::string& text) {
    auto& client = DevopsProfilerClient::Instance();
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int32: "300" passes, while "", "30a", " 30" and
    // "3000000000" are refused and the field shows the client's current interval again.
    if (error != std::errc() || end != text.data() + text.size()) {
        FrameInterval->SetText(std::to_string(client.GetInterval()));
        return;
    }
    // The client may settle on another value than the one typed; the field then shows what is
    // really in use.
    const std::int32_t applied = client.SetInterval(value);
    if (applied != value)
        FrameInterval->SetText(std::to_string(applied));
}

void PerformancePanel::OnRemarkEndEdit(const std::string& text) {
    DevopsProfilerClient::Instance().SetRemark(text);
}

void PerformancePanel::OnBtnProfiler() {
    auto& client = DevopsProfilerClient::Instance();
    // IsConnect tells only that a socket object exists, not that the session is open, so a click
    // while the connection is still being made stops it.
    if (client.IsConnect())
        client.StopConnectServer();
    else
        client.ConnectServer(false, "", "", "", std::nullopt).Forget();
    // The connect task may still be running here, so this can show the old state; the connection
    // event brings the final one.
    RefreshUI();
}

void PerformancePanel::OnEnable() {
    // Catches up with connection changes that happened while the panel was disabled and not
    // subscribed.
    RefreshUI();
    if (AddUI)
        if (auto* simple = SimplePerformancePanel::Instance())
            AddUI->SetIsOnWithoutNotify(simple->IsEnable());
    m_events.Subscribe([this](bool on) { OnProfilerConnectState(on); },
                       [this](bool capturing) { OnProfilerSnapScreen(capturing); });
}

void PerformancePanel::OnDisable() {
    m_events.Unsubscribe();
}

void PerformancePanel::OnProfilerConnectState(bool) {
    // The argument is not needed because RefreshUI asks the client itself. Several events before
    // the next Update lead to a single refresh.
    bNeedRefreshUI = true;
}

void PerformancePanel::OnProfilerSnapScreen(bool capturing) {
    // Blocks the button from the start of a capture until the event for its end, so clicks cannot
    // request further screenshots meanwhile.
    Usable(SnapScreen, !capturing);
}

void PerformancePanel::RefreshUI() {
    const bool connected = DevopsProfilerClient::Instance().IsConnect();
    // The caption names what the next click does, not the current state: while connected it offers
    // to stop.
    if (TextProfiler)
        TextProfiler->SetText(connected ? kCaptionStop : kCaptionStart);
    Show(ProfilerEndImage, connected);
    Show(ProfilerBeginImage, !connected);
    // Also frees the button when the end of a capture went unnoticed because the panel was
    // disabled at that moment.
    Usable(SnapScreen, true);
}

void PerformancePanel::Update() {
    if (bNeedRefreshUI) {
        // Cleared before the refresh, so a mark set while refreshing is kept for the next Update.
        bNeedRefreshUI = false;
        RefreshUI();
    }
}

// ---- SimplePerformancePanel ----

SimplePerformancePanel* SimplePerformancePanel::Instance() {
    if (!s_simple)
        CreateFromTemplate(kTemplateName);
    return s_simple;
}

void SimplePerformancePanel::StaticDisplaySwitch() {
    if (auto* panel = Instance())
        panel->SetEnable(true);
}

void SimplePerformancePanel::RegisterToCore() {
    // Shares its text with PerformancePanel, so a change to kRegisterText alters both
    // registrations.
    Core::DevopsUI::RegisterFunction(&SimplePerformancePanel::StaticDisplaySwitch, 1, PerformancePanel::kRegisterText);
}

void SimplePerformancePanel::Awake() {
    s_simple = this;
}

void SimplePerformancePanel::OnDestroy() {
    if (s_simple == this)
        s_simple = nullptr;
}

void SimplePerformancePanel::RemapReferences(const Platform::ObjectRemap& remap) {
    ProfilerBegin = remap.Map(ProfilerBegin);
    ProfilerEnd = remap.Map(ProfilerEnd);
    SnapScreen = remap.Map(SnapScreen);
    ObjectReferences = remap.Map(ObjectReferences);
}

void SimplePerformancePanel::SetEnable(bool enable) {
    Show(GetSceneObject(), enable);
}

bool SimplePerformancePanel::IsEnable() const {
    // Reads the object's own active flag; PerformancePanel uses it to set its AddUI toggle.
    auto object = GetSceneObject();
    return object && object->ActiveSelf();
}

void SimplePerformancePanel::Start() {
    GetTransform()->SetAsFirstSibling(); // drawn below the other overlay panels
    RefreshUI();
    if (ProfilerBegin)
        ProfilerBegin->onClick.AddListener([this] {
            DevopsProfilerClient::Instance().ConnectServer(false, "", "", "", std::nullopt).Forget();
            RefreshUI();
        });
    if (ProfilerEnd)
        ProfilerEnd->onClick.AddListener([this] {
            DevopsProfilerClient::Instance().StopConnectServer();
            RefreshUI();
        });
    if (SnapScreen)
        SnapScreen->onClick.AddListener([] { DevopsProfilerClient::Instance().ProfilerScreenShot(false); });
    if (ObjectReferences)
        ObjectReferences->onClick.AddListener([] { DevopsProfilerClient::Instance().ObjectReferences(); });
    Usable(SnapScreen, true);
}

void SimplePerformancePanel::OnEnable() {
    m_events.Subscribe([this](bool on) { OnProfilerConnectState(on); },
                       [this](bool capturing) { OnProfilerSnapScreen(capturing); });
    RefreshUI();
}

void SimplePerformancePanel::OnDisable() {
    m_events.Unsubscribe();
}

void SimplePerformancePanel::OnProfilerConnectState(bool) {
    dirty = true;
}

void SimplePerformancePanel::OnProfilerSnapScreen(bool capturing) {
    Usable(SnapScreen, !capturing);
}

void SimplePerformancePanel::RefreshUI() {
    const bool connected = DevopsProfilerClient::Instance().IsConnect();
    // Exactly one of begin and end is shown, and the screenshot and object-reference buttons
    // appear only while there is a connection to use them on.
    ShowButton(ProfilerBegin, !connected);
    ShowButton(ProfilerEnd, connected);
    ShowButton(SnapScreen, connected);
    ShowButton(ObjectReferences, connected);
    Usable(SnapScreen, true);
    // Cleared here and not in Update, so a refresh called directly by a button also settles a
    // pending mark.
    dirty = false;
}

void SimplePerformancePanel::Update() {
    if (dirty)
        RefreshUI();
}

// ---- MoveUI ----

void MoveUI::Start() {
    // Without a canvas above the handle canvasRect stays null, and Move converts pointer positions
    // with the handle's own rectangle.
    if (auto canvas = GetSceneObject()->GetComponentInParent<Platform::Canvas>())
        canvasRect = std::dynamic_pointer_cast<Platform::RectTransform>(canvas->GetTransform());
    selfRect = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    offset = {0, 0, 0};
    // Adds up the anchored positions from the handle up to, but not including, MovePanel. A handle
    // at (10, -5) in a bar at (0, 100) directly under MovePanel gives (10, 95). The walk also ends
    // at the first parent without a RectTransform. It is done once, so moving the handle within
    // its panel later would not be noticed.
    for (auto rect = selfRect; rect && rect != MovePanel;) {
        offset += rect->GetAnchoredPosition3D();
        rect = std::dynamic_pointer_cast<Platform::RectTransform>(rect->GetParent());
    }
}

void MoveUI::Move(Platform::PointerEventData& eventData) {
    if (!MovePanel)
        return;
    const auto world = Platform::RectTransformUtility::ScreenPointToWorldPointInRectangle(
        canvasRect ? canvasRect.get() : selfRect.get(), eventData.position);
    // The pointer has no matching point on the rectangle, so the panel stays where it is.
    if (!world)
        return;
    // Subtracting the offset brings the handle, not the panel's origin, under the pointer: with
    // the pointer at (500, 300) and an offset of (10, 95), the panel goes to (490, 205).
    MovePanel->SetPosition(*world - offset);
    // The new position divided by the screen size picks the nearer side on each axis. On a screen
    // 1920 wide, x = 1200 gives 0.625 and rounds to 1, the right side; x = 400 gives about 0.21
    // and rounds to 0, the left.
    const auto placed = MovePanel->GetPosition();
    // Rounded half to even: 0.5 gives 0, so exactly at the middle the anchor stays on the left or bottom.
    const float x = std::nearbyint(placed.x / static_cast<float>(Platform::Screen::Width()));
    const float y = std::nearbyint(placed.y / static_cast<float>(Platform::Screen::Height()));
    Core::RectTransformEx::ResetAnchor(*MovePanel, x, y);
}

} // namespace Devops::Profiler
