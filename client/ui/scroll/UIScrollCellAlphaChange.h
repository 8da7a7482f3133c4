// client/ui/scroll/UIScrollCellAlphaChange.h
//
// UIScrollCellAlphaChange — fades a list item by where it sits in the enclosing engine scroll view: opaque at
// the view's top (or right) edge, transparent at its bottom (or left) edge. On its first frame it takes the
// scroll view found on its object or an ancestor, moves that rectangle's pivot to the top (or right) edge so local
// coordinates run from 0 into negative values, and takes (or adds) the canvas group of its own object. Each frame
// the item's screen point (through the canvas root's UI camera) sets the alpha while it lies inside the view; an
// item outside keeps the alpha it had. Without a scroll view the alpha never changes.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {
class CanvasGroup;
class RectTransform;
} // namespace Platform

namespace Vorex::Client::UI {

class UIScrollCellAlphaChange : public Platform::Behaviour {
public:
    enum class Direction { Vertical = 0, Horizontal = 1 };

    Direction direction = Direction::Vertical;
    std::shared_ptr<Platform::CanvasGroup> canvasGroup;

    float Alpha() const { return alhpa; }

    void Start() override;
    void Update() override;

private:
    std::shared_ptr<Platform::RectTransform> rectTransformScroll;
    Platform::Vector2 screenPos;
    Platform::Vector2 localPos;
    float alhpa = 1;
};

} // namespace Vorex::Client::UI
