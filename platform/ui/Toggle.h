// platform/ui/Toggle.h
//
// Toggle — the engine's on/off control: a click on an interactable toggle flips it; every change of the value
// raises onValueChanged with the new value (setting the same value raises nothing).
// TextMeshDropdown — the engine's advanced-text dropdown as the UI code reads it: its options list is open
// (expanded) between Show and Hide.
// Threads: main thread only.
#pragma once
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace Platform {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool IsOn() const { return m_isOn; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { m_isOn = value; }
    UIEvent<bool> onValueChanged;

    void OnPointerClick(PointerEventData& eventData) override;

private:
    bool m_isOn = false;
};

class TextMeshDropdown : public Selectable, public IPointerClickHandler {
public:
    bool IsExpanded() const { return m_expanded; }
    void Show() { m_expanded = true; }
    void Hide() { m_expanded = false; }
    // A click opens the list (the list's own items close it again through Hide).
    void OnPointerClick(PointerEventData& eventData) override;

private:
    bool m_expanded = false;
};

} // namespace Platform
