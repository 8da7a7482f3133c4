// artcode-debug/ui/MinMaxSlider.h
//
// MinMaxSlider — a two-handle range control. SetLimits stores the limits (rounded to whole numbers, ties to even,
// with wholeNumbers); SetValues stores the pair (rounded likewise, never clamped) and the limits, places each handle
// at (value - minLimit) / (maxLimit - minLimit) of the track with the value clamped into the limits for the placement
// only, and raises onValueChanged(min, max) when asked. Equal limits leave no track to divide: both handles sit at
// its start. Drags take the pointer's fraction of the track: Min moves the minimum, Max the maximum, Both the pair
// by the pointer's travel; each move raises onValueChanged. Headless the track is the fraction 0..1; the handles'
// rects, when set, are anchored at their fractions of sliderBounds' width.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/CallbackList.h"
#include "platform/ui/RectTransform.h"

namespace ArtCode::TATools {

struct MinMaxValues {
    float minValue = 0;
    float maxValue = 0;
    float minLimit = 0;
    float maxLimit = 0;
};

class MinMaxSlider : public Platform::Behaviour {
public:
    enum class DragState : int { Both = 0, Min = 1, Max = 2 };
    static constexpr float FLOAT_TOL = 0.01f;

    std::shared_ptr<Platform::RectTransform> sliderBounds, minHandle, maxHandle, middleGraphic;
    float minLimit = 0;
    float maxLimit = 1;
    bool wholeNumbers = false;
    bool passDragEvents = false;
    Platform::CallbackList<float, float> onValueChanged;

    void SetLimits(float min, float max);
    void SetValues(float min, float max, float newMinLimit, float newMaxLimit, bool notify = true);
    void SetValues(float min, float max, bool notify = true) { SetValues(min, max, minLimit, maxLimit, notify); }
    MinMaxValues Values() const { return {m_minValue, m_maxValue, minLimit, maxLimit}; }
    // Where the handles sit, 0..1 of the track.
    float MinHandleFraction() const { return m_minFraction; }
    float MaxHandleFraction() const { return m_maxFraction; }

    void BeginDrag(DragState state, float pointerFraction);
    void Drag(float pointerFraction);

private:
    float Round(float v) const;
    float Fraction(float value) const;
    void Place();

    float m_minValue = 0;
    float m_maxValue = 1;
    float m_minFraction = 0;
    float m_maxFraction = 1;
    DragState m_dragState = DragState::Both;
    float m_dragStart = 0;
    float m_startMin = 0;
    float m_startMax = 1;
};

} // namespace ArtCode::TATools
