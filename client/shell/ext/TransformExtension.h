// client/shell/ext/TransformExtension.h
//
// TransformExtension — the shell's helpers over transforms and UI rectangles that the UI widgets use.
// Threads: main thread only (engine objects).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace Platform {
class Transform;
class RectTransform;
class SceneObject;
} // namespace Platform

namespace Vorex::Shell {

class TransformExtension {
public:
    // `prefix`, the child's name, then "_" and each ancestor's name up to and including `root` (or up to the top
    // of the hierarchy when `root` is not an ancestor). A null child gives `prefix` alone.
    static std::string GetChildOnlyName(const std::shared_ptr<Platform::Transform>& root,
                                        const std::shared_ptr<Platform::Transform>& child, std::string_view prefix);
    static std::string GetChildOnlyName(const std::shared_ptr<Platform::Transform>& root,
                                        const std::shared_ptr<Platform::SceneObject>& child, std::string_view prefix);
    // The rectangle of the root canvas of the nearest canvas from the parent of `rect` upward; null when `rect`
    // or its parent is null, or no canvas is found.
    static std::shared_ptr<Platform::RectTransform>
    GetRootRectTransform(const std::shared_ptr<Platform::Transform>& rect);
    // The size delta, plus the root canvas rectangle's size delta on each axis where the anchors stretch; the
    // zero vector when the rectangle stretches and there is no root canvas.
    static Platform::Vector2 GetRealSize(const std::shared_ptr<Platform::RectTransform>& rect);
    static void SetSizeDelta(const std::shared_ptr<Platform::RectTransform>& rect, float x, float y);
};

} // namespace Vorex::Shell
