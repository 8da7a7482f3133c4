// devops/core/DevopsUI.h
//
// The devops overlay: a floating entrance button that opens the functions panel, a fixed row of buttons each
// starting one tool. Tools claim a button slot through DevopsUI's static registry, before or after the panel
// exists; the panel binds every registered slot when it starts, and a click looks the slot's function up at click
// time, so re-registering a slot changes what its button does without rebinding.
//   DevopsUI        the overlay's root (kept across scene changes); PanelParent is where tools put their panels.
//   FunctionsPanel  hidden when it wakes; close button and the ordered function buttons (label: child "Text").
//   EntrancePanel   a tap opens the functions panel; a press held 0.3 s drags the button, which re-anchors to the
//                   nearest corner when dropped and snaps flush to its side when close to it.
// The components are made with the overlay (a scene or template of the build); they register themselves as the
// instances when they wake. Out-of-range and empty slots are ignored by binding; a slot beyond the button count
// stays in the registry without a button.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/ui/EventSystem.h"

namespace Platform {
class Button;
class RectTransform;
class Transform;
} // namespace Platform

namespace Devops::Core {

struct RegisterFunctionInfo {
    std::function<void()> function;
    std::string text;
};

class DevopsUI : public Platform::Behaviour {
public:
    static constexpr float kLongPressSeconds = 0.3f;

    static void RegisterFunction(std::function<void()> function, std::int32_t nIndex, std::string text);
    static void UnRegisterFunction(std::int32_t nIndex);
    static std::map<std::int32_t, RegisterFunctionInfo>& RegisterFunctions();
    // The overlay, or null; never made here.
    static DevopsUI* Instance();

    std::shared_ptr<Platform::Transform> PanelParent;

    void Awake() override;
    void OnDestroy() override;
};

class FunctionsPanel : public Platform::Behaviour {
public:
    static FunctionsPanel* Instance();

    std::shared_ptr<Platform::Button> mClose;
    std::vector<std::shared_ptr<Platform::Button>> mFunctionButtons;

    void SetEnable(bool enable);
    void RegisterUIFunction(std::function<void()> function, std::int32_t nIndex, const std::string& text);
    void UnRegisterUIFunction(std::int32_t nIndex);
    void OnFunctionButtonClick(std::int32_t index);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Platform::Button* ButtonAt(std::int32_t nIndex) const;
};

class EntrancePanel : public Platform::Behaviour,
                      public Platform::IPointerDownHandler,
                      public Platform::IPointerUpHandler,
                      public Platform::IBeginDragHandler,
                      public Platform::IDragHandler,
                      public Platform::IEndDragHandler {
public:
    static EntrancePanel* Instance();

    bool mIsDrag = false;
    bool mIsDown = false;
    float mDownTimer = 0;
    std::shared_ptr<Platform::RectTransform> selfRect;
    // The logo's rectangle; its anchored position is reset to (0, 0) by ResetWelt.
    std::shared_ptr<Platform::RectTransform> logoImage;

    void SetEnable(bool enable);
    void OnClick();
    void ResetWelt();
    void _CheckWelt();

    void OnPointerDown(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
    void OnBeginDrag(Platform::PointerEventData& eventData) override;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void OnEndDrag(Platform::PointerEventData& eventData) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace Devops::Core
