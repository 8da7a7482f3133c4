/*
 * Asks for a new mesh whenever an effect is switched on or off; without an owner or a graphic on
 * it, nothing happens.
 */
#include "platform/ui/BaseMeshEffect.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace Platform {

std::shared_ptr<Graphic> BaseMeshEffect::graphic() const {
    auto owner = GetSceneObject();
    return owner ? owner->GetComponent<Graphic>() : nullptr;
}

void BaseMeshEffect::OnEnable() {
    if (auto g = graphic())
        g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
    if (auto g = graphic())
        g->SetVerticesDirty();
}

} // namespace Platform
