/*
 * Builds names from a transform's chain of ancestors and works out UI sizes against the root
 * canvas. Names come from UStaticFuncs::NameOf. The size query looks at the anchors first and
 * climbs to the root canvas only for a stretched rectangle.
 */
#include "client/shell/ext/TransformExtension.h"

#include "client/shell/ext/UStaticFuncs.h"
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
    // Without this return the loop would start above the root and add the names of ancestors
    // outside the requested range.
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
    // The search starts at the parent, so a canvas on the rectangle itself does not count.
    auto parent = rect->GetParent();
    if (!parent)
        return nullptr;
    auto owner = parent->GetSceneObject();
    auto canvas = owner ? owner->GetComponentInParent<Platform::Canvas>() : nullptr;
    if (!canvas)
        return nullptr;
    auto root = canvas->RootCanvas();
    // The cast gives null when the root canvas sits on a transform that is not a rectangle.
    return std::dynamic_pointer_cast<Platform::RectTransform>(root->GetTransform());
}

Platform::Vector2 TransformExtension::GetRealSize(const std::shared_ptr<Platform::RectTransform>& rect) {
    if (!rect)
        return {};
    // With size delta {-20, 40}, anchors stretched on x only and a root canvas 2400 wide, the
    // result is {2380, 40}.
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

// The rectangle must not be null, because it is dereferenced without a check.
void TransformExtension::SetSizeDelta(const std::shared_ptr<Platform::RectTransform>& rect, float x, float y) {
    rect->SetSizeDelta({x, y});
}

} // namespace Vorex::Shell
