/*
 * Turns a stored pair of values into handle positions, and pointer moves back into values. Drag
 * works out a new pair and hands it to SetValues, which rounds and stores it, calls Place and then
 * notifies, so dragged and programmatic changes take the same path. Place caches the two fractions
 * that BeginDrag and Drag read, and BeginDrag must come before Drag to record the state and the
 * starting point.
 */
#include "artcode-debug/ui/MinMaxSlider.h"

#include <algorithm>
#include <cmath>

namespace ArtCode::TATools {

float MinMaxSlider::Round(float v) const {
    return wholeNumbers ? std::nearbyint(v) : v;
}

float MinMaxSlider::Fraction(float value) const {
    const float span = maxLimit - minLimit;
    // Equal limits leave no track to divide: the handle sits at its start.
    if (span == 0 || !std::isfinite(span))
        return 0;
    // std::clamp needs ordered bounds, while the limits may run backwards: from 10 to 0, value 2
    // gives (2 - 10) / -10 = 0.8.
    const float lo = std::min(minLimit, maxLimit), hi = std::max(minLimit, maxLimit);
    return (std::clamp(value, lo, hi) - minLimit) / span;
}

void MinMaxSlider::SetLimits(float min, float max) {
    minLimit = Round(min);
    maxLimit = Round(max);
}

void MinMaxSlider::SetValues(float min, float max, float newMinLimit, float newMaxLimit, bool notify) {
    m_minValue = Round(min);
    m_maxValue = Round(max);
    // The limits must be stored before Place, which divides by their span.
    SetLimits(newMinLimit, newMaxLimit);
    Place();
    if (notify)
        onValueChanged.Invoke(m_minValue, m_maxValue);
}

void MinMaxSlider::Place() {
    m_minFraction = Fraction(m_minValue);
    m_maxFraction = Fraction(m_maxValue);
    if (!sliderBounds)
        return;
    const float width = sliderBounds->GetSize().x;
    if (minHandle)
        minHandle->SetAnchoredPosition({m_minFraction * width, minHandle->GetAnchoredPosition().y});
    if (maxHandle)
        maxHandle->SetAnchoredPosition({m_maxFraction * width, maxHandle->GetAnchoredPosition().y});
    if (middleGraphic) {
        middleGraphic->SetAnchoredPosition({m_minFraction * width, middleGraphic->GetAnchoredPosition().y});
        middleGraphic->SetSize({(m_maxFraction - m_minFraction) * width, middleGraphic->GetSize().y});
    }
}

void MinMaxSlider::BeginDrag(DragState state, float pointerFraction) {
    m_dragState = state;
    m_dragStart = std::clamp(pointerFraction, 0.0f, 1.0f);
    m_startMin = m_minFraction;
    m_startMax = m_maxFraction;
}

void MinMaxSlider::Drag(float pointerFraction) {
    const float f = std::clamp(pointerFraction, 0.0f, 1.0f);
    const float span = maxLimit - minLimit;
    auto value = [&](float fraction) { return minLimit + span * fraction; };
    float min = m_minValue, max = m_maxValue;
    switch (m_dragState) {
    case DragState::Min:
        // The other handle's fraction is the stop, so the two can meet but not cross.
        min = value(std::min(f, m_maxFraction));
        break;
    case DragState::Max:
        max = value(std::max(f, m_minFraction));
        break;
    case DragState::Both: {
        // Limiting the travel, not each end, keeps the pair's width: a pair at 0.2 and 0.6 can
        // travel from -0.2 to 0.4.
        const float travel = std::clamp(f - m_dragStart, -m_startMin, 1 - m_startMax);
        min = value(m_startMin + travel);
        max = value(m_startMax + travel);
        break;
    }
    }
    SetValues(min, max, minLimit, maxLimit, true);
}

} // namespace ArtCode::TATools
