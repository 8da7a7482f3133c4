#include "platform/ui/Canvas.h"

#include "platform/engine/SceneObject.h"

namespace Platform {

std::shared_ptr<Canvas> Canvas::RootCanvas() const {
    auto root = std::static_pointer_cast<Canvas>(std::const_pointer_cast<Object>(shared_from_this()));
    auto transform = GetTransform();
    for (auto t = transform ? transform->GetParent() : nullptr; t; t = t->GetParent())
        if (auto owner = t->GetSceneObject())
            if (auto canvas = owner->GetComponent<Canvas>())
                root = canvas;
    return root;
}

bool Canvas::IsRootCanvas() const {
    return RootCanvas().get() == this;
}

} // namespace Platform
