// platform/ui/CanvasUpdateRegistry.h
//
// CanvasUpdateRegistry — the canvas update of the current engine: UI elements that registered for a layout
// rebuild, and rectangles marked for one (LayoutRebuilder::MarkLayoutForRebuild), are rebuilt once per frame in
// the PostLateUpdate system kSystemName, or at once by ForceCanvasUpdate. One update runs, in order: every
// registered element's Rebuild(Prelayout); Rebuild(Layout); the layout of every marked rectangle
// (LayoutRebuilder::ForceRebuildLayoutImmediate); Rebuild(PostLayout); LayoutComplete; then both queues are empty.
// Each element is queued once however often it registers; an element that is gone or destroyed is skipped; a
// throwing element is logged and the others go on. While the layout is being rebuilt (IsRebuildingLayout),
// registering is refused and ForceCanvasUpdate does nothing, so an element cannot re-enter the pass.
// The state belongs to the current engine and ends with it.
// Threads: main thread only.
#pragma once
#include <memory>

namespace Platform {

class RectTransform;

enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

class ICanvasElement {
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    virtual void LayoutComplete() = 0;
    virtual void GraphicUpdateComplete() = 0;
};

class CanvasUpdateRegistry {
public:
    static constexpr const char* kSystemName = "CanvasUpdate";

    // False when the layout is being rebuilt right now or there is no engine; true when queued (or already).
    static bool RegisterCanvasElementForLayoutRebuild(const std::shared_ptr<ICanvasElement>& element);
    static void UnRegisterCanvasElementForRebuild(const ICanvasElement* element);
    static bool IsRebuildingLayout();
    // Runs the update now (nothing without an engine or while one runs).
    static void ForceCanvasUpdate();
    // Number of elements waiting for the next update, for inspection.
    static int QueuedElementCount();

    // Used by LayoutRebuilder: queues `rect`'s layout for the next update.
    static void QueueLayoutRoot(const std::shared_ptr<RectTransform>& rect);
};

} // namespace Platform
