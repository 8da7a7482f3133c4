/*
 * Polls the target on each Update instead of listening for its changes, so a moved target is
 * followed without any event binding.
 */
#include "client/ui/scroll/ScrollPositionSync.h"

#include "platform/engine/Transform.h"
#include "platform/ui/ScrollRect.h"

namespace Tarsel::UI {

void ScrollPositionSync::Update() {
    if (!target)
        return;
    auto transform = GetTransform();
    auto local = transform->GetLocalPosition();
    // The range may run downwards: vertical position 0.25 over 0 to -1920 gives -480.
    if (isX)
        local.x = minX + target->horizontalNormalizedPosition() * (maxX - minX);
    else
        local.y = minY + target->verticalNormalizedPosition() * (maxY - minY);
    transform->SetLocalPosition(local);
}

void TransformPositionSync::Update() {
    if (target)
        GetTransform()->SetPosition(target->GetPosition());
}

} // namespace Tarsel::UI
