/*
 * Reads the scale factor once, so later screen changes leave the effect alone; a localScaler of 2
 * with factor 0.75 gives 1.5.
 */
#include "client/ui/panels/UIEffectAutoModifyScale.h"

#include "client/ui/panels/UICanvasRoot.h"
#include "platform/engine/Transform.h"

namespace Vorex::Client::UI {

void UIEffectAutoModifyScale::Start() {
    float factor = UICanvasRoot::ScaleFactor();
    if (auto transform = GetTransform())
        transform->SetLocalScale({localScaler.x * factor, localScaler.y * factor, localScaler.z * factor});
}

} // namespace Vorex::Client::UI
