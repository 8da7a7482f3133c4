/*
 * Flips a toggle or opens a dropdown on a left click, while the control is active and
 * interactable.
 */
#include "platform/ui/Toggle.h"

namespace Platform {

void Toggle::SetIsOn(bool value) {
    if (value == m_isOn)
        return;
    // Stored before the event, so listeners reading IsOn() see the new value.
    m_isOn = value;
    onValueChanged.Invoke(value);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left && IsActive() && IsInteractable())
        SetIsOn(!m_isOn);
}

void TextMeshDropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left && IsActive() && IsInteractable())
        Show();
}

} // namespace Platform
