// client/ui/controls/CButton.h
//
// CButton — the panels' button: a selectable that raises a click, a begin-long-press (after
// longPressInterval seconds of scaled time held) and an end-long-press (true when it ended because the pointer
// left), plays press animations, reports each interaction to the analytics sink globalClickMaidian as prefix +
// its path up to the canvas root ("md_cbutton_click_Btn_Panel_UIRoot"), and finds its label, skin and cost
// widgets through the panel facade first and then by child name. globalClickEnabled, when set and answering
// false, suppresses clicks, press actions and long presses everywhere (animations and the release action still
// run). Only the click is gated by the interactable and active tests.
// CButtonAnimation and CButtonAnimator only play a press and a release animation. CButtonPass hands pointer
// presses, releases and clicks on to the first hit behind it that is not a pass-through.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace Platform {
class Image;
class Sprite;
class Text;
} // namespace Platform

namespace Vorex::Client::UI {
class UIFacade;
}

namespace Tarsel::UI {

class CButton : public Platform::Selectable, public Platform::IPointerClickHandler, public Platform::ISubmitHandler {
public:
    class ButtonClickedEvent : public Platform::UIEvent<> {};
    class ButtonBeginLongPressEvent : public Platform::UIEvent<> {};
    class ButtonEndLongPressEvent : public Platform::UIEvent<bool> {};

    static constexpr const char* kClickPrefix = "md_cbutton_click_";
    static constexpr const char* kPointerDownPrefix = "md_cbutton_pointer_down_";
    static constexpr const char* kPointerUpPrefix = "md_cbutton_pointer_up_";
    static constexpr const char* kBeginLongPressPrefix = "md_cbutton_beginlongpress_";
    static constexpr const char* kEndLongPressPrefix = "md_cbutton_endlongpress_";
    static constexpr const char* kProfilerMarker = "Button.onClick";
    static constexpr const char* kBeginLongPressMethod = "OnBeginLongPress";

    CButton() = default;
    // A copy (Instantiate) takes the authored fields; events, callbacks and run-time state start empty.
    CButton(const CButton& other);

    std::string cueName = "sfx_com_btn";
    std::string cueSheet = "sfx_com";
    float longPressInterval = 2.0f;
    bool isBeginLongPress = false;
    std::shared_ptr<Platform::Animation> _animation;
    std::shared_ptr<Platform::Animator> _animator;
    std::string pointerDown = "ani_btn_pointer_down";
    std::string pointerUp = "ani_btn_pointer_up";
    // Weak: the facade lists the button in its turn, and the two must not keep each other alive.
    std::weak_ptr<Vorex::Client::UI::UIFacade> _facade;
    ButtonClickedEvent m_OnClick;
    ButtonBeginLongPressEvent m_onBeginLongPress;
    ButtonEndLongPressEvent m_onEndLongPress;
    std::function<void()> actionPointerDown;
    std::function<void()> actionPointerUp;
    std::shared_ptr<Platform::Text> _text;
    std::shared_ptr<Platform::Image> imageSkin;
    std::shared_ptr<Platform::Image> imageCost;
    std::shared_ptr<Platform::Text> textCost;
    bool isDown = false;
    std::string mdName;

    // Shared by all buttons; set by the game code.
    static inline std::function<bool()> globalClickEnabled;
    static inline std::function<void(const std::string&)> globalClickMaidian;

    ButtonClickedEvent& onClick() { return m_OnClick; }
    void SetOnClick(ButtonClickedEvent event) { m_OnClick = std::move(event); }
    ButtonBeginLongPressEvent& onBeginLongPress() { return m_onBeginLongPress; }
    void SetOnBeginLongPress(ButtonBeginLongPressEvent event) { m_onBeginLongPress = std::move(event); }
    ButtonEndLongPressEvent& onEndLongPress() { return m_onEndLongPress; }
    void SetOnEndLongPress(ButtonEndLongPressEvent event) { m_onEndLongPress = std::move(event); }
    bool playAnim() const { return m_playAnim; }
    void SetPlayAnim(bool value) { m_playAnim = value; }
    std::shared_ptr<Vorex::Client::UI::UIFacade> facade();
    void SetFacade(std::shared_ptr<Vorex::Client::UI::UIFacade> value);
    std::shared_ptr<Platform::Text> text();

    void SetText(const std::string& label);
    void SetImage(std::shared_ptr<Platform::Sprite> sprite);
    void SetImageCost(std::shared_ptr<Platform::Sprite> sprite);
    void SetImageCostActive(bool isActive);
    void SetTextCost(const std::string& label);
    void Press();
    void Play(const std::string& anim);
    std::shared_ptr<Platform::Animation> GetAnimation() const { return _animation; }
    void DoMaidian(const std::string& prefix);
    // The delayed begin of a long press (by name kBeginLongPressMethod); the end, with whether the pointer left.
    void OnBeginLongPress();
    void OnEndLongPress(bool isExit);

    void Awake() override;
    void OnPointerDown(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
    void OnPointerExit(Platform::PointerEventData& eventData) override;
    void OnPointerClick(Platform::PointerEventData& eventData) override;
    void OnSubmit(Platform::BaseEventData& eventData) override;
    void RemapReferences(const Platform::ObjectRemap& remap) override;

private:
    std::shared_ptr<Platform::Image> FindImageCost();

    bool m_playAnim = true;
    bool m_facadeLooked = false;
    bool m_imageSkinLooked = false;
};

class CButtonAnimation : public Platform::Selectable {
public:
    std::shared_ptr<Platform::Animation> anim;
    std::string pointerDown = "button_pointer_down";
    std::string pointerUp = "button_pointer_up";

    void Awake() override;
    void OnPointerDown(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

class CButtonAnimator : public Platform::Behaviour,
                        public Platform::IPointerDownHandler,
                        public Platform::IPointerUpHandler {
public:
    std::shared_ptr<Platform::Animator> anim;
    std::string pointerDown = "pointer_down";
    std::string pointerUp = "pointer_up";

    void Awake() override;
    void OnPointerDown(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

class CButtonPass : public Platform::Behaviour,
                    public Platform::IPointerDownHandler,
                    public Platform::IPointerUpHandler,
                    public Platform::IPointerClickHandler {
public:
    CButtonPass() = default;
    CButtonPass(const CButtonPass& other) : Platform::Behaviour(other) {}

    // Reused between events and emptied after each (its hits would otherwise keep this object alive).
    std::vector<Platform::RaycastResult> _raycastResults;
    // Weak: it is usually this component's own object.
    std::weak_ptr<Platform::SceneObject> current;

    void OnPointerDown(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
    void OnPointerClick(Platform::PointerEventData& eventData) override;

private:
    void Pass(Platform::PointerEventData& eventData, Platform::EventKind kind);
};

} // namespace Tarsel::UI
