/*
 * Connects a static table of numbered tools with the buttons that start them, and switches between
 * the floating entrance and the panel it opens. The table is the lasting record: a registration is
 * written there first and passed on to the panel only if one exists, and the panel reads the table
 * again when it starts and at each click. Entrance and panel find each other through instance
 * pointers set in Awake, and each may be missing. Pointer events and the per-frame update together
 * decide whether a press on the entrance is a tap or a drag.
 */
#include "devops/core/DevopsUI.h"

#include <cmath>

#include "devops/core/RectTransformEx.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/process/ProcessReset.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Devops::Core {
namespace {

// None of these three pointers owns its component; Awake sets them and OnDestroy clears them.
DevopsUI* s_devopsUI = nullptr;
FunctionsPanel* s_functionsPanel = nullptr;
EntrancePanel* s_entrancePanel = nullptr;

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Devops, "DevopsUI", [] {
        // The table is a static that outlives the engine, so its functions must be dropped along
        // with the pointers.
        DevopsUI::RegisterFunctions().clear();
        s_devopsUI = nullptr;
        s_functionsPanel = nullptr;
        s_entrancePanel = nullptr;
    });

void ShowObject(const Platform::Component& component, bool show) {
    if (auto object = component.GetSceneObject())
        object->SetActive(show);
}

} // namespace

// ---- DevopsUI ----

std::map<std::int32_t, RegisterFunctionInfo>& DevopsUI::RegisterFunctions() {
    // Built on first use, so tools can register during static initialisation, whatever the order
    // of the source files.
    static std::map<std::int32_t, RegisterFunctionInfo> functions;
    return functions;
}

// A slot already in use is overwritten. The table receives a copy of the function before the
// original is moved on to the panel.
void DevopsUI::RegisterFunction(std::function<void()> function, std::int32_t nIndex, std::string text) {
    auto& entry = RegisterFunctions()[nIndex];
    entry.function = function;
    entry.text = text;
    if (auto* panel = FunctionsPanel::Instance())
        panel->RegisterUIFunction(std::move(function), nIndex, text);
}

void DevopsUI::UnRegisterFunction(std::int32_t nIndex) {
    RegisterFunctions().erase(nIndex);
    if (auto* panel = FunctionsPanel::Instance())
        panel->UnRegisterUIFunction(nIndex);
}

DevopsUI* DevopsUI::Instance() {
    return s_devopsUI;
}

void DevopsUI::Awake() {
    s_devopsUI = this;
    if (auto object = GetSceneObject())
        Platform::Object::DontDestroyOnLoad(object);
}

void DevopsUI::OnDestroy() {
    // Leaves the pointer alone if another overlay has woken since.
    if (s_devopsUI == this)
        s_devopsUI = nullptr;
}

// ---- FunctionsPanel ----

FunctionsPanel* FunctionsPanel::Instance() {
    return s_functionsPanel;
}

void FunctionsPanel::SetEnable(bool enable) {
    ShowObject(*this, enable);
}

void FunctionsPanel::Awake() {
    // Set before hiding, so the entrance can still reach the inactive panel and show it.
    s_functionsPanel = this;
    SetEnable(false);
}

void FunctionsPanel::OnDestroy() {
    if (s_functionsPanel == this)
        s_functionsPanel = nullptr;
}

void FunctionsPanel::Start() {
    if (mClose)
        mClose->onClick.AddListener([this] {
            SetEnable(false);
            if (auto* entrance = EntrancePanel::Instance())
                entrance->SetEnable(true);
        });
    // With three buttons and slots 0, 2 and 7 registered, buttons 0 and 2 are bound, button 1 is
    // hidden and slot 7 stays in the table only.
    const auto& functions = DevopsUI::RegisterFunctions();
    for (std::int32_t n = 0; n < static_cast<std::int32_t>(mFunctionButtons.size()); ++n) {
        if (auto it = functions.find(n); it != functions.end())
            RegisterUIFunction(it->second.function, n, it->second.text);
        else if (auto* button = ButtonAt(n))
            ShowObject(*button, false);
    }
}

Platform::Button* FunctionsPanel::ButtonAt(std::int32_t nIndex) const {
    // The negative test must precede the cast to size_t, which would turn -1 into a huge index.
    // The returned pointer is borrowed from the vector and may be null for an unassigned button.
    if (nIndex < 0 || nIndex >= static_cast<std::int32_t>(mFunctionButtons.size()))
        return nullptr;
    return mFunctionButtons[static_cast<std::size_t>(nIndex)].get();
}

// The function argument goes unused; the listener carries only the slot number.
void FunctionsPanel::RegisterUIFunction(std::function<void()> /*function*/, std::int32_t nIndex,
                                        const std::string& text) {
    auto* button = ButtonAt(nIndex);
    if (!button)
        return;
    // Without this, registering a slot twice would run its function twice per click.
    button->onClick.RemoveAllListeners();
    // The function is looked up at click time, so re-registering the slot needs no rebinding.
    button->onClick.AddListener([this, nIndex] { OnFunctionButtonClick(nIndex); });
    // An empty text keeps the label the button already has, and a button without a label is still
    // bound and shown.
    if (!text.empty())
        if (auto object = button->GetSceneObject())
            if (auto label = object->GetTransform()->Find("Text"))
                if (auto textComponent = label->GetComponent<Platform::Text>())
                    textComponent->SetText(text);
    ShowObject(*button, true);
}

