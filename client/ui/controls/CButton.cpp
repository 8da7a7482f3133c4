/*
 * Clicks and submits both end in Press, which tests the shared gate and the button's own state
 * before raising the event. A pointer press schedules the long press by name; release and exit
 * cancel that schedule and end a long press already begun, with isBeginLongPress pairing the two.
 * Widget setters search on first need and keep what they find in the fields that the copy
 * constructor and RemapReferences carry over. The smaller classes below play press clips or resend
 * a pointer event to an object behind.
 */
#include "client/ui/controls/CButton.h"

#include "client/uikit/TransformExtension.h"
#include "client/uikit/UStaticFuncs.h"
#include "client/ui/panels/UICanvasRoot.h"
#include "client/ui/panels/UIFacade.h"
#include "platform/async/Invoke.h"
#include "platform/async/Routine.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/process/ProcessReset.h"
#include "platform/ui/Graphic.h"

namespace Tarsel::UI {
namespace {

// Initialising this constant is what makes the registration at load time. The reset drops both
// shared callbacks, so nothing they captured outlives it.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientUI, "CButton", [] {
        CButton::globalClickEnabled = nullptr;
        CButton::globalClickMaidian = nullptr;
    });

// An unset callback counts as open, so buttons work before one is installed. It is asked again on
// each call, so a change takes effect at the next press.
bool GateOpen() {
    return !CButton::globalClickEnabled || CButton::globalClickEnabled();
}

// The component T of the descendant named `name`, or null.
template <class T>
std::shared_ptr<T> ChildComponent(const std::shared_ptr<Platform::Transform>& root, const char* name) {
    auto child = Vorex::Shell::UStaticFuncs::FindChild(root, name);
    auto owner = child ? child->GetSceneObject() : nullptr;
    return owner ? owner->GetComponent<T>() : nullptr;
}

// Waits the selectable's fade duration in unscaled frame time, then shows the current state again.
Platform::Routine FinishSubmit(float fadeDuration, std::function<void()> restore) {
    // With a fade of 0.1 s and frames of 0.04 s, elapsed goes 0.04, 0.08, 0.12, so the routine
    // yields three times before restoring. A fade of 0 restores without waiting.
    float elapsed = 0;
    while (elapsed < fadeDuration) {
        elapsed += Platform::Time::UnscaledDeltaTime();
        co_yield nullptr;
    }
    restore();
}

} // namespace

// The list is written by hand, so a new authored field must be added here or copies lose it.
// mdName is left out because a copy has its own place in the hierarchy and must build its own
// path. The references still point at the source's widgets until RemapReferences runs.
CButton::CButton(const CButton& other)
    : Platform::Selectable(other), Platform::IPointerClickHandler(other), Platform::ISubmitHandler(other),
      cueName(other.cueName), cueSheet(other.cueSheet), longPressInterval(other.longPressInterval),
      _animation(other._animation), _animator(other._animator), pointerDown(other.pointerDown),
      pointerUp(other.pointerUp), _facade(other._facade), _text(other._text), imageSkin(other.imageSkin),
      imageCost(other.imageCost), textCost(other.textCost), m_playAnim(other.m_playAnim) {}

// Each object reference the copy constructor takes needs its line here, or a copy would go on
// driving the original's widgets. The weak facade is locked for the mapping and stored weak again.
void CButton::RemapReferences(const Platform::ObjectRemap& remap) {
    _animation = remap.Map(_animation);
    _animator = remap.Map(_animator);
    _facade = remap.Map(_facade.lock());
    _text = remap.Map(_text);
    imageSkin = remap.Map(imageSkin);
    imageCost = remap.Map(imageCost);
    textCost = remap.Map(textCost);
}

void CButton::Awake() {
    if (GetTransition() != Transition::None)
        SetTransition(Transition::None);
    // An authored reference wins; only an empty one is filled from this object's own components.
    if (!_animation)
        _animation = GetComponent<Platform::Animation>();
    if (!_animator)
        _animator = GetComponent<Platform::Animator>();
}

std::shared_ptr<Vorex::Client::UI::UIFacade> CButton::facade() {
    // The flag limits the component search to one attempt, even when it finds nothing. A facade
    // that has since expired is not looked up again, and the result is then null.
    if (!_facade.lock() && !m_facadeLooked) {
        m_facadeLooked = true;
        _facade = GetComponent<Vorex::Client::UI::UIFacade>();
    }
    return _facade.lock();
}

void CButton::SetFacade(std::shared_ptr<Vorex::Client::UI::UIFacade> value) {
    _facade = std::move(value);
    // Marks the search as done, so setting null means "no facade" and does not start a lookup.
    m_facadeLooked = true;
}

