// world/visibility/VisibilityManager.h
//
// VisibilityManager — per placed object, one bit per hide reason (HLOD, PVS); an object is shown only when no bit
// is set. The state is kept whether or not the object is loaded, so an object loaded later starts hidden when it
// should. With the PVS off there is no table: show and hide go straight to the object's proxy and the last call
// wins. A manifest id whose block lies outside the configured grid has no map: it is logged and ignored, and a
// proxy of such an object answers with its own visibility. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Elvora {

// What the manager needs of an object's proxy: its identity and its own switch.
class IVisibilityTarget {
public:
    virtual ~IVisibilityTarget() = default;
    virtual std::uint32_t Guid() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

class VisibilityManager {
public:
    // Hide reasons; distinct from the visibility items' culling flags.
    enum Functionality : std::uint8_t { HLOD = 1, PVS = 2 };

    struct VisibilityState {
        std::uint8_t flag = 0;
        IVisibilityTarget* actorProxy = nullptr;
    };

    static constexpr const char* kBadGrid = "VisibilityManager: block grid out of range, no table: ";
    static constexpr const char* kOutsideGrid = "VisibilityManager: manifest id outside the block grid, ignored: ";

    static VisibilityManager& Instance();

    void Init(std::int32_t blockCountX, std::int32_t blockCountZ, bool enablePVS);
    void AddActor(IVisibilityTarget& actorProxy);
    void RemoveActor(IVisibilityTarget& actorProxy);
    void ShowActor(std::uint32_t guid, Functionality functionality);
    void HideActor(std::uint32_t guid, Functionality functionality);
    void ShowActor(IVisibilityTarget& actorProxy, Functionality functionality);
    void HideActor(IVisibilityTarget& actorProxy, Functionality functionality);
    bool ActorIsVisible(const IVisibilityTarget& actorProxy) const;

    bool EnablePVS() const { return enablePVS; }
    // The state of an object, or none (PVS off, never touched, or outside the grid).
    const VisibilityState* Find(std::uint32_t guid) const;

private:
    std::size_t MapIndex(std::uint32_t guid) const;
    VisibilityState* State(std::uint32_t guid);
    void Apply(VisibilityState& state, std::uint8_t flag);

    bool enablePVS = false;
    std::int32_t blockCountX = 0;
    std::int32_t blockCountZ = 0;
    std::vector<std::unordered_map<std::uint32_t, VisibilityState>> visiblilityMap;
};

} // namespace Elvora
