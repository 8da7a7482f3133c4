/*
 * Performs the base raycast and, for pointers that qualify as a click, logs the names of the
 * objects hit.
 */
#include "client/ui/controls/UIRayCaster.h"

#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"

namespace Vorex::Client::UI {

void UIRayCaster::Raycast(const Platform::PointerEventData& eventData, std::vector<Platform::RaycastResult>& results) {
    Platform::GraphicRaycaster::Raycast(eventData, results);
    // The results are already filled, so returning here skips only the logging.
    if (eventData.clickCount < 1 || !eventData.eligibleForClick)
        return;
    Platform::Log::Info(kHitHeader);
    for (const auto& hit : results)
        Platform::Log::Info(std::string(kHitPrefix) + (hit.gameObject ? hit.gameObject->GetName() : std::string()));
}

} // namespace Vorex::Client::UI