// Touches only the button. The table entry is removed by DevopsUI::UnRegisterFunction.
void FunctionsPanel::UnRegisterUIFunction(std::int32_t nIndex) {
    auto* button = ButtonAt(nIndex);
    if (!button)
        return;
    button->onClick.RemoveAllListeners();
    ShowObject(*button, false);
}

void FunctionsPanel::OnFunctionButtonClick(std::int32_t index) {
    const auto& functions = DevopsUI::RegisterFunctions();
    const auto it = functions.find(index);
    if (it == functions.end())
        return;
    const auto function = it->second.function; // the function may re-register its own slot
    // An entry with an empty function starts nothing, yet the click still closes the panel. A slot
    // missing from the table returns earlier and leaves the panel open.
    if (function)
        function();
    SetEnable(false);
    if (auto* entrance = EntrancePanel::Instance())
        entrance->SetEnable(true);
}

// ---- EntrancePanel ----

EntrancePanel* EntrancePanel::Instance() {
    return s_entrancePanel;
}

void EntrancePanel::SetEnable(bool enable) {
    ShowObject(*this, enable);
}

void EntrancePanel::Awake() {
    s_entrancePanel = this;
}

void EntrancePanel::OnDestroy() {
    if (s_entrancePanel == this)
        s_entrancePanel = nullptr;
}

void EntrancePanel::Start() {
    // Null when the transform is not a RectTransform; dragging and snapping then do nothing.
    selfRect = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
}

void EntrancePanel::OnClick() {
    if (auto* panel = FunctionsPanel::Instance())
        panel->SetEnable(true);
    SetEnable(false);
}

void EntrancePanel::ResetWelt() {
    if (logoImage)
        logoImage->SetAnchoredPosition({0, 0});
}

void EntrancePanel::_CheckWelt() {
    if (!selfRect)
        return;
    float distance = 0;
    eAnchorType type = eAnchorType::Unknow;
    // The limit is half the button's width: at 100 wide, a distance of 30 snaps and 50 does not.
    // Only x is zeroed, relative to the anchor, so the height chosen by the user is kept.
    if (RectTransformEx::IsNearSide_horizontal(*selfRect, distance, type) &&
        distance < selfRect->GetSizeDelta().x * 0.5f) {
        auto position = selfRect->GetAnchoredPosition();
        position.x = 0;
        selfRect->SetAnchoredPosition(position);
    }
}

void EntrancePanel::OnPointerDown(Platform::PointerEventData&) {
    // A second press while the first is held must not start the handling again.
    if (mIsDown)
        return;
    mIsDown = true;
    ResetWelt();
}

void EntrancePanel::Update() {
    if (!mIsDown || mIsDrag)
        return;
    // Time adds up only while pressed and not yet dragging. With frames of 0.125 s the third one
    // reaches 0.375 and turns the press into a drag.
    mDownTimer += Platform::Time::DeltaTime();
    if (mDownTimer >= DevopsUI::kLongPressSeconds) {
        mDownTimer = 0;
        mIsDrag = true;
    }
}

void EntrancePanel::OnPointerUp(Platform::PointerEventData&) {
    // Decided before the flags are reset: a release before the long press counts as a tap, even if
    // the pointer moved.
    if (!mIsDrag)
        OnClick();
    mIsDrag = false;
    // Cleared so that several short presses do not add up to a long one.
    mDownTimer = 0;
    if (mIsDown) {
        mIsDown = false;
        _CheckWelt();
    }
}

void EntrancePanel::OnBeginDrag(Platform::PointerEventData&) {
    ResetWelt();
}

void EntrancePanel::OnDrag(Platform::PointerEventData& eventData) {
    // Drag events can arrive before the long press is complete, and they are ignored until then.
    if (!mIsDrag || !selfRect)
        return;
    selfRect->SetPosition({eventData.position.x, eventData.position.y, 0});
    // Rounded half to even: 0 or 1 on screen, the nearest corner.
    const float x = std::nearbyint(eventData.position.x / static_cast<float>(Platform::Screen::Width()));
    // On a 1000 x 800 screen, a pointer at (700, 200) gives 0.7 and 0.25, so the anchor becomes
    // (1, 0). Exactly half, 0.5, rounds to 0.
    const float y = std::nearbyint(eventData.position.y / static_cast<float>(Platform::Screen::Height()));
    RectTransformEx::ResetAnchor(*selfRect, x, y);
}

void EntrancePanel::OnEndDrag(Platform::PointerEventData&) {
    // Unlike OnDrag this does not ask for mIsDrag, so a movement too short to count as a drag also
    // ends with the side check.
    _CheckWelt();
}

} // namespace Devops::Core
