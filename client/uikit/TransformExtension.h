// client/uikit/TransformExtension.h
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

    // Zero inset and size from the left, bottom, right and top edges, then anchors (0, 0)-(1, 1): the rectangle
    // fills its parent.
    static void NormalizeRectTransform(const std::shared_ptr<Platform::RectTransform>& tf);
    static void SetAnchoredPosition(const std::shared_ptr<Platform::RectTransform>& tf, float x, float y);
    static void SetAnchoredPosition(const std::shared_ptr<Platform::RectTransform>& tf, float x, float y, float z);
    static void SetLocalEulerAngles(const std::shared_ptr<Platform::Transform>& tf, float x, float y, float z);
    static void SetPivot(const std::shared_ptr<Platform::RectTransform>& tf, float x, float y);
    // Changes the pivot and moves the rectangle back to where it was.
    static void SetPivotKeepPos(const std::shared_ptr<Platform::RectTransform>& tf, float x, float y);
    // World space: the bottom-left world corner, in the parent's space when there is a parent. Otherwise the
    // local rectangle's minimum corner plus the local position (z from the local position).
    static Platform::Vector3 GetRectReferenceCorner(const std::shared_ptr<Platform::RectTransform>& tf,
                                                    bool worldSpace);
    // Offsets to zero when the anchors stretch over the whole parent (within a squared distance of 1e-10).
    static void ResetOffset(const std::shared_ptr<Platform::RectTransform>& tf);
    // Depth first in child order, each child tested (exact name) before its own children; null for none.
    static std::shared_ptr<Platform::SceneObject> FindChildByName(const std::shared_ptr<Platform::Transform>& self,
                                                                  std::string_view name);
    // The size delta times the scale factor of the root canvas above `rect` (unscaled without a canvas): the
    // rectangle's size in screen pixels.
    static Platform::Vector2 GetScreenSpaceSize(const std::shared_ptr<Platform::RectTransform>& rect);
};

} // namespace Vorex::Shell
