/*
 * Keeps a scrollbar's value and handle size within 0..1.
 */
#include "platform/ui/Scrollbar.h"

#include "platform/engine/Math.h"

namespace Platform {

void Scrollbar::SetValue(float value) {
    const float clamped = Mathf::Clamp01(value);
    // Compared after clamping, so setting 1.5 on a value of 1 raises no event.
    if (clamped == m_value)
        return;
    m_value = clamped;
    m_onValueChanged.Invoke(m_value);
}

void Scrollbar::SetValueWithoutNotify(float value) {
    m_value = Mathf::Clamp01(value);
}

void Scrollbar::SetSize(float size) {
    m_size = Mathf::Clamp01(size);
}

} // namespace Platform
