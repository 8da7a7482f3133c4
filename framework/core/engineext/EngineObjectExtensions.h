// framework/core/engineext/EngineObjectExtensions.h
//
// EngineObjectExtensions — conveniences over scene objects, transforms, components and routines for the
// hot-loaded code: collecting components in a subtree, adding a component only once, delayed and frame-counted
// callbacks, resetting a child's local transform, a screen-bounds test, safe destruction and sorting children by
// name.
// Threads: main thread only, as every access to scene objects.
#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace Vorex::Framework {

using VoidDelegate = std::function<void()>;

class EngineObjectExtensions {
public:
    // Every T on the node and its descendants, depth first: the node's own T (when it has one), then each child's
    // subtree in child order. Inactive objects count too.
    template <class T>
    static std::vector<std::shared_ptr<T>> FindAllChild(const std::shared_ptr<Platform::Transform>& transform) {
        std::vector<std::shared_ptr<T>> found;
        if (transform)
            CollectChildren<T>(*transform, found);
        return found;
    }

    // The object's T, added when it has none. An existing T that can be switched off and is off is switched on.
    template <class T>
    static std::shared_ptr<T> UniqueAddComponent(const std::shared_ptr<Platform::SceneObject>& sceneObject) {
        auto existing = sceneObject->GetComponent<T>();
        if (!existing)
            return sceneObject->AddComponent<T>();
        if constexpr (std::is_base_of_v<Platform::Behaviour, T>)
            if (!existing->IsEnabled())
                existing->SetEnabled(true);
        return existing;
    }

    // Starts DoWaitForSecondsExt(component, duration, del, none) on `component`.
    static Platform::RoutineHandle WaitForSecondsExt(const std::shared_ptr<Platform::Behaviour>& component,
                                                     float duration, VoidDelegate del);
    // Each step: when the remaining time (starting at `duration`) is not above 0, calls del and ends; otherwise
    // takes off the last frame's duration, calls update and waits a frame. So a duration of 0 or less calls del in
    // the first step, without waiting.
    static Platform::Routine DoWaitForSecondsExt(std::shared_ptr<Platform::Behaviour> component, float duration,
                                                 VoidDelegate del, VoidDelegate update);
    // Starts DoWaitForNextFrameExt(component, frameCnt, del, none) on `component`.
    static Platform::RoutineHandle WaitForNextFramesExt(const std::shared_ptr<Platform::Behaviour>& component,
                                                        int frameCnt, VoidDelegate del);
    // Each step: when the count (starting at frameCnt) is 0 or less, calls del and ends; otherwise counts down,
    // calls update and waits a frame. A count of n calls update n times and del in step n + 1.
    static Platform::Routine DoWaitForNextFrameExt(std::shared_ptr<Platform::Behaviour> component, int frameCnt,
                                                   VoidDelegate del, VoidDelegate update);

    // Makes target a child of parent with local position zero and local scale one (rotation is not modelled).
    // `checkParentChanged` has no effect.
    static void IdentityTransform(const std::shared_ptr<Platform::Transform>& parent,
                                  const std::shared_ptr<Platform::Transform>& target, bool checkParentChanged = false);

    // IsInScreen of the transform's world position.
    static bool IsInScreen(const std::shared_ptr<Platform::Transform>& transform);
    // |x| below half the screen width and |y| below half the screen height, halves in whole pixels (width / 2),
    // coordinates relative to the screen centre; z is ignored.
    static bool IsInScreen(Platform::Vector3 position);

    // Nothing for a missing or destroyed object. While an engine runs: destruction at the end of this frame for a
    // delay of 0 or less, else after `delay` seconds of game time. Without an engine (tooling) the name is logged
    // at info level; there is no engine that could destroy it.
    static void DestroyObject(const std::shared_ptr<Platform::Object>& object, float delay = 0);

    // Sorts the direct children by name (case-insensitive first, then lower case before upper case, then by
    // code point), ascending or descending, and gives each child its sorted sibling index.
    static void TransformSortChildsByName(const std::shared_ptr<Platform::Transform>& transform, bool AscendingOrder);

    // The name order of TransformSortChildsByName: negative, 0 or positive.
    static int CompareNames(std::string_view a, std::string_view b);

private:
    template <class T>
    static void CollectChildren(const Platform::Transform& node, std::vector<std::shared_ptr<T>>& found) {
        if (auto owner = node.GetSceneObject())
            if (auto component = owner->GetComponent<T>())
                found.push_back(std::move(component));
        for (int i = 0; i < node.ChildCount(); ++i)
            CollectChildren<T>(*node.GetChild(i), found);
    }
};

} // namespace Vorex::Framework
