// platform/ui/RectTransformUtility.h
//
// RectTransformUtility — conversions between screen points and the plane of a UI rectangle. Canvases here are
// overlays (world units are screen pixels, see EventSystem.h), so a screen point looks straight along the
// world's z axis: the world point is where that line meets the rectangle's plane.
// Threads: main thread only.
#pragma once
#include "platform/engine/Math.h"

namespace Platform {

class RectTransform;

class RectTransformUtility {
public:
    // The world point on the plane of `rect` under `screenPoint`. False, `worldPoint` untouched, when the plane
    // is edge-on to the screen or the point is not finite.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector3& worldPoint);
};

} // namespace Platform
