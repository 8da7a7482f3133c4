/*
 * Tests ground-plane rectangles and circles for overlap and containment, and draws their outlines
 * as line segments. The tests work from centres and full extents and compare squared distances, so
 * none needs a square root.
 */
#include "world/terrain/TerrainShapes.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DebugLines.h"

namespace Elvora {

bool Rectangle::IntersectWith(const Rectangle& rect) const {
    // Doubling the centre distance avoids halving both widths: widths 4 and 2 with centres 3 apart
    // give 6 < 6, so touching is no overlap.
    return 2 * std::fabs(center.x - rect.center.x) < wdith + rect.wdith &&
           2 * std::fabs(center.y - rect.center.y) < height + rect.height;
}

bool Rectangle::IntersectWith(const Circle& circle) const {
    // Distance past the rectangle's side, zero when the centre lies within its span: width 10 and
    // a centre 8 away give 3.
    const float dx = std::max(std::fabs(circle.center.x - center.x) - wdith * 0.5f, 0.0f);
    const float dy = std::max(std::fabs(circle.center.y - center.y) - height * 0.5f, 0.0f);
    return dx * dx + dy * dy < circle.radius * circle.radius;
}

bool Rectangle::Contain(Platform::Vector2 point) const {
    return point.x >= XMin() && point.x <= XMax() && point.y >= YMin() && point.y <= YMax();
}

void Rectangle::Draw(float y, Platform::Color colour) const {
    const Platform::Vector3 a{XMin(), y, YMin()}, b{XMax(), y, YMin()}, c{XMax(), y, YMax()}, d{XMin(), y, YMax()};
    Platform::Debug::DrawLine(a, b, colour);
    Platform::Debug::DrawLine(b, c, colour);
    Platform::Debug::DrawLine(c, d, colour);
    Platform::Debug::DrawLine(d, a, colour);
}

bool Circle::IntersectWith(const Circle& circle) const {
    const float dx = center.x - circle.center.x, dy = center.y - circle.center.y, r = radius + circle.radius;
    return dx * dx + dy * dy < r * r;
}

// The strict comparison means a circle of radius 0 contains no point, not even its centre.
bool Circle::Contain(Platform::Vector2 point) const {
    const float dx = point.x - center.x, dy = point.y - center.y;
    return dx * dx + dy * dy < radius * radius;
}

// A num of zero or less skips the loop, so the division by num is never reached.
void Circle::Draw(int num, float y, Platform::Color colour) const {
    for (int i = 0; i < num; ++i) {
        const float a0 = 2 * PI * static_cast<float>(i) / static_cast<float>(num);
        const float a1 = 2 * PI * static_cast<float>(i + 1) / static_cast<float>(num);
        Platform::Debug::DrawLine({center.x + radius * std::cos(a0), y, center.y + radius * std::sin(a0)},
                                  {center.x + radius * std::cos(a1), y, center.y + radius * std::sin(a1)}, colour);
    }
}

} // namespace Elvora