std::shared_ptr<Platform::Text> CButton::text() {
    if (Platform::IsAlive(_text))
        return _text;
    // A facade's answer replaces the cached label even when it is null, which lets the child
    // search run. A search that finds nothing is repeated at the next call.
    if (auto f = facade())
        _text = f->GetReferenceComponentByType<Platform::Text>("text");
    if (!_text)
        _text = ChildComponent<Platform::Text>(GetTransform(), "Text");
    return _text;
}

void CButton::SetText(const std::string& label) {
    if (auto t = text())
        t->SetText(label);
}

void CButton::SetImage(std::shared_ptr<Platform::Sprite> sprite) {
    // Tries the facade, then a child, then the button's own object. The flag makes this a single
    // attempt: after a miss, later calls do nothing unless imageSkin is assigned from outside.
    if (!imageSkin && !m_imageSkinLooked) {
        m_imageSkinLooked = true;
        if (auto f = facade())
            imageSkin = f->GetReferenceComponentByType<Platform::Image>("Image");
        if (!imageSkin)
            imageSkin = ChildComponent<Platform::Image>(GetTransform(), "Image");
        if (!imageSkin)
            imageSkin = GetComponent<Platform::Image>();
    }
    if (Platform::IsAlive(imageSkin))
        imageSkin->SetSprite(std::move(sprite));
}

std::shared_ptr<Platform::Image> CButton::FindImageCost() {
    // The assignment inside the condition keeps the first name that yields an image. No flag is
    // kept here, so a miss searches again at the next call, while a found image that has since
    // died gives null without a new search.
    if (!imageCost)
        if (auto f = facade())
            for (const char* name : {"ImageCost", "imageCost", "icon"})
                if ((imageCost = f->GetReferenceComponentByType<Platform::Image>(name)))
                    break;
    if (!imageCost)
        imageCost = ChildComponent<Platform::Image>(GetTransform(), "ImageCost");
    return Platform::IsAlive(imageCost) ? imageCost : nullptr;
}

void CButton::SetImageCost(std::shared_ptr<Platform::Sprite> sprite) {
    if (auto image = FindImageCost())
        image->SetSprite(std::move(sprite));
}

// Switches the image's whole scene object, so its children go with it.
void CButton::SetImageCostActive(bool isActive) {
    if (auto image = FindImageCost())
        if (auto owner = image->GetSceneObject())
            owner->SetActive(isActive);
}

void CButton::SetTextCost(const std::string& label) {
    if (!textCost)
        if (auto f = facade())
            for (const char* name : {"TextCost", "textCost"})
                if ((textCost = f->GetReferenceComponentByType<Platform::Text>(name)))
                    break;
    if (!textCost)
        textCost = ChildComponent<Platform::Text>(GetTransform(), "TextCost");
    if (Platform::IsAlive(textCost))
        textCost->SetText(label);
}

// The report goes out before the listeners run, and a press refused by either test is neither
// reported nor raised. Direct callers pass the same tests as pointer clicks.
void CButton::Press() {
    if (!GateOpen())
        return;
    if (!IsActive() || !IsInteractable())
        return;
    Platform::Profiler::AddMarker(kProfilerMarker, GetSceneObject().get());
    DoMaidian(kClickPrefix);
    m_OnClick.Invoke();
}

void CButton::Play(const std::string& anim) {
    // The Animation component takes precedence, and the animator is used only when there is none,
    // so one call never starts both.
    if (_animation) {
        _animation->Play(anim); // plays only a clip the animation holds
        return;
    }
    if (_animator)
        _animator->Play(anim);
}

void CButton::DoMaidian(const std::string& prefix) {
    if (!globalClickMaidian)
        return;
    // The path is built at the first report and then kept, so moving the button later does not
    // change its reported name. A name set beforehand is used as it stands.
    if (mdName.empty()) {
        auto root = Vorex::Client::UI::UICanvasRoot::Instance();
        mdName = Vorex::Shell::TransformExtension::GetChildOnlyName(root ? root->GetTransform() : nullptr,
                                                                    GetTransform(), "");
    }
    globalClickMaidian(prefix + mdName);
}

void CButton::OnPointerClick(Platform::PointerEventData& eventData) {
    if (eventData.button != Platform::InputButton::Left)
        return;
    Press();
}

void CButton::OnSubmit(Platform::BaseEventData&) {
    Press();
    // Listeners run by Press may have disabled or hidden the button, so its state is tested again
    // before the pressed look is shown.
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(SelectionState::Pressed, false);
    // The selection state is read when the fade ends, not now, so the button returns to whatever
    // state it has by then.
    Platform::StartRoutine(
        *this, FinishSubmit(Colors().fadeDuration, [this] { DoStateTransition(CurrentSelectionState(), false); }));
}

