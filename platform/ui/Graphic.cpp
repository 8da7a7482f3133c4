#include "platform/ui/Graphic.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

std::shared_ptr<Canvas> Graphic::GetCanvas() const {
    auto owner = GetSceneObject();
    return owner ? owner->GetComponentInParent<Canvas>() : nullptr;
}

void Image::SetNativeSize() {
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    if (m_sprite && rect)
        rect->SetSize(m_sprite->Size());
}

} // namespace Platform
