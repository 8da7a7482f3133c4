// world/pvs/PVSVisibilityItemRegistry.h
//
// PVSVisibilityItemRegistry — the engine's visibility-item registry (IVisibilityItemRegistry) over the PVS item
// table. An engine item registered under id N puts the PVS item of the same object (added when the object has
// none) into PVSVisibilityItemMgr's slot N with its renderers collected, and applies the current cell's state at
// once, so an object placed while its id is culled is born hidden. Without an item table the PVS item is still
// numbered and made, and nothing else happens. Install makes the one registry the engine's current instance;
// Uninstall clears it only when it is still the current one, so another runtime's registry is never removed.
// Threads: main thread only.
#pragma once
#include <cstdint>

#include "engine/actors/VisibilityItem.h"

namespace PVS {

class PVSVisibilityItemRegistry final : public ElvoraEngine::IVisibilityItemRegistry {
public:
    void Register(std::int32_t id, ElvoraEngine::VisibilityItemComponent& item) override;
    static void Install();
    static void Uninstall();
};

} // namespace PVS
