// platform/ui/Layout.h
//
// The automatic layout's roles and helpers:
// - ILayoutElement: a component that reports its minimum, preferred and flexible sizes (-1 = no opinion) after
//   its layout inputs were calculated.
// - ILayoutController: a component that sets rectangles in the layout pass, horizontally first, then
//   vertically. ILayoutSelfController: one that sizes its own rectangle (a content size fitter); on one object
//   it runs before the other controllers, so they lay children out in the final size.
// - LayoutRebuilder: MarkLayoutForRebuild queues a rectangle's layout for the canvas update
//   (platform/ui/CanvasUpdateRegistry.h); ForceRebuildLayoutImmediate lays it out at once: the layout inputs of
//   every active layout element below and at the rectangle (children before parents, horizontal then vertical
//   inputs), then every active controller's SetLayoutHorizontal (parents before children, self controllers first),
//   then SetLayoutVertical.
// - DrivenTransformProperties and DrivenRectTransformTracker: the properties of rectangles that a component
//   controls. Add records the driver and the properties on the rectangle (RectTransform::DrivenProperties);
//   Clear releases every rectangle the tracker drove.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

class Object;
class RectTransform;

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    virtual int layoutPriority() const = 0;
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

class ILayoutSelfController : public ILayoutController {};

class LayoutRebuilder {
public:
    // Null `rect` is ignored.
    static void MarkLayoutForRebuild(const std::shared_ptr<RectTransform>& rect);
    static void ForceRebuildLayoutImmediate(const std::shared_ptr<RectTransform>& rect);
};

enum class DrivenTransformProperties : std::uint32_t {
    None = 0,
    AnchoredPositionX = 1u << 1,
    AnchoredPositionY = 1u << 2,
    AnchorMinX = 1u << 8,
    AnchorMinY = 1u << 9,
    AnchorMaxX = 1u << 10,
    AnchorMaxY = 1u << 11,
    SizeDeltaX = 1u << 12,
    SizeDeltaY = 1u << 13,
    AnchoredPosition = AnchoredPositionX | AnchoredPositionY,
    AnchorMin = AnchorMinX | AnchorMinY,
    AnchorMax = AnchorMaxX | AnchorMaxY,
    Anchors = AnchorMin | AnchorMax,
    SizeDelta = SizeDeltaX | SizeDeltaY,
};

constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr DrivenTransformProperties operator&(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

class DrivenRectTransformTracker {
public:
    DrivenRectTransformTracker() = default;
    // A copied component drives nothing yet.
    DrivenRectTransformTracker(const DrivenRectTransformTracker&) {}
    DrivenRectTransformTracker& operator=(const DrivenRectTransformTracker&) { return *this; }

    // Null `rect` is ignored.
    void Add(const Object* driver, const std::shared_ptr<RectTransform>& rect, DrivenTransformProperties properties);
    void Clear();
    std::size_t Count() const { return m_driven.size(); }

private:
    std::vector<std::weak_ptr<RectTransform>> m_driven;
};

} // namespace Platform
