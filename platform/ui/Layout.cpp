/*
 * Runs a layout as four walks over a rectangle tree: horizontal inputs, horizontal placement,
 * vertical inputs, vertical placement. Input walks go from the leaves up and placement walks from
 * the root down; at a rectangle the work goes to the active behaviours of its object that
 * implement the wanted interface. Separately, the tracker remembers the rectangles a component
 * drives so that they can be released together.
 */
#include "platform/ui/Layout.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/RectTransform.h"

namespace Platform {
namespace {

// Active, enabled behaviours of `rect`'s object that play role T.
template <class T, class F> void ForEachRole(const RectTransform& rect, F&& fn) {
    auto owner = rect.GetSceneObject();
    if (!owner || !owner->ActiveInHierarchy())
        return;
    auto components = owner->GetAllComponents(); // a role may add or remove components
    for (auto& c : components) {
        auto behaviour = std::dynamic_pointer_cast<Behaviour>(c);
        if (!behaviour || !behaviour->IsActiveAndEnabled())
            continue;
        // The role interfaces do not derive from a component class, so a run-time cast on the
        // object itself finds the role.
        if (auto* role = dynamic_cast<T*>(c.get()))
            fn(*role);
    }
}

// Self controllers size their own rectangle first; the others then lay out inside the final size.
template <class F> void ForEachController(const RectTransform& rect, F&& fn) {
    ForEachRole<ILayoutSelfController>(rect, fn);
    ForEachRole<ILayoutController>(rect, [&](ILayoutController& c) {
        // A self controller is also an ILayoutController, so without this test it would run twice.
        if (!dynamic_cast<ILayoutSelfController*>(&c))
            fn(c);
    });
}

// A child that is not a RectTransform is skipped together with its whole subtree.
template <class F> void ChildrenFirst(const std::shared_ptr<RectTransform>& rect, F&& fn) {
    for (int i = 0; i < rect->ChildCount(); ++i)
        if (auto child = std::dynamic_pointer_cast<RectTransform>(rect->GetChild(i)))
            ChildrenFirst(child, fn);
    fn(*rect);
}

template <class F> void ParentsFirst(const std::shared_ptr<RectTransform>& rect, F&& fn) {
    fn(*rect);
    for (int i = 0; i < rect->ChildCount(); ++i)
        if (auto child = std::dynamic_pointer_cast<RectTransform>(rect->GetChild(i)))
            ParentsFirst(child, fn);
}

} // namespace

void LayoutRebuilder::MarkLayoutForRebuild(const std::shared_ptr<RectTransform>& rect) {
    CanvasUpdateRegistry::QueueLayoutRoot(rect);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(const std::shared_ptr<RectTransform>& rect) {
    if (!rect)
        return;
    ChildrenFirst(rect, [](RectTransform& r) {
        ForEachRole<ILayoutElement>(r, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    });
    ParentsFirst(rect,
                 [](RectTransform& r) { ForEachController(r, [](ILayoutController& c) { c.SetLayoutHorizontal(); }); });
    // Vertical inputs wait until the widths are set, so an element whose height depends on its
    // width, such as wrapped text, can read the final width.
    ChildrenFirst(rect, [](RectTransform& r) {
        ForEachRole<ILayoutElement>(r, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    });
    ParentsFirst(rect,
                 [](RectTransform& r) { ForEachController(r, [](ILayoutController& c) { c.SetLayoutVertical(); }); });
}

void DrivenRectTransformTracker::Add(const Object* driver, const std::shared_ptr<RectTransform>& rect,
                                     DrivenTransformProperties properties) {
    if (!rect)
        return;
    // Calls by the same driver add up: AnchorMinX followed by SizeDeltaX leaves both set. A
    // different driver replaces the earlier flags instead.
    rect->SetDriven(driver, rect->DrivenByObject() == driver ? rect->DrivenProperties() | properties : properties);
    m_driven.push_back(rect);
}

void DrivenRectTransformTracker::Clear() {
    // The weak references do not prolong a rectangle's life; one destroyed in the meantime fails
    // to lock and is skipped.
    for (auto& weak : m_driven)
        if (auto rect = weak.lock())
            rect->SetDriven(nullptr, DrivenTransformProperties::None);
    m_driven.clear();
}

} // namespace Platform
