/*
 * Finds descendants by name, reading each name from the scene object that owns the transform.
 */
#include "client/shell/ext/UStaticFuncs.h"

#include "platform/engine/SceneObject.h"

namespace Vorex::Shell {

// Falls back to the transform's own name when it has no scene object.
std::string UStaticFuncs::NameOf(const Platform::Transform& transform) {
    auto owner = transform.GetSceneObject();
    return owner ? owner->GetName() : transform.GetName();
}

std::shared_ptr<Platform::Transform> UStaticFuncs::FindChild(const std::shared_ptr<Platform::Transform>& transform,
                                                             std::string_view childName) {
    if (!transform)
        return nullptr;
    for (int i = 0; i < transform->ChildCount(); ++i)
        if (auto child = transform->GetChild(i); !child->IsDestroyed() && NameOf(*child) == childName)
            return child;
    // Reached only when no direct child matched, so a direct child wins even over a match under an
    // earlier sibling.
    for (int i = 0; i < transform->ChildCount(); ++i)
        if (auto found = FindChild(transform->GetChild(i), childName))
            return found;
    return nullptr;
}

} // namespace Vorex::Shell
