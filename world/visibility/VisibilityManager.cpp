/*
 * Keeps the hide bits in one hash map per grid block, picked by the block bytes of the id and
 * keyed by the whole id. Init must size the table before ids are used. Show and hide calls go
 * through State, which logs bad ids and creates missing entries, then Apply, which stores the bits
 * and tells the proxy. Queries go through Find, which does neither.
 */
#include "world/visibility/VisibilityManager.h"

#include "platform/log/Log.h"
#include "world/config/PVSConvert.h"

namespace Elvora {

VisibilityManager& VisibilityManager::Instance() {
    static VisibilityManager instance;
    return instance;
}

// Calling it again drops all stored bits and proxy pointers.
void VisibilityManager::Init(std::int32_t x, std::int32_t z, bool pvs) {
    enablePVS = pvs;
    blockCountX = x;
    blockCountZ = z;
    visiblilityMap.clear();
    if (enablePVS && !PVSConvert::GridFits(x, z)) {
        // No map can be made for such a grid: every id is then outside it and ignored.
        Platform::Log::Error(std::string(kBadGrid) + std::to_string(x) + " x " + std::to_string(z));
        blockCountX = blockCountZ = 0;
        return;
    }
    if (enablePVS)
        visiblilityMap.resize(static_cast<std::size_t>(static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(z)));
}

// The block grid index of an id already checked to lie in the grid; unsigned, so it is never negative.
std::size_t VisibilityManager::MapIndex(std::uint32_t guid) const {
    // The top byte is x, the next one z. In a 2 by 3 grid, block (1, 2) gives 2 * 2 + 1 = 5, the
    // last of six maps.
    return static_cast<std::size_t>(((guid >> 16) & 0xFFu) * static_cast<std::uint32_t>(blockCountX) + (guid >> 24));
}

VisibilityManager::VisibilityState* VisibilityManager::State(std::uint32_t guid) {
    if (!PVSConvert::InGrid(guid, blockCountX, blockCountZ)) {
        Platform::Log::Error(std::string(kOutsideGrid) + std::to_string(guid));
        return nullptr;
    }
    // The first touch creates an entry with no bits and no proxy.
    return &visiblilityMap[MapIndex(guid)][guid];
}

const VisibilityManager::VisibilityState* VisibilityManager::Find(std::uint32_t guid) const {
    if (!enablePVS || !PVSConvert::InGrid(guid, blockCountX, blockCountZ))
        return nullptr;
    const auto& map = visiblilityMap[MapIndex(guid)];
    const auto it = map.find(guid);
    return it == map.end() ? nullptr : &it->second;
}

void VisibilityManager::Apply(VisibilityState& state, std::uint8_t flag) {
    state.flag = flag;
    if (state.actorProxy)
        state.actorProxy->SetVisible(flag == 0);
}

// Stores a borrowed pointer and does not call SetVisible, so a new proxy must ask ActorIsVisible.
// Remove it before it is destroyed.
void VisibilityManager::AddActor(IVisibilityTarget& actorProxy) {
    if (!enablePVS)
        return;
    if (auto* s = State(actorProxy.Guid()))
        s->actorProxy = &actorProxy;
}

void VisibilityManager::RemoveActor(IVisibilityTarget& actorProxy) {
    if (!enablePVS)
        return;
    // The pointer test keeps an old proxy from detaching a newer one with the same id; the bits
    // stay.
    if (auto* s = State(actorProxy.Guid()); s && s->actorProxy == &actorProxy)
        s->actorProxy = nullptr;
}

void VisibilityManager::ShowActor(std::uint32_t guid, Functionality functionality) {
    if (!enablePVS)
        return;
    // Clears one reason: 3 without HLOD leaves 2, still hidden.
    if (auto* s = State(guid))
        Apply(*s, static_cast<std::uint8_t>(s->flag & ~functionality));
}

void VisibilityManager::HideActor(std::uint32_t guid, Functionality functionality) {
    if (!enablePVS)
        return;
    if (auto* s = State(guid))
        Apply(*s, static_cast<std::uint8_t>(s->flag | functionality));
}

void VisibilityManager::ShowActor(IVisibilityTarget& actorProxy, Functionality functionality) {
    if (enablePVS)
        ShowActor(actorProxy.Guid(), functionality);
    else
        actorProxy.SetVisible(true);
}

void VisibilityManager::HideActor(IVisibilityTarget& actorProxy, Functionality functionality) {
    if (enablePVS)
        HideActor(actorProxy.Guid(), functionality);
    else
        actorProxy.SetVisible(false);
}

bool VisibilityManager::ActorIsVisible(const IVisibilityTarget& actorProxy) const {
    if (!enablePVS)
        return actorProxy.IsVisible();
    const auto* s = Find(actorProxy.Guid());
    return s ? s->flag == 0 : actorProxy.IsVisible();
}

} // namespace Elvora
