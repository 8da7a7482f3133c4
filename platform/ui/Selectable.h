// platform/ui/Selectable.h
//
// Selectable — the engine's base of interactive controls (buttons, toggles, sliders): the interactable switch,
// the transition kind with its colour block (fade duration), and the selection state that pointer and
// selection events drive. Visual transitions are recorded (Transitions()) instead of drawn.
// The state: Disabled when not interactable, else Pressed while the primary pointer is down on it, else
// Selected while selected, else Highlighted while the pointer is inside, else Normal.
// Threads: main thread only.
#pragma once
#include <vector>

#include "platform/ui/EventSystem.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
    struct ColorBlock {
        Color normalColor = Color::White();
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        float fadeDuration = 0.1f;
    };
    // One recorded visual change.
    struct TransitionRecord {
        SelectionState state;
        bool instant;
    };

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool value);
    virtual bool IsInteractable() const { return m_interactable; }
    Transition GetTransition() const { return m_transition; }
    void SetTransition(Transition transition) { m_transition = transition; }
    const ColorBlock& Colors() const { return m_colors; }
    void SetColors(ColorBlock colors) { m_colors = colors; }

    SelectionState CurrentSelectionState() const;
    const std::vector<TransitionRecord>& Transitions() const { return m_transitions; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Applies the look of `state` (recorded here).
    virtual void DoStateTransition(SelectionState state, bool instant);

private:
    void Evaluate() { DoStateTransition(CurrentSelectionState(), false); }

    bool m_interactable = true;
    Transition m_transition = Transition::ColorTint;
    ColorBlock m_colors;
    bool m_pointerInside = false;
    bool m_pointerDown = false;
    bool m_hasSelection = false;
    std::vector<TransitionRecord> m_transitions;
};

} // namespace Platform