void CButton::OnPointerDown(Platform::PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (m_playAnim) {
        // Remembers that the press clip was started, so the release clip follows even if
        // SetPlayAnim(false) is called in between.
        isDown = true;
        Play(pointerDown);
    }
    if (!GateOpen())
        return;
    if (actionPointerDown) {
        DoMaidian(kPointerDownPrefix);
        actionPointerDown();
    }
    Platform::Invoker::Invoke(*this, kBeginLongPressMethod, longPressInterval, [this] { OnBeginLongPress(); });
}

void CButton::OnPointerUp(Platform::PointerEventData& eventData) {
    Selectable::OnPointerUp(eventData);
    if (isDown) {
        isDown = false;
        Play(pointerUp);
    }
    if (actionPointerUp) {
        DoMaidian(kPointerUpPrefix);
        actionPointerUp();
    }
    // With the default interval of 2 s, a release at 1.2 s cancels the pending begin and raises no
    // end event; a release at 3 s finds the long press begun and ends it with false.
    Platform::Invoker::CancelInvoke(*this, kBeginLongPressMethod);
    OnEndLongPress(false);
}

// Ending the long press here clears its flag, so the later release raises no second end. isDown is
// left alone, so the release clip still waits for the pointer to go up.
void CButton::OnPointerExit(Platform::PointerEventData& eventData) {
    Selectable::OnPointerExit(eventData);
    Platform::Invoker::CancelInvoke(*this, kBeginLongPressMethod);
    OnEndLongPress(true);
}

void CButton::OnBeginLongPress() {
    isBeginLongPress = true;
    DoMaidian(kBeginLongPressPrefix);
    m_onBeginLongPress.Invoke();
}

void CButton::OnEndLongPress(bool isExit) {
    if (!isBeginLongPress)
        return;
    // The flag falls only after the listeners return, so they still see isBeginLongPress as true.
    DoMaidian(kEndLongPressPrefix);
    m_onEndLongPress.Invoke(isExit);
    isBeginLongPress = false;
}

void CButtonAnimation::Awake() {
    if (!anim)
        anim = GetComponent<Platform::Animation>();
}

void CButtonAnimation::OnPointerDown(Platform::PointerEventData&) {
    if (anim)
        anim->Play(pointerDown);
}

void CButtonAnimation::OnPointerUp(Platform::PointerEventData&) {
    if (anim)
        anim->Play(pointerUp);
}

void CButtonAnimation::RemapReferences(const Platform::ObjectRemap& remap) {
    anim = remap.Map(anim);
}

void CButtonAnimator::Awake() {
    if (!anim)
        anim = GetComponent<Platform::Animator>();
}

void CButtonAnimator::OnPointerDown(Platform::PointerEventData&) {
    if (anim)
        anim->Play(pointerDown);
}

void CButtonAnimator::OnPointerUp(Platform::PointerEventData&) {
    if (anim)
        anim->Play(pointerUp);
}

void CButtonAnimator::RemapReferences(const Platform::ObjectRemap& remap) {
    anim = remap.Map(anim);
}

// The hits are moved to a local list, so an event raised again from inside a handler can refill
// the member without disturbing this loop. Without an event system the list stays empty and
// nothing is sent.
void CButtonPass::Pass(Platform::PointerEventData& eventData, Platform::EventKind kind) {
    _raycastResults.clear();
    if (auto system = Platform::EventSystem::Current())
        system->RaycastAll(eventData, _raycastResults);
    auto self = eventData.pointerCurrentRaycast.gameObject;
    current = self;
    auto hits = std::move(_raycastResults);
    _raycastResults.clear();
    for (const auto& hit : hits) {
        // Skipping other pass-throughs keeps two of them from sending one event back and forth.
        // For hits self, another CButtonPass, panel, background, the panel gets the event and the
        // background nothing.
        if (hit.gameObject == self || hit.gameObject->GetComponent<CButtonPass>())
            continue;
        Platform::ExecuteEvents::ExecuteHierarchy(hit.gameObject, eventData, kind);
        break;
    }
    hits.clear();
    _raycastResults = std::move(hits); // the list's capacity is reused by the next event
}

void CButtonPass::OnPointerDown(Platform::PointerEventData& eventData) {
    Pass(eventData, Platform::EventKind::PointerDown);
}

void CButtonPass::OnPointerUp(Platform::PointerEventData& eventData) {
    Pass(eventData, Platform::EventKind::PointerUp);
}

void CButtonPass::OnPointerClick(Platform::PointerEventData& eventData) {
    Pass(eventData, Platform::EventKind::PointerClick);
}

} // namespace Tarsel::UI
