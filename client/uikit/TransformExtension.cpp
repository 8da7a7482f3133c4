#include "client/uikit/TransformExtension.h"

#include <array>

#include "client/uikit/UStaticFuncs.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Shell {

std::string TransformExtension::GetChildOnlyName(const std::shared_ptr<Platform::Transform>& root,
                                                 const std::shared_ptr<Platform::Transform>& child,
                                                 std::string_view prefix) {
    std::string name(prefix);
    if (!child)
        return name;
    name += UStaticFuncs::NameOf(*child);
    if (child == root)
        return name;
    for (auto t = child->GetParent(); t; t = t->GetParent()) {
        name += "_";
        name += UStaticFuncs::NameOf(*t);
        if (t == root)
            break;
    }
    return name;
}

std::string TransformExtension::GetChildOnlyName(const std::shared_ptr<Platform::Transform>& root,
                                                 const std::shared_ptr<Platform::SceneObject>& child,
                                                 std::string_view prefix) {
    return GetChildOnlyName(root, child ? child->GetTransform() : nullptr, prefix);
}

std::shared_ptr<Platform::RectTransform>
TransformExtension::GetRootRectTransform(const std::shared_ptr<Platform::Transform>& rect) {
    if (!rect)
        return nullptr;
    auto parent = rect->GetParent();
    if (!parent)
        return nullptr;
    auto owner = parent->GetSceneObject();
    auto canvas = owner ? owner->GetComponentInParent<Platform::Canvas>() : nullptr;
    if (!canvas)
        return nullptr;
    auto root = canvas->RootCanvas();
    return std::dynamic_pointer_cast<Platform::RectTransform>(root->GetTransform());
}

Platform::Vector2 TransformExtension::GetRealSize(const std::shared_ptr<Platform::RectTransform>& rect) {
    if (!rect)
        return {};
    Platform::Vector2 size = rect->GetSizeDelta();
    bool stretchX = rect->GetAnchorMin().x != rect->GetAnchorMax().x;
    bool stretchY = rect->GetAnchorMin().y != rect->GetAnchorMax().y;
    if (!stretchX && !stretchY)
        return size;
    auto root = GetRootRectTransform(rect);
    if (!root)
        return {};
    Platform::Vector2 rootSize = root->GetSizeDelta();
    if (stretchX)
        size.x += rootSize.x;
    if (stretchY)
        size.y += rootSize.y;
    return size;
}

void TransformExtension::SetSizeDelta(const std::shared_ptr<Platform::RectTransform>& rect, float x, float y) {
    rect->SetSizeDelta({x, y});
}

void TransformExtension::NormalizeRectTransform(const std::shared_ptr<Platform::RectTransform>& tf) {
    using Edge = Platform::RectTransform::Edge;
    for (Edge edge : {Edge::Left, Edge::Bottom, Edge::Right, Edge::Top})
        tf->SetInsetAndSizeFromParentEdge(edge, 0, 0);
    // The engine keeps the size delta across an anchor change; this rectangle keeps its size, so the delta the
    // four edges left is put back.
    Platform::Vector2 delta = tf->GetSizeDelta();
    tf->SetAnchorMin({0, 0});
    tf->SetAnchorMax({1, 1});
    tf->SetSizeDelta(delta);
}

void TransformExtension::SetAnchoredPosition(const std::shared_ptr<Platform::RectTransform>& tf, float x, float y) {
    tf->SetAnchoredPosition({x, y});
}

void TransformExtension::SetAnchoredPosition(const std::shared_ptr<Platform::RectTransform>& tf, float x, float y,
                                             float z) {
    tf->SetAnchoredPosition3D({x, y, z});
}

void TransformExtension::SetLocalEulerAngles(const std::shared_ptr<Platform::Transform>& tf, float x, float y,
                                             float z) {
    tf->SetLocalEulerAngles({x, y, z});
}

void TransformExtension::SetPivot(const std::shared_ptr<Platform::RectTransform>& tf, float x, float y) {
    tf->SetPivot({x, y});
}

Platform::Vector3 TransformExtension::GetRectReferenceCorner(const std::shared_ptr<Platform::RectTransform>& tf,
                                                             bool worldSpace) {
    if (worldSpace) {
        std::array<Platform::Vector3, 4> corners;
        tf->GetWorldCorners(corners);
        auto parent = tf->GetParent();
        return parent ? parent->InverseTransformPoint(corners[0]) : corners[0];
    }
    Platform::Rect rect = tf->GetRect();
    Platform::Vector3 local = tf->GetLocalPosition();
    return {rect.x + local.x, rect.y + local.y, local.z};
}

void TransformExtension::SetPivotKeepPos(const std::shared_ptr<Platform::RectTransform>& tf, float x, float y) {
    if (tf->GetPivot() == Platform::Vector2{x, y})
        return;
    Platform::Vector3 before = GetRectReferenceCorner(tf, true);
    tf->SetPivot({x, y});
    Platform::Vector3 diff = GetRectReferenceCorner(tf, true) - before;
    tf->SetAnchoredPosition(tf->GetAnchoredPosition() - Platform::Vector2{diff.x, diff.y});
    Platform::Vector3 world = tf->GetPosition();
    world.z -= diff.z;
    tf->SetPosition(world);
}

void TransformExtension::ResetOffset(const std::shared_ptr<Platform::RectTransform>& tf) {
    auto near = [](Platform::Vector2 a, Platform::Vector2 b) {
        Platform::Vector2 d = a - b;
        return d.x * d.x + d.y * d.y < 1e-10f;
    };
    if (near(tf->GetAnchorMin(), {0, 0}) && near(tf->GetAnchorMax(), {1, 1})) {
        tf->SetOffsetMin({0, 0});
        tf->SetOffsetMax({0, 0});
    }
}

std::shared_ptr<Platform::SceneObject>
TransformExtension::FindChildByName(const std::shared_ptr<Platform::Transform>& self, std::string_view name) {
    if (!self)
        return nullptr;
    for (int i = 0; i < self->ChildCount(); ++i) {
        auto child = self->GetChild(i);
        if (auto owner = child->GetSceneObject(); owner && owner->GetName() == name)
            return owner;
        if (auto found = FindChildByName(child, name))
            return found;
    }
    return nullptr;
}

Platform::Vector2 TransformExtension::GetScreenSpaceSize(const std::shared_ptr<Platform::RectTransform>& rect) {
    Platform::Vector2 size = rect->GetSizeDelta();
    auto owner = rect->GetSceneObject();
    auto canvas = owner ? owner->GetComponentInParent<Platform::Canvas>() : nullptr;
    return canvas ? size * canvas->RootCanvas()->ScaleFactor() : size;
}

} // namespace Vorex::Shell
