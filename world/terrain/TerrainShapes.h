// world/terrain/TerrainShapes.h
//
// Rectangle and Circle — the ground-plane shapes of the terrain quadtree (x is world x, y is world z) and their
// intersection tests: touching edges do not intersect, a rectangle contains its edges, a circle does not.
// IIntersect is what the far field offers. Draw records debug lines at a height.
// Threads: any (plain values).
#pragma once
#include "platform/engine/Math.h"

namespace Elvora {

class Rectangle;
class Circle;

class IIntersect {
public:
    virtual ~IIntersect() = default;
    virtual bool IntersectWith(const Rectangle& rect) const = 0;
    virtual bool IntersectWith(const Circle& circle) const = 0;
};

class Rectangle : public IIntersect {
public:
    Rectangle(Platform::Vector2 centre, float w, float h) : center(centre), wdith(w), height(h) {}
    Rectangle(Platform::Vector2 bottomLeft, Platform::Vector2 topRight)
        : Rectangle(bottomLeft.x, bottomLeft.y, topRight.x, topRight.y) {}
    Rectangle(float xMin, float yMin, float xMax, float yMax)
        : center{(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}, wdith(xMax - xMin), height(yMax - yMin) {}
    Rectangle(const Rectangle&) = default;
    Rectangle& operator=(const Rectangle&) = default;

    float XMin() const { return center.x - wdith * 0.5f; }
    float XMax() const { return center.x + wdith * 0.5f; }
    float YMin() const { return center.y - height * 0.5f; }
    float YMax() const { return center.y + height * 0.5f; }

    bool IntersectWith(const Rectangle& rect) const override;
    bool IntersectWith(const Circle& circle) const override;
    bool Contain(Platform::Vector2 point) const;
    void Resize(float ratio) {
        wdith *= ratio;
        height *= ratio;
    }
    void Draw(float y, Platform::Color colour) const;

    Platform::Vector2 center;
    float wdith;
    float height;
};

class Circle : public IIntersect {
public:
    static constexpr float PI = 3.1415927f;

    Circle(Platform::Vector2 centre, float r) : center(centre), radius(r) {}
    Circle(const Circle&) = default;
    Circle& operator=(const Circle&) = default;

    bool IntersectWith(const Rectangle& rect) const override { return rect.IntersectWith(*this); }
    bool IntersectWith(const Circle& circle) const override;
    bool Contain(Platform::Vector2 point) const;
    bool ContainCenter(const Rectangle& rect) const { return Contain(rect.center); }
    void Resize(float ratio) { radius *= ratio; }
    void Draw(int num, float y, Platform::Color colour) const;

    Platform::Vector2 center;
    float radius;
};

} // namespace Elvora
