// platform/ui/Slider.h
//
// Slider — a progress bar as the UI reads and writes it: a value between its minimum and maximum (0 and 1 unless
// set), clamped on every write. Headless, nothing is drawn; the value is what a test checks.
// Threads: main thread only.
#pragma once
#include <algorithm>

#include "platform/ui/UIBehaviour.h"

namespace Platform {

class Slider : public UIBehaviour {
public:
    float value() const { return m_value; }
    void SetValue(float value) { m_value = std::clamp(value, m_minValue, m_maxValue); }
    float minValue() const { return m_minValue; }
    float maxValue() const { return m_maxValue; }
    // Keeps the value inside the new range.
    void SetRange(float minValue, float maxValue) {
        m_minValue = minValue;
        m_maxValue = std::max(minValue, maxValue);
        SetValue(m_value);
    }

private:
    float m_minValue = 0;
    float m_maxValue = 1;
    float m_value = 0;
};

} // namespace Platform
