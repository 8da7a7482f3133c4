// devops/core/RectTransformEx.h
//
// RectTransformEx — the anchoring helpers of the devops overlay's draggable windows: which screen side or corner a
// rectangle's anchor names, how far it sits from that side, and re-anchoring a rectangle to a new point of its
// parent (normalised parent coordinates) with the size kept.
// Threads: main thread (UI objects).
#pragma once
#include <cstdint>

#include "platform/engine/Math.h"

namespace Platform {
class RectTransform;
}

namespace Devops::Core {

enum class eAnchorType : std::int32_t {
    Top = 0,
    RightTop = 1,
    Right = 2,
    RightBottom = 3,
    Bottom = 4,
    LeftBottom = 5,
    Left = 6,
    LeftTop = 7,
    Center = 8,
    Unknow = 9,
};

class RectTransformEx {
public:
    // Unknow for a stretched rectangle (anchorMin differs from anchorMax) or an anchor off the sides and centre.
    static eAnchorType GetAnchorType(const Platform::RectTransform& rect);
    // True on a left or right anchor, `distance` the absolute anchored x; false with distance 0 otherwise.
    static bool IsNearSide_horizontal(const Platform::RectTransform& rect, float& distance, eAnchorType& anchorType);
    // True on a top or bottom anchor, `distance` the absolute anchored y; false with distance 0 otherwise.
    static bool IsNearSide_vertical(const Platform::RectTransform& rect, float& distance, eAnchorType& anchorType);
    // Moves both anchors to `anchorCenter`, keeping the size; the anchored position moves by the anchor's shift
    // over the parent's rectangle.
    static void ResetAnchor(Platform::RectTransform& rect, Platform::Vector2 anchorCenter);
    static void ResetAnchor(Platform::RectTransform& rect, float x, float y) { ResetAnchor(rect, {x, y}); }
};

} // namespace Devops::Core
