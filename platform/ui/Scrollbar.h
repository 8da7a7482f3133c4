// platform/ui/Scrollbar.h
//
// Scrollbar — the engine's scrollbar control: a value and a handle size, each kept in 0..1, and an event that
// receives the new value whenever SetValue changes it (SetValueWithoutNotify does not raise it).
// Threads: main thread only.
#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace Platform {

class Scrollbar : public Selectable {
public:
    using ScrollEvent = UIEvent<float>;

    float Value() const { return m_value; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float Size() const { return m_size; }
    void SetSize(float size);
    ScrollEvent& onValueChanged() { return m_onValueChanged; }

private:
    float m_value = 0;
    float m_size = 0.2f;
    ScrollEvent m_onValueChanged;
};

} // namespace Platform
