#include "platform/ui/Graphic.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace Platform {

std::shared_ptr<Canvas> Graphic::GetCanvas() const {
    auto owner = GetSceneObject();
    return owner ? owner->GetComponentInParent<Canvas>() : nullptr;
}

} // namespace Platform
