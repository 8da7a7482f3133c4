// client/ui/controls/UIRayCaster.h
//
// UIRayCaster — a graphic raycaster that logs what a click hits: after the engine's raycast, when the event
// has counted a click and is eligible for one, it logs a header line and one line per entry of the whole result
// list (entries of other raycasters included).
// Threads: main thread only.
#pragma once
#include <vector>

#include "platform/ui/EventSystem.h"

namespace Vorex::Client::UI {

class UIRayCaster : public Platform::GraphicRaycaster {
public:
    static constexpr const char* kHitHeader = "Hit ------------------------------";
    static constexpr const char* kHitPrefix = "Hit ";

    void Raycast(const Platform::PointerEventData& eventData, std::vector<Platform::RaycastResult>& results) override;
};

} // namespace Vorex::Client::UI
