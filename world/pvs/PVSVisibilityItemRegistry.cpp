/*
 * Turns each engine registration into a PVS item on the same object, numbered, given its renderers
 * and entered in the item table if one exists. Install and Uninstall work through the address of
 * the single static registry.
 */
#include "world/pvs/PVSVisibilityItemRegistry.h"

#include "platform/engine/SceneObject.h"
#include "world/pvs/PVSVisibilityItemMgr.h"
#include "world/pvs/VisibilityItemComponent.h"

namespace PVS {

namespace {
PVSVisibilityItemRegistry& TheRegistry() {
    static PVSVisibilityItemRegistry registry;
    return registry;
}
} // namespace

void PVSVisibilityItemRegistry::Register(std::int32_t id, ElvoraEngine::VisibilityItemComponent& item) {
    auto owner = item.GetSceneObject();
    if (!owner)
        return;
    auto pvsItem = owner->GetComponent<VisibilityItemComponent>();
    if (!pvsItem)
        pvsItem = owner->AddComponent<VisibilityItemComponent>();
    // The id and the renderers must be in place before OnRegistered, which applies the cell's
    // state to them.
    pvsItem->m_ManifestId = id;
    pvsItem->CacheRendersForCulling();
    if (auto* items = PVSVisibilityItemMgr::Instance())
        items->Register(id, pvsItem);
    pvsItem->OnRegistered();
}

void PVSVisibilityItemRegistry::Install() {
    s_Instance = &TheRegistry();
}

void PVSVisibilityItemRegistry::Uninstall() {
    if (s_Instance == &TheRegistry())
        s_Instance = nullptr;
}

} // namespace PVS
