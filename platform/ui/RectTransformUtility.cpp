/*
 * Projects a screen point along the world z axis onto a rectangle's plane and leaves the output
 * alone on failure.
 */
#include "platform/ui/RectTransformUtility.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace Platform {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Vector3& worldPoint) {
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y))
        return false;
    // The plane through the rectangle's position with its rotated forward axis as normal.
    Vector3 normal = rect.GetRotation() * Vector3{0, 0, 1};
    if (std::fabs(normal.z) < 1e-6f)
        return false;
    Vector3 origin = rect.GetPosition();
    Vector3 toOrigin{origin.x - screenPoint.x, origin.y - screenPoint.y, origin.z};
    // The line starts at z 0 with direction (0, 0, 1), so its parameter is the world z itself: an
    // unrotated rectangle at z 5 gives 5.
    float distance = (normal.x * toOrigin.x + normal.y * toOrigin.y + normal.z * toOrigin.z) / normal.z;
    worldPoint = {screenPoint.x, screenPoint.y, distance};
    return true;
}

} // namespace Platform
