/*
 * Reduces pointer, selection and interactable changes to one selection state. The event handlers
 * update flags and call Evaluate, which derives the state by priority and hands it to
 * DoStateTransition. The version here appends a record even when the state is unchanged; a
 * subclass can override it.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/SceneObject.h"

namespace Platform {

void Selectable::SetInteractable(bool value) {
    if (m_interactable == value)
        return;
    m_interactable = value;
    // A control that can no longer be used gives up the selection if it holds it.
    if (!value)
        if (auto system = EventSystem::Current(); system && system->CurrentSelectedGameObject() == GetSceneObject())
            system->SetSelectedGameObject(nullptr);
    Evaluate();
}

Selectable::SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (m_pointerDown)
        return SelectionState::Pressed;
    if (m_hasSelection)
        return SelectionState::Selected;
    if (m_pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    m_transitions.push_back({state, instant});
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left)
        return;
    if (IsInteractable())
        if (auto system = EventSystem::Current())
            system->SetSelectedGameObject(GetSceneObject());
    // Set even when not interactable, so a control made interactable while still held shows
    // Pressed.
    m_pointerDown = true;
    Evaluate();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left)
        return;
    m_pointerDown = false;
    Evaluate();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_pointerInside = true;
    Evaluate();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_pointerInside = false;
    Evaluate();
}

void Selectable::OnSelect(BaseEventData&) {
    m_hasSelection = true;
    Evaluate();
}

void Selectable::OnDeselect(BaseEventData&) {
    m_hasSelection = false;
    Evaluate();
}

void Selectable::OnEnable() {
    DoStateTransition(CurrentSelectionState(), true);
}

// With the flags cleared the state is Normal or Disabled; OnEnable applies it instantly.
void Selectable::OnDisable() {
    m_pointerInside = m_pointerDown = m_hasSelection = false;
}

} // namespace Platform
