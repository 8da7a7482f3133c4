// world/pvs/VisibilityItemComponent.h
//
// VisibilityItemComponent — one placed object that takes part in PVS culling. Each culling reason is one bit of
// m_CullingFlag (CullingFlags: PVS = 1, HLOD = 2, apart from the visibility manager's hide reasons); the object is
// drawn exactly when no bit is set. Its renderers are touched only when the drawn state changes, through their
// Visibility rendering-off reason (objects and components stay active; the actor's own force-off switch is a
// reason apart, so neither undoes the other). A renderer found destroyed or missing makes the
// item collect the renderers of its object and children afresh and apply the state to those.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Renderer.h"

namespace PVS {

enum class CullingFlags : std::uint32_t { None = 0, PVS = 1, HLOD = 2 };

// Declared for items; nothing of the client implements it.
class IVisibilityItemBase {
public:
    virtual ~IVisibilityItemBase() = default;
    virtual bool IsVisible() const = 0;
    virtual bool NeedUpdate() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

class VisibilityItemComponent : public Platform::Behaviour {
public:
    bool m_Visible = true;
    std::int64_t m_ManifestId = -1;
    std::vector<std::shared_ptr<Platform::Renderer>> m_CullingRenders;

    std::uint32_t CullingFlag() const { return m_CullingFlag; }
    // Hides at once when the streaming scene's current cell culls this item's id.
    void OnRegistered();
    void OnUnRigestered() { Reset(); }
    void Reset();
    void SetVisible(bool visible, CullingFlags flags);
    void CacheRendersForCulling();

private:
    void Apply(bool off);
    std::uint32_t m_CullingFlag = 0;
};

} // namespace PVS
