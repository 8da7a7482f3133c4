/*
 * Walks from an object up through its ancestors and lets the first enabled group with a deciding
 * setting settle the answer.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/SceneObject.h"

namespace Platform {

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    for (auto t = object.GetTransform(); t; t = t->GetParent()) {
        auto owner = t->GetSceneObject();
        if (!owner)
            continue;
        for (auto& group : owner->GetComponents<CanvasGroup>()) {
            if (!group->IsActiveAndEnabled())
                continue;
            // Tested before IgnoreParentGroups, so a group with both settings still refuses.
            if (!group->BlocksRaycasts())
                return false;
            if (group->IgnoreParentGroups())
                return true;
        }
    }
    return true;
}

} // namespace Platform
