/*
 * Keeps visuals and callbacks in step with engine controls on the same object. The toggle part is
 * driven by events, through a listener added in Awake and removed in OnDestroy; the dropdown part
 * polls in Update and compares with the last state it stored.
 */
#include "client/ui/controls/UIToggleTransition.h"

#include "platform/engine/Animation.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Toggle.h"

namespace Vorex::Client::UI {

void UIToggleTransition::Awake() {
    auto owner = GetSceneObject();
    if (!owner)
        return;
    animator = owner->GetComponent<Platform::Animator>();
    toggle = owner->GetComponent<Platform::Toggle>();
    if (toggle) {
        // The listener holds a weak pointer, so it does not keep this component alive, and a call
        // that comes too late does nothing.
        std::weak_ptr<UIToggleTransition> self = std::static_pointer_cast<UIToggleTransition>(shared_from_this());
        m_listener = toggle->onValueChanged.AddListener([self](bool value) {
            if (auto s = self.lock())
                s->OnValueChanged(value);
        });
    }
}

void UIToggleTransition::OnEnable() {
    if (toggle)
        OnValueChanged(toggle->IsOn());
}

void UIToggleTransition::OnDestroy() {
    if (toggle)
        toggle->onValueChanged.RemoveListener(m_listener);
}

void UIToggleTransition::OnValueChanged(bool value) {
    if (animator)
        animator->Play(value ? selectedTrigger : unselectedTrigger);
    if (selectedObj)
        selectedObj->SetActive(value);
}

std::shared_ptr<Platform::TextMeshDropdown> DropdownExpandListener::Dropdown() {
    if (!_dropdown) {
        auto owner = GetSceneObject();
        _dropdown = owner ? owner->GetComponent<Platform::TextMeshDropdown>() : nullptr;
    }
    return _dropdown;
}

void DropdownExpandListener::Awake() {
    // Starting from the current state keeps an already open dropdown from being reported as a
    // change.
    if (auto dropdown = Dropdown())
        expanded = dropdown->IsExpanded();
}

void DropdownExpandListener::Update() {
    auto dropdown = Dropdown();
    if (!dropdown || dropdown->IsExpanded() == expanded)
        return;
    // Stored before the callback runs, so a callback that reads expanded sees the new state; it is
    // tracked even with no callback set.
    expanded = dropdown->IsExpanded();
    if (OnDropdownExpanded)
        OnDropdownExpanded(expanded);
}

} // namespace Vorex::Client::UI
